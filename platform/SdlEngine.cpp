/*
 * Implements the program's Engine interface on SDL2 with an OpenGL 3.3 core context.
 * System_Initiate opens the window, the context and the quad batch. System_Start then runs the
 * paced loop: each frame it pumps events into per-frame key, wheel, mouse and drop state, calls
 * the frame and render callbacks, and swaps only when a scene ended on the screen. Quads go
 * through a QuadBatch, which is flushed before each change of GL state it depends on. Textures and
 * render targets live in maps under handles drawn from one counter, and each target owns a
 * texture. Sounds and pack files are passed on to SoundBank and ResourcePacks.
 */
#include "platform/SdlEngine.h"

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <thread>

#include <stb/stb_image.h>

#include "platform/DataFolder.h"
#include "platform/QuadBatch.h"
#include "platform/ResourcePacks.h"
#include "platform/SoundBank.h"

namespace {

// Desktop size reported when the video driver has no display to measure.
constexpr int kFallbackDesktopWidth = 1920;
constexpr int kFallbackDesktopHeight = 1080;

// Left and right modifier keys share one code, so a reverse lookup finds the first, left-hand
// entry.
struct KeyName {
    SDL_Keycode sdl;
    int virtualKey;
};

// SDL keys that have a Windows virtual-key code besides letters and digits.
constexpr KeyName kKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},       {SDLK_RETURN, 13}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},    {SDLK_LALT, 18},     {SDLK_RALT, 18},   {SDLK_PAUSE, 19},  {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},   {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},    {SDLK_HOME, 36},   {SDLK_LEFT, 37},   {SDLK_UP, 38},
    {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},     {SDLK_INSERT, 45}, {SDLK_DELETE, 46}, {SDLK_F1, 112},    {SDLK_F2, 113},
    {SDLK_F3, 114},      {SDLK_F4, 115},      {SDLK_F5, 116},    {SDLK_F6, 117},    {SDLK_F7, 118},    {SDLK_F8, 119},
    {SDLK_F9, 120},      {SDLK_F10, 121},     {SDLK_F11, 122},   {SDLK_F12, 123},
};

// Windows virtual-key code of an SDL key, 0 for keys without one.
int VirtualKeyOf(SDL_Keycode key)
{
    // Letters and digits run contiguously in both codes, so an offset maps them. Lower-case SDL
    // letters map to upper-case codes; for example, SDLK_c gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const KeyName& k : kKeys)
        if (k.sdl == key)
            return k.virtualKey;
    return 0;
}

SDL_Keycode SdlKeyOf(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + (virtualKey - '0');
    // The first match wins, so code 16 gives SDLK_LSHIFT.
    for (const KeyName& k : kKeys)
        if (k.virtualKey == virtualKey)
            return k.sdl;
    return SDLK_UNKNOWN;
}

// Mouse buttons share the key array with the keys. Any other button gives 0 and is ignored as a
// key.
int VirtualKeyOfButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return KEY_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return KEY_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

// The reverse of VirtualKeyOfButton. A nonzero result tells PushKeyEvent that the code belongs to
// a mouse button.
Uint8 ButtonOfVirtualKey(int key)
{
    switch (key) {
    case KEY_LBUTTON:
        return SDL_BUTTON_LEFT;
    case KEY_RBUTTON:
        return SDL_BUTTON_RIGHT;
    case 4:
        return SDL_BUTTON_MIDDLE;
    default:
        return 0;
    }
}

} // namespace

Engine* CreateSdlEngine()
{
    // The caller owns the engine; OnLastRelease deletes it.
    return new SdlEngine();
}

// The packs are given the data folder as it is found when the engine is constructed.
SdlEngine::SdlEngine()
    : batch(std::make_unique<QuadBatch>()), packs(std::make_unique<ResourcePacks>(ProgramDataFolder())),
      sounds(std::make_unique<SoundBank>())
{
}

SdlEngine::~SdlEngine()
{
    // Shutdown runs first because it calls sounds->Close(). SDL_Quit comes only after every SDL
    // resource is gone.
    System_Shutdown();
    sounds.reset();
    packs.reset();
    SDL_Quit();
}

void SdlEngine::OnLastRelease()
{
    // The engine deletes itself, so it must come from new, as CreateSdlEngine makes it, and must
    // not be touched after this call.
    delete this;
}

bool SdlEngine::Fail(const std::string& message)
{
    // The message is kept for System_GetErrorMessage and logged. Returning false lets callers
    // write `return Fail(...)`.
    errorMessage = message;
    System_Log("%s", message.c_str());
    return false;
}

bool SdlEngine::OpenVideo()
{
    // Video is opened lazily, so the clipboard and the desktop size work before any window exists.
    // After a failure, the next call tries again.
    if (!videoOpen)
        videoOpen = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    return videoOpen;
}

// ---- system ----

bool SdlEngine::System_Initiate()
{
    // Calling it again while the window is open does nothing and succeeds.
    if (window)
        return true;
    if (!OpenVideo())
        return Fail(std::string("Can't start the video system: ") + SDL_GetError());

    // These attributes must be set before the window and its context are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    // A windowed screen takes the sizes set through state; a full screen takes the desktop's size.
    int width = screenWidth, height = screenHeight;
    if (!windowed) {
        System_GetDesktopSize(&width, &height);
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Sizes that were never set, or are not positive, fail before SDL is asked.
    if (width <= 0 || height <= 0)
        return Fail("The window size is not valid.");
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window)
        return Fail(std::string("Can't create the window: ") + SDL_GetError());
    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        // The message is built before System_Shutdown runs more SDL calls, and the shutdown leaves
        // no half-open window behind.
        std::string message = std::string("Can't create an OpenGL 3.3 context: ") + SDL_GetError();
        System_Shutdown();
        return Fail(message);
    }
    SDL_GL_MakeCurrent(window, glContext);
    // Frames are paced by our own timer; waiting for the display as well would
    // make a 50 fps loop stumble on a 60 Hz screen.
    SDL_GL_SetSwapInterval(0);

    std::string error;
    if (!batch->Create(&error)) {
        System_Shutdown();
        return Fail(error);
    }
    // The mouse position and focus are seeded, so the first frame has them before any event
    // arrives.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    mouseX = static_cast<float>(mx);
    mouseY = static_cast<float>(my);
    mouseOver = SDL_GetMouseFocus() == window;
    // All key state is cleared, so each successful Initiate starts from a blank input state.
    keysHeld.fill(false);
    keysPressed.fill(false);
    keysLatched.fill(false);
    modifierSides.fill(false);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    // The window is cleared once to black before the first scene.
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void SdlEngine::FreeGraphics()
{
    // Without a context there is nothing to delete, so calling it a second time is harmless.
    if (!glContext)
        return;
    // The context is made current, so the deletions reach the objects of this context.
    SDL_GL_MakeCurrent(window, glContext);
    batch->Destroy();
    for (auto& [handle, texture] : textures)
        glDeleteTextures(1, &texture.id);
    for (auto& [handle, target] : targets)
        glDeleteFramebuffers(1, &target.framebuffer);
    textures.clear();
    targets.clear();
    // Drawing calls that come later do nothing until a new scene begins.
    inScene = false;
}

void SdlEngine::System_Shutdown()
{
    FreeGraphics();
    if (glContext)
        SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    // Sounds are closed whether or not a window existed.
    sounds->Close();
}

bool SdlEngine::System_Start()
{
    // Start requires a window opened by a successful System_Initiate.
    if (!window) {
        errorMessage = "System_Initiate has not succeeded.";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // A frame rate of 0 or below gives a period of 0, so frames run unpaced.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0));
    auto next = Clock::now();
    auto previous = next;
    bool first = true;
    for (;;) {
        auto frameStart = Clock::now();
        if (period.count() > 0) {
            // The wait loops, since sleep_for may return before the time asked.
            while (frameStart < next) {
                std::this_thread::sleep_for(next - frameStart);
                frameStart = Clock::now();
            }
            // A frame that ran long is not made up for by a burst of short ones.
            if (frameStart - next > period)
                next = frameStart;
            // With a period of 20 ms and next at 100: a frame starting at 115 is within one
            // period, so next becomes 120. A frame starting at 130 is more than a period late, so
            // next becomes 130 + 20 = 150.
            next += period;
        }
        // The first frame's delta is 0. After that it is the time between the starts of two
        // frames, including the sleep.
        delta = first ? 0.0f : std::chrono::duration<float>(frameStart - previous).count();
        previous = frameStart;
        first = false;

        // A quit or close event ends the loop, as does a frame callback that returns true.
        if (!PumpEvents())
            break;
        // screenDrawn is cleared here, so the window swaps only when this frame ended a scene on
        // the screen.
        screenDrawn = false;
        if (frameFunc && frameFunc())
            break;
        if (renderFunc)
            renderFunc();
        if (screenDrawn && window)
            SDL_GL_SwapWindow(window);
    }
    return true;
}

const char* SdlEngine::System_GetErrorMessage()
{
    return errorMessage.c_str();
}

void SdlEngine::System_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Callers give no trailing newline; one is added after each message.
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void SdlEngine::System_SetState(gfxFuncState state, gfxCallback value)
{
    // Any other callback state is ignored.
    if (state == STATE_FRAMEFUNC)
        frameFunc = value;
    else if (state == STATE_RENDERFUNC)
        renderFunc = value;
}

void SdlEngine::System_SetState(gfxStringState state, const char* value)
{
    if (state == STATE_TITLE) {
        // A null title counts as empty. A title set before the window exists is used when the
        // window is created.
        title = value ? value : "";
        if (window)
            SDL_SetWindowTitle(window, title.c_str());
    }
}

void SdlEngine::System_SetState(gfxIntState state, int value)
{
    // The sizes are read by System_Initiate and the frame rate when System_Start begins, so
    // setting them later changes nothing already running.
    if (state == STATE_SCREENWIDTH)
        screenWidth = value;
    else if (state == STATE_SCREENHEIGHT)
        screenHeight = value;
    else if (state == STATE_FPS)
        framesPerSecond = value;
}

// Only the window mode matters here. The pointer stays visible whatever
// STATE_HIDEMOUSE says: the program draws no pointer of its own, and the user
// zooms and pans with the mouse.
void SdlEngine::System_SetState(gfxBoolState state, bool value)
{
    if (state == STATE_WINDOWED)
        windowed = value;
}

int SdlEngine::System_MessageBox(const char* text, const char* caption, int style)
{
    // The low four bits of the style choose the buttons and the next four the icon. Any button
    // style other than yes/no shows a single OK.
    bool yesNo = (style & 0xF) == MB_BUTTONS_YESNO;
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ANSWER_YES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ANSWER_NO, "No"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ANSWER_OK, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = ((style & 0xF0) == MB_ICON_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = window;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButton;
    int answer = -1;
    // When the box can't be shown, the answer is No, so a question of yes or no is never taken as
    // Yes.
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        System_Log("Can't show a message box: %s", SDL_GetError());
        return ANSWER_NO;
    }
    // Closing the box without a button counts as its escape button.
    if (answer < 0)
        return yesNo ? ANSWER_NO : ANSWER_OK;
    return answer;
}

bool SdlEngine::System_SetClipboard(const char* text)
{
    // The clipboard needs the video subsystem. A null text sets an empty clipboard.
    if (!OpenVideo() || SDL_SetClipboardText(text ? text : "") != 0) {
        System_Log("Can't set the clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::string SdlEngine::System_GetClipboard()
{
    if (!OpenVideo())
        return {};
    // SDL gives an empty text, never null, when the clipboard holds no text.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // The copy SDL allocated is freed once its text is in the string.
    SDL_free(text);
    return result;
}

void SdlEngine::System_GetDesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode{};
    // The first display is asked. The fallback applies when video can't start, the query fails or
    // the mode has no size.
    if (OpenVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = kFallbackDesktopWidth;
        *height = kFallbackDesktopHeight;
    }
}

// ---- resources ----

bool SdlEngine::LoadBytes(const char* name, uint32_t size, std::vector<uint8_t>* bytes)
{
    if (!name)
        return false;
    // A nonzero size means `name` points to that many bytes in memory, not to a name; size 0 loads
    // the name from the packs.
    if (size != 0) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(name);
        bytes->assign(data, data + size);
        return true;
    }
    return packs->Load(name, bytes);
}

// The block comes from malloc, so callers free it with Resource_Free.
void* SdlEngine::Resource_Load(const char* name, uint32_t* size)
{
    std::vector<uint8_t> bytes;
    if (!packs->Load(name, &bytes)) {
        if (size)
            *size = 0;
        return nullptr;
    }
    // One spare byte so that even an empty file gives a valid pointer.
    void* data = std::malloc(bytes.size() + 1);
    if (!data)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    if (size)
        *size = static_cast<uint32_t>(bytes.size());
    return data;
}

void SdlEngine::Resource_Free(void* data)
{
    std::free(data);
}

// The second argument is ignored.
bool SdlEngine::Resource_AttachPack(const char* pack, const char*)
{
    return packs->Attach(pack);
}

std::vector<gfxFileEntry> SdlEngine::Resource_FindFiles(const char* pattern)
{
    return packs->FindFiles(pattern);
}

float SdlEngine::Timer_GetDelta()
{
    // Set by System_Start at the start of each frame.
    return delta;
}

// ---- sound ----

HEFFECT SdlEngine::Effect_Load(const char* name, uint32_t size)
{
    std::vector<uint8_t> bytes;
    // Bytes that can't be loaded give sound handle 0.
    if (!LoadBytes(name, size, &bytes))
        return 0;
    return sounds->Load(bytes);
}

HCHANNEL SdlEngine::Effect_PlayEx(HEFFECT effect, int volume, int pan, float, bool loop)
{
    // The float argument is ignored.
    return sounds->Play(effect, volume, pan, loop);
}

bool SdlEngine::Channel_IsPlaying(HCHANNEL channel)
{
    return sounds->IsPlaying(channel);
}

void SdlEngine::Channel_Stop(HCHANNEL channel)
{
    sounds->Stop(channel);
}

// ---- input ----

bool SdlEngine::PumpEvents()
{
    bool open = true;
    // The presses and the wheel are cleared on every pump, so they hold only the events since the
    // last frame.
    keysPressed.fill(false);
    wheelPending = 0;
    SDL_Event event;
    // Nothing is polled until video has opened.
    while (videoOpen && SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            // The window's close button ends the loop just as a quit does.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                open = false;
            else if (event.window.event == SDL_WINDOWEVENT_ENTER)
                mouseOver = true;
            else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                mouseOver = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = VirtualKeyOf(event.key.keysym.sym);
            // Keys without a code are ignored.
            if (key == 0)
                break;
            bool down = event.type == SDL_KEYDOWN;
            // Ctrl, Shift and Alt are held while either of their two keys is.
            if (key == 16 || key == 17 || key == 18) {
                SDL_Keycode left = key == 16 ? SDLK_LSHIFT : key == 17 ? SDLK_LCTRL : SDLK_LALT;
                // The sides are numbered in pairs: Shift 0 and 1, Ctrl 2 and 3, Alt 4 and 5. For
                // example, with Left Shift down, then Right Shift down, then Left Shift up, side 0
                // is false and side 1 true, so Shift stays held.
                size_t side = static_cast<size_t>(key - 16) * 2 + (event.key.keysym.sym == left ? 0 : 1);
                modifierSides[side] = down;
                keysHeld[static_cast<size_t>(key)] = modifierSides[side & ~size_t{1}] || modifierSides[side | 1];
            } else {
                keysHeld[static_cast<size_t>(key)] = down;
            }
            if (down)
                keysPressed[static_cast<size_t>(key)] = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int key = VirtualKeyOfButton(event.button.button);
            // Unmapped buttons still move the mouse position below.
            if (key) {
                bool down = event.type == SDL_MOUSEBUTTONDOWN;
                keysHeld[static_cast<size_t>(key)] = down;
                if (down)
                    keysPressed[static_cast<size_t>(key)] = true;
            }
            mouseX = static_cast<float>(event.button.x);
            mouseY = static_cast<float>(event.button.y);
            break;
        }
        case SDL_MOUSEMOTION:
            mouseX = static_cast<float>(event.motion.x);
            mouseY = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel is negated, so every step counts in the normal direction. All the
            // wheel events of one frame are summed.
            wheelPending += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            break;
        case SDL_DROPFILE:
            // The path is copied into the list before SDL's copy is freed; a null path is skipped.
            if (event.drop.file)
                droppedPending.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            break;
        default:
            break;
        }
    }
    // A key pressed and released since the last frame still counts as held in
    // this one, so a short tap between two polls is never lost.
    keysLatched = keysPressed;
    // The wheel and the drops are published for this frame. The list of drops is replaced every
    // frame, so each drop is seen in one frame only.
    wheel = wheelPending;
    dropped = std::move(droppedPending);
    // A moved-from vector is left in an unspecified state, so it is cleared for the next pump.
    droppedPending.clear();
    return open;
}

// Fake events go through SDL's queue, so PumpEvents handles them just like real input. A mouse
// button is pressed at the current mouse position.
void SdlEngine::PushKeyEvent(int key, bool down)
{
    if (!videoOpen)
        return;
    SDL_Event event{};
    if (Uint8 button = ButtonOfVirtualKey(key)) {
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Sint32>(mouseX);
        event.button.y = static_cast<Sint32>(mouseY);
        event.button.windowID = window ? SDL_GetWindowID(window) : 0;
    } else {
        SDL_Keycode sym = SdlKeyOf(key);
        // Codes that match no SDL key are dropped.
        if (sym == SDLK_UNKNOWN)
            return;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        event.key.windowID = window ? SDL_GetWindowID(window) : 0;
    }
    SDL_PushEvent(&event);
}

void SdlEngine::PushWheelEvent(int steps)
{
    if (!videoOpen)
        return;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    // Positive steps count in the normal direction.
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.windowID = window ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&event);
}

void SdlEngine::PushDropEvent(const char* path)
{
    if (!videoOpen || !path)
        return;
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // SDL frees the path of every drop event it delivers.
    event.drop.file = SDL_strdup(path);
    event.drop.windowID = window ? SDL_GetWindowID(window) : 0;
    // When SDL doesn't take the event, nothing will free the copy, so it is freed here.
    if (SDL_PushEvent(&event) != 1)
        SDL_free(event.drop.file);
}

std::vector<std::string> SdlEngine::Input_GetDroppedFiles()
{
    // Returns a copy of this frame's drops.
    return dropped;
}

void SdlEngine::PushQuitEvent()
{
    // Nothing is pushed until video has opened. The quit event ends System_Start's loop at the
    // next pump.
    if (!videoOpen)
        return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SdlEngine::Input_GetMousePos(float* x, float* y)
{
    *x = mouseX;
    *y = mouseY;
}

int SdlEngine::Input_GetMouseWheel()
{
    return wheel;
}

bool SdlEngine::Input_IsMouseOver()
{
    return mouseOver;
}

bool SdlEngine::Input_GetKeyState(int key)
{
    // Codes outside the array are never held.
    if (key < 0 || key >= static_cast<int>(keysHeld.size()))
        return false;
    // A key counts when it is held now or was pressed during this frame.
    return keysHeld[static_cast<size_t>(key)] || keysLatched[static_cast<size_t>(key)];
}

uint64_t SdlEngine::DrawCalls() const
{
    return batch->DrawCalls();
}

// ---- drawing ----

void SdlEngine::SceneSize(int* width, int* height, int* glWidth, int* glHeight) const
{
    // Inside a target, both sizes are the target's own, or 1 when its handle is gone. For the
    // screen, the window's size in points and its drawable size in pixels can differ.
    if (sceneTarget != 0) {
        auto it = targets.find(sceneTarget);
        *width = *glWidth = it == targets.end() ? 1 : it->second.width;
        *height = *glHeight = it == targets.end() ? 1 : it->second.height;
        return;
    }
    SDL_GetWindowSize(window, width, height);
    SDL_GL_GetDrawableSize(window, glWidth, glHeight);
}

void SdlEngine::ApplyClipping()
{
    // A clip of zero or negative width or height means no clipping.
    if (clipW <= 0 || clipH <= 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    // The clip is held within the scene. A clip wholly outside gives a scissor of zero size, which
    // draws nothing.
    int x0 = std::max(clipX, 0), y0 = std::max(clipY, 0);
    int x1 = std::min(clipX + clipW, width), y1 = std::min(clipY + clipH, height);
    if (x1 < x0)
        x1 = x0;
    if (y1 < y0)
        y1 = y0;
    // GL counts rows from the bottom; the window may have more GL pixels than points.
    double sx = static_cast<double>(glWidth) / width, sy = static_cast<double>(glHeight) / height;
    // For example, a window of 800 x 600 points with 1600 x 1200 pixels and a clip of rows 100 to
    // 200 gives a scissor from pixel row (600 - 200) * 2 = 800, 200 pixels high.
    glScissor(static_cast<GLint>(x0 * sx), static_cast<GLint>((height - y1) * sy), static_cast<GLsizei>((x1 - x0) * sx),
              static_cast<GLsizei>((y1 - y0) * sy));
    glEnable(GL_SCISSOR_TEST);
}

bool SdlEngine::Gfx_BeginScene(HTARGET target)
{
    if (!glContext)
        return false;
    auto it = targets.find(target);
    // Target 0 is the screen; any other handle must be a known target.
    if (target != 0 && it == targets.end())
        return false;
    // The batch is flushed, so quads already queued go to the previous destination before the new
    // one is bound.
    batch->Flush();
    sceneTarget = target;
    inScene = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target ? it->second.framebuffer : 0);
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    // The viewport is set in pixels and the batch's view in points, so drawing keeps to logical
    // coordinates.
    glViewport(0, 0, glWidth, glHeight);
    batch->SetView(width, height);
    // Each scene starts with no transform and no clipping.
    Gfx_SetTransform(0, 0, 0, 0, 0, 1, 1);
    clipX = clipY = clipW = clipH = 0;
    ApplyClipping();
    return true;
}

void SdlEngine::Gfx_EndScene()
{
    if (!inScene)
        return;
    batch->Flush();
    // Only a scene drawn on the screen sets screenDrawn, which makes System_Start swap.
    if (sceneTarget == 0)
        screenDrawn = true;
    inScene = false;
}

void SdlEngine::Gfx_Clear(uint32_t color)
{
    if (!inScene)
        return;
    batch->Flush();
    // The colour has alpha in its top byte. For example, 0x80FF0000 clears to about (0.502, 0, 0,
    // 0.502).
    float a = static_cast<float>(color >> 24) / 255.0f;
    float r = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    float g = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    float b = static_cast<float>(color & 0xFF) / 255.0f;
    // The whole destination is cleared, whatever the clipping; kept premultiplied.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r * a, g * a, b * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clipping is restored after the clear.
    ApplyClipping();
}

void SdlEngine::Gfx_RenderQuad(const gfxQuad* quad)
{
    if (!inScene || !quad)
        return;
    unsigned id = 0;
    bool flip = false;
    // A quad with texture 0 draws untextured.
    if (quad->tex != 0) {
        auto it = textures.find(quad->tex);
        // An unknown texture, or a target drawn into itself, draws nothing.
        if (it == textures.end() || (it->second.target != 0 && it->second.target == sceneTarget))
            return;
        id = it->second.id;
        // A target's texture is flipped for drawing, because its rows were rendered from the
        // bottom, unlike those of loaded pictures.
        flip = it->second.target != 0;
    }
    batch->Add(*quad, id, flip);
}

void SdlEngine::Gfx_SetClipping(int x, int y, int w, int h)
{
    if (!inScene)
        return;
    // Quads already queued are flushed under the old clip.
    batch->Flush();
    clipX = x;
    clipY = y;
    clipW = w;
    clipH = h;
    ApplyClipping();
}

void SdlEngine::Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale)
{
    // Scaled and turned about (x, y), then moved by (dx, dy); a scale of 0 means 1.
    float sx = hscale == 0 ? 1.0f : hscale;
    float sy = vscale == 0 ? 1.0f : vscale;
    float c = std::cos(rot), s = std::sin(rot);
    // A row-major 2 x 3 affine matrix, with the translations chosen so that (x, y) lands on (x +
    // dx, y + dy). For example, with rot 0, scale 2 and x = 10, m[2] = 10 - 20 = -10, so 10 maps
    // to 10.
    float m[6] = {c * sx, -s * sy, 0, s * sx, c * sy, 0};
    m[2] = x + dx - (m[0] * x + m[1] * y);
    m[5] = y + dy - (m[3] * x + m[4] * y);
    batch->SetTransform(m);
}

// ---- render targets ----

HTARGET SdlEngine::Target_Create(int width, int height, bool)
{
    // No context, a side that is not positive or a side above GL's largest texture size gives 0.
    // The bool argument is ignored.
    if (!glContext || width <= 0 || height <= 0)
        return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return 0;
    batch->Flush();
    Texture texture;
    texture.width = width;
    texture.height = height;
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // A null pointer allocates the texture without contents; it is cleared below once the
    // framebuffer is complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Target target;
    target.width = width;
    target.height = height;
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Back to the scene being drawn, if any.
    auto current = targets.find(sceneTarget);
    // The scene's own target is rebound if one is being drawn, and the screen otherwise.
    glBindFramebuffer(GL_FRAMEBUFFER, inScene && current != targets.end() ? current->second.framebuffer : 0);
    if (inScene)
        ApplyClipping();
    // An incomplete framebuffer deletes both objects and gives 0.
    if (!complete) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &texture.id);
        return 0;
    }
    // Two handles come from the same counter, the target's and then its texture's, so they never
    // clash with each other or with loaded textures. For example, a counter at 5 gives target 5
    // and texture 6.
    HTARGET handle = nextHandle++;
    target.texture = nextHandle++;
    texture.target = handle;
    textures[target.texture] = texture;
    targets[handle] = target;
    return handle;
}

void SdlEngine::Target_Free(HTARGET target)
{
    auto it = targets.find(target);
    if (it == targets.end() || !glContext)
        return;
    batch->Flush();
    // Freeing the target being drawn into ends the scene and rebinds the screen.
    if (inScene && sceneTarget == target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        inScene = false;
    }
    glDeleteFramebuffers(1, &it->second.framebuffer);
    // The target's texture is removed along with it.
    auto texture = textures.find(it->second.texture);
    if (texture != textures.end()) {
        glDeleteTextures(1, &texture->second.id);
        textures.erase(texture);
    }
    targets.erase(it);
}

HTEXTURE SdlEngine::Target_GetTexture(HTARGET target)
{
    auto it = targets.find(target);
    return it == targets.end() ? 0 : it->second.texture;
}

bool SdlEngine::Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height)
{
    if (!glContext || !rgba)
        return false;
    int w = 0, h = 0;
    GLuint framebuffer = 0;
    // Target 0 reads the screen at its drawable size in pixels.
    if (target == 0) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    } else {
        auto it = targets.find(target);
        if (it == targets.end())
            return false;
        w = it->second.width;
        h = it->second.height;
        framebuffer = it->second.framebuffer;
    }
    // The batch is flushed, so pending quads are in the pixels read.
    batch->Flush();
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // An alignment of 1 keeps the rows packed at w * 4 bytes for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    auto current = targets.find(sceneTarget);
    // The read binding goes back to the scene's target, or to the screen.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, inScene && current != targets.end() ? current->second.framebuffer : 0);
    rgba->resize(bottomUp.size());
    // The rows are reversed into top-down order; with h = 3, output row 0 comes from GL row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba->data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(h - 1 - y) * row,
                    row);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

// ---- textures ----

HTEXTURE SdlEngine::Texture_Load(const char* name, uint32_t size, bool mipmap)
{
    if (!glContext)
        return 0;
    std::vector<uint8_t> bytes;
    // The cap on size exists because stbi takes the length as an int.
    if (!LoadBytes(name, size, &bytes) || bytes.empty() || bytes.size() > 0x7fffffff)
        return 0;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the file holds; `channels` receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
        stbi_image_free(pixels);
        return 0;
    }
    // Premultiplied texels filter and mipmap without dark or light fringes, and a
    // half-covered texel averages to half the colour.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < count; ++i) {
        stbi_uc* p = pixels + i * 4;
        unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<stbi_uc>((p[c] * a + 127) / 255);
    }
    Texture texture;
    texture.width = w;
    texture.height = h;
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // An alignment of 1 accepts rows of any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmap) {
        // The mipmaps are built from the premultiplied base level.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    HTEXTURE handle = nextHandle++;
    textures[handle] = texture;
    return handle;
}

void SdlEngine::Texture_Free(HTEXTURE texture)
{
    auto it = textures.find(texture);
    // A target's texture lives and dies with its target.
    if (it == textures.end() || it->second.target != 0 || !glContext)
        return;
    // Quads already queued that use the texture are drawn before it is deleted.
    batch->Flush();
    glDeleteTextures(1, &it->second.id);
    textures.erase(it);
}

int SdlEngine::Texture_GetWidth(HTEXTURE texture, bool)
{
    // The bool argument is ignored, and an unknown handle gives 0.
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.width;
}

int SdlEngine::Texture_GetHeight(HTEXTURE texture, bool)
{
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.height;
}
