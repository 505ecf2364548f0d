#pragma once
#include <cstdint>

enum class GameStates : int32_t {
    Idle = 0,
    Playing = 1,
    Paused = 2,
    GameOver = 3,
    GameComplete = 4,
    Reward = 5,
};
