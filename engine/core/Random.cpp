/*
 * Draws gameplay random numbers from one generator shared by every caller, so each draw moves the
 * sequence later draws see. Floats, integers and points all rest on the same 32-bit step. Some
 * functions redraw until a value fits, so the number of steps per call can vary. Seeding again
 * with the same number repeats the sequence.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <cmath>

#include "engine/core/Log.h"

namespace fl {
namespace {

// xoshiro128** : small, fast, good enough for gameplay; seeded through splitmix32 so any seed works.
struct Generator {
    uint32_t s[4];

    static uint32_t SplitMix(uint32_t& x) {
        uint32_t z = (x += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    void Seed(uint32_t seed) {
        // SplitMix advances its argument and maps distinct inputs to distinct outputs, so the four
        // words can't all be zero, a state Next would never leave.
        for (auto& v : s) v = SplitMix(seed);
    }
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t Next() {
        const uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Generator& Gen() {
    static Generator g = [] {
        Generator x{};
        x.Seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return x;
    }();
    return g;
}

// Uniform in [-1, 1] on each axis.
float Signed() { return Random::Value() * 2.0f - 1.0f; }

}  // namespace

uint32_t Random::NextBits() { return Gen().Next(); }

void Random::InitState(uint32_t seed) { Gen().Seed(seed); }

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
    return static_cast<float>(Gen().Next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        Log::Error("Random::Range: the ends must be finite numbers");
        // Returns before drawing, so the sequence does not move.
        return std::isfinite(min) ? min : 0.0f;
    }
    const float t = Value();
    // This form gives exactly min at 0 and exactly max at 1.
    const float v = min * (1.0f - t) + max * t;
    // Rounding may carry v just past an end; the ends are ordered first because min may exceed
    // max.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    // Widened to 64 bits because the distance between two ints can exceed an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Multiply-shift with rejection: unbiased for every span up to 2^32.
    uint64_t m = static_cast<uint64_t>(Gen().Next()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // For span 10 this is 6: redrawing the 6 surplus values leaves every result equally
        // likely. The test above skips the costly modulo for most small spans.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(Gen().Next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    // The high half lies in 0..span-1, so max is never returned.
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        const Vector3 v(Signed(), Signed(), Signed());
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        const Vector2 v(Signed(), Signed());
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        const Vector3 v(Signed(), Signed(), Signed());
        const float sq = v.SqrMagnitude();
        // Points outside the ball would favour the cube's corners, and ones near the centre have
        // too little length to divide by.
        if (sq > 1e-4f && sq <= 1.0f) return v / std::sqrt(sq);
    }
}

}  // namespace fl
