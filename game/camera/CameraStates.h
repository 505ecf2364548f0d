#pragma once
#include <cstdint>

// Camera placements that the game flow asks for besides the game states.
enum class CameraStates : int32_t {
    Idle = 0,
    Start = 1,
    WinLevel = 2,
    FailLevel = 3,
};

// Which key a placement entry is found by.
enum class StateType : int32_t {
    GameState = 0,    // keyed by the entry's GameState
    CustomState = 1,  // keyed by the entry's CameraState
};
