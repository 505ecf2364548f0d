#pragma once
// The platform under the engine: a window with GL drawing, or nothing at all for logic runs.
// The frame loop (FrameLoop.h) only talks to this interface, so the app and tests pick one freely.
#include <memory>
#include <string>

namespace fl {

struct WindowOptions {
    int width = 540;   // logical size in screen points; the drawable may be larger on high-DPI screens
    int height = 960;
    std::string title = "Flightlines";
    bool hidden = false;        // no visible window (offscreen rendering)
    bool emulateNotch = false;  // report a safe area with a notch at the top and a home bar at the bottom
};

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    virtual const char* Name() const = 0;
    // False (with an error logged) when the platform cannot be started.
    virtual bool Open(const WindowOptions& options) = 0;
    virtual void Close() = 0;
    // Turns pending platform events into input, screen and application notifications.
    virtual void PollEvents() = 0;
    // The user closed the window or the platform asked to quit.
    virtual bool CloseRequested() const = 0;
    // Draws the current state of the world into the back buffer.
    virtual void Draw() = 0;
    virtual void Present() = 0;
    // Writes the back buffer as drawn by the last Draw() to a PNG. False (with an error) when impossible.
    virtual bool Screenshot(const std::string& path) = 0;
    // Presenting waits for the display, so the loop need not pace itself.
    virtual bool PacedByDisplay() const { return false; }
};

// No window, no GL: events never come, drawing does nothing. For headless logic runs and tests.
class NullBackend final : public PlatformBackend {
public:
    const char* Name() const override { return "null"; }
    bool Open(const WindowOptions& options) override;
    void Close() override {}
    void PollEvents() override {}
    bool CloseRequested() const override { return false; }
    void Draw() override {}
    void Present() override {}
    bool Screenshot(const std::string& path) override;
};

}  // namespace fl
