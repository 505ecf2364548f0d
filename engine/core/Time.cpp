/*
 * Keeps the frame clock in one static State that the accessors read, so values hold still until
 * that state is written; only RealtimeSinceStartup samples a clock on each call. Setters leave the
 * old value in place when they refuse an input.
 */
#include "engine/core/Time.h"

#include <chrono>

#include "engine/core/Log.h"

namespace fl {
namespace {
const auto g_ProcessStart = std::chrono::steady_clock::now();
}

Time::State& Time::Current() {
    static State state;
    return state;
}

float Time::DeltaTime() { return Current().inFixedStep ? Current().fixedDeltaTime : Current().deltaTime; }
float Time::UnscaledDeltaTime() { return Current().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Current().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // The negated test also refuses NaN, for which every comparison is false. Tiny positive steps
    // such as 0.00005 are refused too.
    if (!(seconds > 0.0001f)) {
        Log::Error("Time: fixed step must be positive");
        return;
    }
    Current().fixedDeltaTime = seconds;
}
float Time::TimeScale() { return Current().timeScale; }
void Time::SetTimeScale(float scale) {
    if (!(scale >= 0)) {
        Log::Error("Time: time scale must be zero or more");
        return;
    }
    Current().timeScale = scale;
}
float Time::MaximumDeltaTime() { return Current().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    // Zero, negative and NaN values are ignored without a log entry.
    if (seconds > 0) Current().maximumDeltaTime = seconds;
}
int Time::FrameCount() { return Current().frameCount; }
// Narrowed only on return: past 131072 seconds neighbouring floats lie 1/64 s apart, while the
// stored double stays fine.
float Time::ElapsedTime() { return static_cast<float>(Current().elapsed); }
double Time::ElapsedTimeAsDouble() { return Current().elapsed; }
float Time::UnscaledElapsedTime() { return static_cast<float>(Current().unscaledElapsed); }
double Time::UnscaledElapsedTimeAsDouble() { return Current().unscaledElapsed; }
float Time::FixedTime() { return static_cast<float>(Current().fixedTime); }
bool Time::InFixedStep() { return Current().inFixedStep; }
float Time::RealtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - g_ProcessStart).count();
}

}  // namespace fl
