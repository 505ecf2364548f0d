/*
 * Forwards rumble requests to one installed player function after limiting strength and duration;
 * with no player installed, Play returns false.
 */
#include "engine/backend/Rumble.h"

#include <algorithm>
#include <cmath>

namespace fl {

namespace {
Rumble::Player g_Player = nullptr;

// NaN becomes 0 first because std::clamp would pass it through.
float Strength(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Rumble::SetPlayer(Player player) { g_Player = player; }

bool Rumble::Available() { return g_Player != nullptr; }

bool Rumble::Play(float lowFrequency, float highFrequency, uint32_t milliseconds) {
    if (!g_Player || milliseconds == 0) return false;
    return g_Player(Strength(lowFrequency), Strength(highFrequency), std::min<uint32_t>(milliseconds, 10000));
}

}  // namespace fl
