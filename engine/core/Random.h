#pragma once
// The shared random generator. Seed it with InitState for repeatable runs (tests, replays); at start
// it is seeded from the clock.
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace fl {

class Random {
public:
    // Both ends included; min > max works too (the result lies between them).
    static float Range(float min, float max);
    // min included, max excluded; min >= max gives min.
    static int Range(int min, int max);
    // 0..1, both ends included.
    static float Value();
    static void InitState(uint32_t seed);

    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    static Vector3 OnUnitSphere();

    // Raw 32 random bits.
    static uint32_t NextBits();
};

}  // namespace fl
