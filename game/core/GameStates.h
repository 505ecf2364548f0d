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

// The state's name as logs and the web page show it; "?" for a value outside the enum.
constexpr const char* GameStateName(GameStates s) {
    switch (s) {
        case GameStates::Idle: return "Idle";
        case GameStates::Playing: return "Playing";
        case GameStates::Paused: return "Paused";
        case GameStates::GameOver: return "GameOver";
        case GameStates::GameComplete: return "GameComplete";
        case GameStates::Reward: return "Reward";
    }
    return "?";
}
