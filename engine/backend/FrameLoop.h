#pragma once
// The game's main loop over a platform backend: events, one engine frame, drawing, presenting.
#include <functional>
#include <string>

namespace fl {

class PlatformBackend;

struct FrameLoopOptions {
    int frames = 0;              // stop after this many frames; 0 runs until quit
    std::string screenshotPath;  // when set, the last frame is written here before presenting
    // Every frame gets exactly 1/TargetFrameRate seconds (60 when unset) instead of the clock's
    // reading, so screenshots and scripted runs come out the same every time.
    bool fixedFrameTime = false;
    // Run frames back to back instead of keeping to the frame rate (autoplay, replays).
    bool unpaced = false;
    // Called before each engine step with the frame number (from 1) and the time the frame will get,
    // which it may change (a replay's recorded time). Returning false ends the loop before that frame.
    std::function<bool(int frame, float& dt)> beforeStep;
};

class FrameLoop {
public:
    // Runs until the backend or the application asks to quit, or the frame count is reached.
    // Returns the process exit code: 0, or 1 when the screenshot could not be written.
    static int Run(PlatformBackend& backend, const FrameLoopOptions& options);
    // Runs the loop, then hands its exit code to `then` and returns what that returns. On a desktop
    // this is then(Run(...)). In a browser the page must get control back between frames: this
    // returns 0 at once, the browser calls each frame (requestAnimationFrame), and `then` runs from
    // the last one; whatever the loop and `then` use must be owned by them (the stack is gone).
    static int RunThen(PlatformBackend& backend, const FrameLoopOptions& options, std::function<int(int)> then);
    // Seconds the loop aims at per frame: 1/TargetFrameRate, or 1/60 when no rate is set.
    static double TargetFrameSeconds();
    // Called after each presented frame with its number (from 1): the web page's status and storage.
    static void SetAfterFrame(std::function<void(int frame)> listener);
};

}  // namespace fl
