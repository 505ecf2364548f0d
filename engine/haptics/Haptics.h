#pragma once
// Short feedback pulses. Seven kinds, each a rumble pattern (low- and high-frequency motor strength and
// a duration) sent through a hook that the window backend installs (gamepad rumble on desktop).
// Without a hook or a device every call does nothing, and never fails. The last pattern asked for is
// kept, so game code and tests can see what was played even without a device.
#include <cstdint>

namespace fl {

enum class HapticKind : int { Selection = 0, Success = 1, Warning = 2, Failure = 3, Light = 4, Medium = 5, Heavy = 6 };

struct HapticPattern {
    HapticKind kind;
    const char* name;
    float low;        // low-frequency motor, 0..1
    float high;       // high-frequency motor, 0..1
    int durationMs;
};

class Haptics {
public:
    static void Selection();
    static void Success();
    static void Warning();
    static void Failure();
    static void Light();
    static void Medium();
    static void Heavy();
    static void Play(HapticKind kind);

    static const HapticPattern& PatternOf(HapticKind kind);
    // The last pattern asked for (none before the first), and how many were asked for; both are
    // forgotten when the engine is reset.
    static const HapticPattern* LastPattern();
    static int PlayCount();
    static void ClearRecord();

    // Sends a pulse to a device; returns whether one took it.
    using RumbleHook = bool (*)(float low, float high, int durationMs);
    static void SetRumbleHook(RumbleHook hook);
    // The SDL gamepad rumble (first game controller); for backends that opened the game-controller subsystem.
    static bool GamepadRumble(float low, float high, int durationMs);
};

}  // namespace fl
