/*
 * Runs one SDL window with its GL context and turns SDL's events into engine calls. Open sets up
 * video, window, context, renderer, drawer and pads in that order, and Close undoes it, also for
 * an Open that failed halfway. Each frame, PollEvents hands queued events to HandleEvent, which
 * feeds input, screen and application notifications; Draw then fills the back buffer and Present
 * swaps it. UpdateScreen keeps the drawable size and pixel scale, which the pointer conversion in
 * HandleEvent depends on. Rumble goes the other way, from the haptics hook to the pad used last.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL2/SDL.h>
#include "engine/backend/sdl/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/backend/SafeArea.h"
#include "engine/backend/web/WebPage.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SceneDrawer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"

namespace fl {

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kGlName = "OpenGL ES 3.0 (WebGL 2)";
#else
constexpr const char* kGlName = "OpenGL 3.3 core";
#endif

// Letters and digits are mapped by offset, so KeyCode must keep A to Z and Alpha0 to Alpha9
// contiguous and in order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. A key without a
// mapping gives None, which HandleEvent drops.
KeyCode ToKeyCode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button arrives as AC_BACK
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: return KeyCode::None;
    }
}

// SDL numbers buttons 1 left, 2 middle, 3 right; the engine 0 left, 1 right, 2 middle.
int ToButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // Negative tells HandleEvent to ignore the button, both its press and its release.
        default: return -1;
    }
}

// Pad buttons that stand in for keys, so menus and "Jump" work from a pad.
KeyCode PadButtonKey(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// Rescales what lies beyond the dead zone to 0..1, so the value grows from 0 at its edge instead
// of jumping to 0.15. A raw 16384 is about 0.5 and gives (0.5 - 0.15) / 0.85, about 0.41. A raw
// -32768 lies slightly past -1, which the clamp brings back to exactly -1.
float StickValue(int16_t raw) {
    const float v = raw / 32767.0f;
    constexpr float kDeadZone = 0.15f;
    if (std::fabs(v) < kDeadZone) return 0;
    return std::clamp((std::fabs(v) - kDeadZone) / (1 - kDeadZone), 0.0f, 1.0f) * (v < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Open game controllers; the last one used is the one that rumbles.
struct SdlBackend::Pads {
    // Owned handles: each is closed once, by Remove or by CloseAll.
    std::vector<SDL_GameController*> open;
    // Points into `open` or is null; it must never outlive the handle it names.
    SDL_GameController* last = nullptr;
    // The hook is a plain function without an object, so it finds the open backend's pads through
    // this pointer.
    static Pads* current;

    // Takes a device index, while Remove and Touch take an instance id. SDL's "added" event
    // carries the former, its "removed" and input events the latter.
    void Add(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        // SDL also announces pads that were there at start-up: open each one once.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        for (auto* c : open)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
        if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
            open.push_back(c);
            last = c;
            Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
    }
    void Remove(SDL_JoystickID id) {
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
                // Cleared before the handle is closed, so Play cannot reach a closed controller.
                if (last == *it) last = nullptr;
                SDL_GameControllerClose(*it);
                open.erase(it);
                break;
            }
        }
        // When the rumbling pad is gone, the most recently opened of the others takes over.
        if (!last && !open.empty()) last = open.back();
    }
    void Touch(SDL_JoystickID id) {
        // The lookup finds only controllers that are open, so an unknown id leaves `last` as it
        // was.
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id)) last = c;
    }
    void CloseAll() {
        for (auto* c : open) SDL_GameControllerClose(c);
        open.clear();
        last = nullptr;
    }
    // The haptics hook: strengths 0..1 (NaN counts as 0), duration in milliseconds.
    static bool Play(float low, float high, int ms) {
        // False tells the caller that nothing rumbled: no backend is open, no pad is connected, or
        // the duration is not positive.
        if (!current || !current->last || ms <= 0) return false;
        // NaN is replaced before clamping, because clamp would let it through and converting it to
        // an integer is undefined. A strength of 0.5 becomes 32767 of 65535.
        auto motor = [](float v) { return static_cast<uint16_t>((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 0xffff); };
        // A single rumble is capped at ten seconds.
        return SDL_GameControllerRumble(current->last, motor(low), motor(high), static_cast<Uint32>(std::min(ms, 10000))) == 0;
    }
};
SdlBackend::Pads* SdlBackend::Pads::current = nullptr;

// These three live as long as the backend, not the window, so Close can use them without a check
// even if Open never ran.
SdlBackend::SdlBackend()
    : m_Renderer(std::make_unique<GlRenderer>()), m_Drawer(std::make_unique<SceneDrawer>()), m_Pads(std::make_unique<Pads>()) {}

// The body runs before the members are destroyed, so Close still has the renderer, drawer and pads
// to work with.
SdlBackend::~SdlBackend() { Close(); }

void SdlBackend::ChooseVideoDriver(bool offscreen) {
#ifdef __EMSCRIPTEN__
    // The page's canvas is the only display there is.
    (void)offscreen;
    return;
#endif
    // SDL reads this variable when video starts, so the choice has to be made before Open. An
    // empty value counts as unset here and for the two display variables below.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noDisplay = !(x && *x) && !(wayland && *wayland);
    if (offscreen || noDisplay) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// On failure everything opened so far is released again and false is returned, so the caller can
// simply try again or give up.
bool SdlBackend::Open(const WindowOptions& options) {
    // Opening twice replaces the first window rather than leaking it.
    Close();
    m_Options = options;
    m_CloseRequested = false;
    // Mouse and touch stay apart: the engine makes touch 0 the pointer itself when there is no mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("SDL: cannot start video: ") + SDL_GetError());
            return false;
        }
        // Set only when video was not already running. If the host program started it, Close
        // leaves SDL's subsystems alone.
        m_OwnsSdl = true;
    }
    // Pads are optional: a machine without them still runs.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("SDL: no game controller support: ") + SDL_GetError());

    // GL attributes are global to SDL and outlast a window, so values from an earlier one are
    // cleared first.
    SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    const int w = options.width > 0 ? options.width : 540;
    const int h = options.height > 0 ? options.height : 960;
    // With high DPI allowed, the drawable can have more pixels than the window has points;
    // UpdateScreen measures the ratio.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    // Multisampling first; without it when the driver has none.
    for (int samples : {4, 0}) {
        // SDL uses the multisample attributes when it creates the window, so they are set
        // beforehand and each attempt needs a new window, not just a new context.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        m_Window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!m_Window) continue;
        m_Context = SDL_GL_CreateContext(m_Window);
        if (m_Context) {
            m_Samples = samples;
            break;
        }
        // Without a context this window is of no use. The null also lets the check after the loop
        // recognise that both attempts failed.
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (!m_Window || !m_Context) {
        // Logged before Close, whose own SDL calls could replace the error text.
        Log::Error(std::string("SDL: cannot open an ") + kGlName + " window (driver " +
                   (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") + "): " + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
#ifdef __EMSCRIPTEN__
    // The browser paces the frames (requestAnimationFrame, see FrameLoop::RunThen), and multisampling
    // is the context's antialias attribute.
    m_VSync = true;
#else
    // epoxy reports the version as major * 10 + minor, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
        Log::Error("SDL: the OpenGL context is older than 3.3");
        Close();
        return false;
    }
    if (m_Samples > 0) glEnable(GL_MULTISAMPLE);
    // Only a real display paces presenting; the offscreen driver returns at once.
    const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
    // True only if the swap really waits for a display. Otherwise Present limits the frames with a
    // fence, and PacedByDisplay tells the caller that nothing paces them.
    m_VSync = !options.hidden && !offscreen && SDL_GL_SetSwapInterval(1) == 0;
    if (options.hidden) SDL_GL_SetSwapInterval(0);
#endif

    // If this fails, Close still calls Detach and Shutdown, because the context exists. Both
    // therefore have to cope with a renderer that is only partly set up and a drawer that was
    // never attached.
    if (!m_Renderer->Init()) {
        Close();
        return false;
    }
    m_Drawer->Attach(*m_Renderer);
    // Set before the hook, so a rumble request finds the pads from the first call on.
    Pads::current = m_Pads.get();
    Haptics::SetRumbleHook(&Pads::Play);
    InputFeed::SetTouchSupported(SDL_GetNumTouchDevices() > 0);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) m_Pads->Add(i);
    // Gives Screen its size and the pointer conversion its scale before the first event or frame.
    UpdateScreen();
    Log::Info(std::string("SDL: ") + SDL_GetCurrentVideoDriver() + " window, " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + std::to_string(m_Samples) + "x MSAA");
    return true;
}

// Can be called at any time and more than once, since each step checks what is there. The order
// matters: pads before their subsystem stops, GL objects while the context lives, then the
// context, then its window.
void SdlBackend::Close() {
    // Another backend may have been opened since; its hook and pads are then left in place.
    if (Pads::current == m_Pads.get()) {
        Haptics::SetRumbleHook(nullptr);
        Pads::current = nullptr;
    }
    m_Pads->CloseAll();
    if (m_Context) {
        // GL deletions act on the current context, which may by now belong to another window.
        SDL_GL_MakeCurrent(m_Window, m_Context);
        if (m_FrameFence) glDeleteSync(static_cast<GLsync>(m_FrameFence));
        m_FrameFence = nullptr;
        m_Drawer->Detach();
        m_Renderer->Shutdown();
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (m_OwnsSdl) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_OwnsSdl = false;
    }
    m_VSync = false;
}

void SdlBackend::SetSize(int width, int height) {
    if (!m_Window) return;
    // The size is read back at once. Where the window system applies it later, the size event runs
    // UpdateScreen again.
    SDL_SetWindowSize(m_Window, width, height);
    UpdateScreen();
}

void SdlBackend::UpdateScreen() {
    if (!m_Window) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_Window, &ww, &wh);
    SDL_GL_GetDrawableSize(m_Window, &m_DrawableWidth, &m_DrawableHeight);
    // Screen keeps its last valid size while the window is minimised.
    if (m_DrawableWidth <= 0 || m_DrawableHeight <= 0) return;  // minimised
    // A window 540 points wide with a 1080 pixel drawable gives 2.
    m_PixelScale = ww > 0 ? static_cast<float>(m_DrawableWidth) / ww : 1.0f;
    Screen::SetSize(m_DrawableWidth, m_DrawableHeight);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    // Written as !(ddpi > 0) so that NaN also falls back to 96.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96;
    Screen::SetDpi(ddpi * m_PixelScale);
    // A square drawable counts as portrait.
    const ScreenOrientation o =
        m_DrawableWidth > m_DrawableHeight ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    Screen::SetOrientation(o);
    float top = 0, right = 0, bottom = 0, left = 0;
    // The emulated notch wins over the insets the page reports.
    if (m_Options.emulateNotch) {
        Screen::SetSafeArea(SafeArea::WithNotch(m_DrawableWidth, m_DrawableHeight, o));
    } else if (WebPage::SafeInsets(top, right, bottom, left)) {
        // The page's insets are in CSS pixels, which are window points here.
        const float s = m_PixelScale;
        Screen::SetSafeArea(SafeArea::FromInsets(m_DrawableWidth, m_DrawableHeight, top * s, right * s, bottom * s, left * s));
    } else {
        Screen::SetSafeArea(Rect(0, 0, float(m_DrawableWidth), float(m_DrawableHeight)));
    }
}

void SdlBackend::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(&e);
}

// Takes a void pointer so that the header needs no SDL types.
void SdlBackend::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Window points to drawable pixels, origin bottom-left.
    auto pixel = [this](float x, float y) {
        // With a drawable 1920 high and a scale of 2, window y 100 becomes 1920 - 200 = 1720.
        return Vector2{x * m_PixelScale, static_cast<float>(m_DrawableHeight) - y * m_PixelScale};
    };
    // Finger positions arrive as 0..1 of the window, so the pixel scale plays no part: (0.25,
    // 0.25) on 1080 x 1920 becomes (270, 1440).
    auto finger = [this](float nx, float ny) {
        return Vector2{nx * m_DrawableWidth, (1.0f - ny) * m_DrawableHeight};
    };
    switch (e.type) {
        case SDL_QUIT: m_CloseRequested = true; break;
        case SDL_APP_WILLENTERBACKGROUND: Application::NotifyPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: Application::NotifyPause(false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateScreen(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: Application::NotifyFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Application::NotifyFocus(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: Application::NotifyPause(true); break;
                case SDL_WINDOWEVENT_RESTORED: Application::NotifyPause(false); break;
                case SDL_WINDOWEVENT_CLOSE: m_CloseRequested = true; break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            // Mouse events made up from touches are skipped here as well as through the hints in
            // Open, or one finger would count as both touch and mouse.
            if (e.motion.which != SDL_TOUCH_MOUSEID) InputFeed::PointerMove(pixel(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = ToButton(e.button.button);
            if (b < 0) break;
            const Vector2 p = pixel(float(e.button.x), float(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) InputFeed::PointerDown(p, b);
            else InputFeed::PointerUp(p, b);
            break;
        }
        case SDL_FINGERDOWN: InputFeed::TouchBegin(static_cast<int>(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: InputFeed::TouchMove(static_cast<int>(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: InputFeed::TouchEnd(static_cast<int>(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key reports a single KeyDown, not one for each repeat of the operating
            // system.
            if (e.key.repeat) break;
            const KeyCode k = ToKeyCode(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN) InputFeed::KeyDown(k);
            else InputFeed::KeyUp(k);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: m_Pads->Add(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: m_Pads->Remove(e.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION:
            // Any axis event makes this the rumbling pad, even one that the dead zone reduces to
            // 0.
            m_Pads->Touch(e.caxis.which);
            // The stick's y grows downwards; "Vertical" grows upwards.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) InputFeed::SetGamepadAxis("Horizontal", StickValue(e.caxis.value));
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) InputFeed::SetGamepadAxis("Vertical", -StickValue(e.caxis.value));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            m_Pads->Touch(e.cbutton.which);
            const KeyCode k = PadButtonKey(e.cbutton.button);
            if (k == KeyCode::None) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) InputFeed::KeyDown(k);
            else InputFeed::KeyUp(k);
            break;
        }
        default: break;
    }
}

void SdlBackend::Draw() {
    if (!m_Window || !m_Context) return;
    SDL_GL_MakeCurrent(m_Window, m_Context);
    // Read anew each frame, so the picture fits the drawable even if no size event has been
    // handled yet.
    SDL_GL_GetDrawableSize(m_Window, &m_DrawableWidth, &m_DrawableHeight);
    m_Drawer->Draw(m_DrawableWidth, m_DrawableHeight);
}

void SdlBackend::Present() {
    if (!m_Window) return;
    SDL_GL_SwapWindow(m_Window);
#ifdef __EMSCRIPTEN__
    // WebGL cannot wait on a fence, and needs not: the browser takes the frame when the callback returns.
    return;
#else
    if (m_VSync || !m_Context) return;
    // Without a display to pace them (the offscreen driver's swap returns at once) frames would queue
    // up in the driver without bound, each holding its orphaned stream buffers: a software driver
    // grew by hundreds of megabytes in a thousand frames. Waiting for the frame before the last keeps
    // two in flight.
    if (m_FrameFence) {
        auto fence = static_cast<GLsync>(m_FrameFence);
        // The flush bit makes sure the fence has been submitted, since waiting on an unsent one
        // could not end. The limit is five seconds in nanoseconds, after which the frame goes on
        // regardless.
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{5'000'000'000});
        glDeleteSync(fence);
    }
    // Marks the end of the commands issued so far; the next Present waits for it.
    m_FrameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

bool SdlBackend::Screenshot(const std::string& path) {
    if (!m_Window || !m_Context) {
        Log::Error("Screenshot \"" + path + "\": no window is open");
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    return m_Renderer->SavePng(path);
}

}  // namespace fl
