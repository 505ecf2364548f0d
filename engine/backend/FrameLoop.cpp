#include "engine/backend/FrameLoop.h"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/backend/Backend.h"
#include "engine/backend/web/WebPage.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fl {

namespace {

using Clock = std::chrono::steady_clock;

std::function<void(int)>& AfterFrame() {
    static std::function<void(int)> listener;
    return listener;
}

// One run of the loop, a frame at a time, so either a plain loop or the browser can drive it.
class Frames {
public:
    Frames(PlatformBackend& backend, const FrameLoopOptions& options) : m_Backend(backend), m_Options(options) {}

    // One frame; false once the loop is over (nothing was drawn then).
    bool Step() {
        if (m_Options.frames > 0 && m_Frame > m_Options.frames) return false;
        m_Backend.PollEvents();
        if (m_Backend.CloseRequested() || Application::QuitRequested()) return false;

        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - m_Last).count();
        m_Last = now;
        m_FrameStart = now;
        if (m_Options.fixedFrameTime || m_Frame == 1) dt = FrameLoop::TargetFrameSeconds();
        float frameTime = static_cast<float>(dt);
        if (m_Options.beforeStep && !m_Options.beforeStep(m_Frame, frameTime)) return false;
        Engine::Get().Step(frameTime);

        m_Backend.Draw();
        const bool lastFrame = m_Options.frames > 0 && m_Frame == m_Options.frames;
        if (lastFrame && !m_Options.screenshotPath.empty()) {
            if (m_Backend.Screenshot(m_Options.screenshotPath)) Log::Info("Wrote screenshot " + m_Options.screenshotPath);
            else m_ExitCode = 1;
        }
        m_Backend.Present();
        if (AfterFrame()) AfterFrame()(m_Frame);
        ++m_Frame;
        return !Application::QuitRequested();
    }

    // Keeps to the asked rate; without one, the display paces us, and without a display 60 Hz
    // keeps a headless run from spinning. A display that claims to pace but returns at once
    // (a virtual one) is still held to 240 Hz.
    void Pace() const {
        if (m_Options.fixedFrameTime || m_Options.unpaced) return;
        const bool ownPace = Application::TargetFrameRate() > 0 || !m_Backend.PacedByDisplay();
        const double seconds = ownPace ? FrameLoop::TargetFrameSeconds() : 1.0 / 240.0;
        std::this_thread::sleep_until(m_FrameStart + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds)));
    }

    bool Unpaced() const { return m_Options.unpaced; }

    int Finish() {
        Application::NotifyQuit();
        return m_ExitCode;
    }

private:
    PlatformBackend& m_Backend;
    FrameLoopOptions m_Options;
    int m_Frame = 1;
    int m_ExitCode = 0;
    Clock::time_point m_Last = Clock::now();
    Clock::time_point m_FrameStart = m_Last;
};

#ifdef __EMSCRIPTEN__
struct BrowserRun {
    Frames frames;
    std::function<int(int)> then;
    // Unpaced runs (autoplay) do several frames per browser frame, within this much time.
    static constexpr double kUnpacedBudgetSeconds = 0.012;
};

void BrowserFrame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    bool more = run->frames.Step();
    // Autoplay needs no pacing: as many frames as fit in one browser frame, as on a desktop.
    if (more && run->frames.Unpaced()) {
        const auto start = Clock::now();
        while (more &&
               std::chrono::duration<double>(Clock::now() - start).count() < BrowserRun::kUnpacedBudgetSeconds)
            more = run->frames.Step();
    }
    if (more) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<BrowserRun> owned(run);
    const int code = owned->frames.Finish();
    if (owned->then) owned->then(code);
    // Whatever the end of the session wrote goes to the page's storage too.
    WebPage::SyncStorage();
}
#endif

}  // namespace

double FrameLoop::TargetFrameSeconds() {
    const int rate = Application::TargetFrameRate();
    return 1.0 / (rate > 0 ? rate : 60);
}

void FrameLoop::SetAfterFrame(std::function<void(int)> listener) { AfterFrame() = std::move(listener); }

int FrameLoop::Run(PlatformBackend& backend, const FrameLoopOptions& options) {
    Frames frames(backend, options);
    while (frames.Step()) frames.Pace();
    return frames.Finish();
}

int FrameLoop::RunThen(PlatformBackend& backend, const FrameLoopOptions& options, std::function<int(int)> then) {
#ifdef __EMSCRIPTEN__
    auto* run = new BrowserRun{Frames(backend, options), std::move(then)};
    // 0 frames per second: the browser's own frame callback. No simulated endless loop: its throw
    // would pass exception wrappers that reset the stack, so callers keep their state on the heap.
    emscripten_set_main_loop_arg(&BrowserFrame, run, 0, 0);
    return 0;
#else
    const int code = Run(backend, options);
    return then ? then(code) : code;
#endif
}

}  // namespace fl
