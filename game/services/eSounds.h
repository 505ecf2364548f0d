#pragma once
// The sound effects that can be asked for.
#include <cstdint>

enum class eSounds : int32_t {
    LeftStep = 0,
    RightStep = 1,
    Money = 2,
    Collectible = 3,
    Shoot = 4,
    UnlockBit = 5,
    WinSound = 6,
    Unlock = 7,
    LeftHit = 8,
    RightHit = 9,
    // The game's own moments, after the table above so its values stay as they are.
    Draw = 10,
    PathDone = 11,
    Crash = 12,
    Lose = 13,
    Button = 14,
};
