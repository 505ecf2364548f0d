#pragma once
// SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0, that is WebGL 2, in a browser): events
// become input, screen and application notifications; drawing goes through GlRenderer via the scene drawer.
#include <memory>
#include <string>

#include "engine/backend/Backend.h"

struct SDL_Window;

namespace fl {

class GlRenderer;
class SceneDrawer;

class SdlBackend final : public PlatformBackend {
public:
    SdlBackend();
    ~SdlBackend() override;

    // Picks SDL's offscreen video driver when asked to, or when there is no display to open a
    // window on (DISPLAY and WAYLAND_DISPLAY unset). An explicit SDL_VIDEODRIVER is kept.
    static void ChooseVideoDriver(bool offscreen);

    const char* Name() const override { return "sdl"; }
    bool Open(const WindowOptions& options) override;
    void Close() override;
    void PollEvents() override;
    bool CloseRequested() const override { return m_CloseRequested; }
    void Draw() override;
    void Present() override;
    bool Screenshot(const std::string& path) override;
    bool PacedByDisplay() const override { return m_VSync; }

    bool IsOpen() const { return m_Window != nullptr; }
    int Samples() const { return m_Samples; }  // multisampling in use, 0 without
    GlRenderer& Renderer() { return *m_Renderer; }
    SceneDrawer& Drawer() { return *m_Drawer; }
    // Resizes the window (tests and benchmarks); the screen follows on the next events poll.
    void SetSize(int width, int height);

private:
    struct Pads;
    void UpdateScreen();
    void HandleEvent(const void* sdlEvent);

    WindowOptions m_Options;
    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_CloseRequested = false;
    bool m_VSync = false;
    // The last frame's fence when nothing paces the frames (see Present).
    void* m_FrameFence = nullptr;
    bool m_OwnsSdl = false;
    int m_Samples = 0;
    int m_DrawableWidth = 0, m_DrawableHeight = 0;
    float m_PixelScale = 1;  // drawable pixels per window point
    std::unique_ptr<GlRenderer> m_Renderer;
    std::unique_ptr<SceneDrawer> m_Drawer;
    std::unique_ptr<Pads> m_Pads;
};

}  // namespace fl
