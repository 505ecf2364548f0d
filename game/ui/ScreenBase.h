#pragma once
// The root component of a full-screen panel: the game state in which the panel is shown. Derived
// panels add their content behaviour.
#include "engine/core/Component.h"
#include "game/core/GameStates.h"

class ScreenBase : public fl::Behaviour {
    FL_OBJECT(ScreenBase, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("ScreenState", ScreenState);
    }

    GameStates ScreenState = GameStates::Idle;
};
