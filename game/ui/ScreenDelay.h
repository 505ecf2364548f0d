#pragma once
// Seconds to wait before the screens of a game state are shown; a state without an entry waits 0.
#include "game/core/GameStates.h"
#include "game/core/SerializedDictionary.h"

class ScreenDelay : public SerializedDictionary<GameStates, float> {
public:
    const char* TableName() const override { return "ScreenDelay"; }
};
