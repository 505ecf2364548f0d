#pragma once
// One camera placement: where the hand and the rotator go for one camera state or game state.
#include "engine/math/Vector3.h"
#include "game/camera/CameraStates.h"
#include "game/core/GameStates.h"

class CameraData {
public:
    template <class V>
    void Fields(V& v) {
        v("StateType", StateType);
        v("CameraState", CameraState);
        v("GameState", GameState);
        v("Position", Position);
        v("Rotation", Rotation);
        v("TweenDuration", TweenDuration);
    }

    bool m_IsCameraStateType() const { return StateType == ::StateType::CustomState; }
    bool m_IsGameStateType() const { return StateType == ::StateType::GameState; }

    ::StateType StateType = ::StateType::GameState;
    CameraStates CameraState = CameraStates::Idle;
    GameStates GameState = GameStates::Idle;
    // Local position of the hand.
    fl::Vector3 Position;
    // Local Euler angles of the rotator, in degrees.
    fl::Vector3 Rotation;
    // Seconds, for both tweens.
    float TweenDuration = 1;
};
