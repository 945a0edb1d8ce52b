/*
 * Returns the fractal engine's globals to their load-time state: both part buffers are cleared
 * first, then one GlobalReset object restores every global listed to it.
 */
#include "fractal/FractalReset.h"

#include "fractal/FrameHandler.h"
#include "fractal/LineageExplorer.h"
#include "fractal/MemoryGuard.h"
#include "fractal/MemoryLimits.h"
#include "fractal/PartBuffers.h"
#include "fractal/RandomStreams.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "fractal/ToneMode.h"
#include "fractal/WindowRequest.h"
#include "fractal/ViewControl.h"
#include "fractal/WorkRates.h"
#include "support/GlobalReset.h"

namespace {

// Built once when the program loads; calling it resets only the globals named here, so a global
// left out of this list keeps its value across ResetFractalGlobals.
const GlobalReset fractalGlobals(transformStream, mutationStream, paletteStream, lastStreamSeeds, document,
                                 bufferSelector, stepCursor, renderCursor, partAllocationLimit, soundChannel,
                                 lastSounds, frameInput, soundCues, windowRequests, frameTime, nextKeyTime, infoUntil,
                                 stepTimer, dragging, lastMouseX, lastMouseY, toneMode, lineageExplorer, workRates,
                                 memoryRefusal, readMemoryLimits);

} // namespace

void ResetFractalGlobals()
{
    // The part buffers are freed through ClearBuffer before the globals, bufferSelector among
    // them, are reset.
    ClearBuffer(CURRENT);
    ClearBuffer(NEXT);
    fractalGlobals();
}
