#include "engine/backend/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/backend/Backend.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fl {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

double FrameLoop::TargetFrameSeconds() {
    const int rate = Application::TargetFrameRate();
    return 1.0 / (rate > 0 ? rate : 60);
}

int FrameLoop::Run(PlatformBackend& backend, const FrameLoopOptions& options) {
    Engine& engine = Engine::Get();
    auto last = Clock::now();
    int exitCode = 0;
    for (int frame = 1; options.frames <= 0 || frame <= options.frames; ++frame) {
        backend.PollEvents();
        if (backend.CloseRequested() || Application::QuitRequested()) break;

        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (options.fixedFrameTime || frame == 1) dt = TargetFrameSeconds();
        float frameTime = static_cast<float>(dt);
        if (options.beforeStep && !options.beforeStep(frame, frameTime)) break;
        engine.Step(frameTime);

        backend.Draw();
        const bool lastFrame = options.frames > 0 && frame == options.frames;
        if (lastFrame && !options.screenshotPath.empty()) {
            if (backend.Screenshot(options.screenshotPath)) Log::Info("Wrote screenshot " + options.screenshotPath);
            else exitCode = 1;
        }
        backend.Present();
        if (Application::QuitRequested()) break;

        // Keep to the asked rate; without one, the display paces us, and without a display 60 Hz
        // keeps a headless run from spinning. A display that claims to pace but returns at once
        // (a virtual one) is still held to 240 Hz.
        if (!options.fixedFrameTime && !options.unpaced) {
            const bool ownPace = Application::TargetFrameRate() > 0 || !backend.PacedByDisplay();
            const double seconds = ownPace ? TargetFrameSeconds() : 1.0 / 240.0;
            std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(seconds)));
        }
    }
    Application::NotifyQuit();
    return exitCode;
}

}  // namespace fl
