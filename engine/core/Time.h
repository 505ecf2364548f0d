#pragma once
// Frame time. Values are set by the engine at the start of every frame; inside a physics step
// DeltaTime() is the fixed step.
#include <cstdint>

namespace fl {

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Longest frame time the physics catches up on; longer frames are cut to this.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int FrameCount();
    // Game time since start (scaled), and its unscaled twin.
    static float ElapsedTime();
    static double ElapsedTimeAsDouble();
    static float UnscaledElapsedTime();
    static double UnscaledElapsedTimeAsDouble();
    // Time of the current physics step (scaled).
    static float FixedTime();
    // Wall-clock seconds since the process started.
    static float RealtimeSinceStartup();
    static bool InFixedStep();

private:
    friend class Engine;
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        float maximumDeltaTime = 1.0f / 3.0f;
        int frameCount = 0;
        double elapsed = 0;
        double unscaledElapsed = 0;
        double fixedTime = 0;
        bool inFixedStep = false;
    };
    static State& Current();
};

}  // namespace fl
