/*
 * Builds one frame's snapshot by asking the engine each question once, polling every key code
 * 0..255 so Held answers from the bitset alone.
 */
#include "engine/FrameInput.h"

FrameInput FrameInput::Read(Engine& engine)
{
    FrameInput input;
    input.delta = engine.Timer_GetDelta();
    engine.Input_GetMousePos(&input.mouseX, &input.mouseY);
    input.wheel = engine.Input_GetMouseWheel();
    input.mouseOver = engine.Input_IsMouseOver();
    input.dropped = engine.Input_GetDroppedFiles();
    for (int key = 0; key < 256; ++key)
        input.held[static_cast<size_t>(key)] = engine.Input_GetKeyState(key);
    return input;
}
