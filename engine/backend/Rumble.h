#pragma once
// Gamepad rumble, as far as the engine knows it: the window backend installs a player when it has
// a device to shake; without one every call is a quiet no-op. The haptics patterns call Play.
#include <cstdint>

namespace fl {

class Rumble {
public:
    // Strengths 0..1 for the low and high frequency motors, duration in milliseconds.
    // Returns false when nothing rumbled (no device, or it refused).
    using Player = bool (*)(float lowFrequency, float highFrequency, uint32_t milliseconds);

    static void SetPlayer(Player player);
    static bool Available();
    // Values outside 0..1 are clamped; a NaN strength counts as 0. Never fails loudly.
    static bool Play(float lowFrequency, float highFrequency, uint32_t milliseconds);
};

}  // namespace fl
