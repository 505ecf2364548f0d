/*
 * Holds the runner's tuning and its last computed movement. Tick only forwards to
 * MoveRelativeToWorld, so calling that as well moves the runner twice in a frame.
 */
#pragma once
// A runner steered by the on-screen stick along the forward and right axes of a reference transform.
#include "engine/core/Component.h"
#include "engine/joystick/Joystick.h"
#include "engine/math/Vector3.h"

class RunnerMovement : public fl::Behaviour {
    FL_OBJECT(RunnerMovement, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Tpath", m_Tpath);
        v("joystick", joystick);
        v("joystickXSpeed", joystickXSpeed);
        v("joystickYSpeed", joystickYSpeed);
        v("joystickMinMagnitude", joystickMinMagnitude);
        v("canMove", canMove);
        v("lookAtDirection", lookAtDirection);
        v("canGoBackward", canGoBackward);
    }

    fl::Ref<fl::Transform> m_Tpath;
    fl::Ref<fl::Joystick> joystick;
    float joystickXSpeed = 5;
    float joystickYSpeed = 5;
    // The stick's magnitude must exceed this; a value equal to it still counts as rest.
    float joystickMinMagnitude = 0.1f;
    bool canMove = true;
    bool lookAtDirection = true;
    // Has an effect only while lookAtDirection is off.
    bool canGoBackward = true;

    void Tick() override { MoveRelativeToWorld(); }
    void MoveRelativeToWorld();
    void DebugJoystickInformations();
    void DebugMovementInformations();

    // A velocity in units per second, not one frame's step; it keeps its last value while the
    // stick rests.
    const fl::Vector3& NextDirection() const { return m_v3NextDirection; }

private:
    fl::Vector3 m_v3ForwardDirection;
    fl::Vector3 m_v3RightDirection;
    fl::Vector3 m_v3NextDirection;
    bool m_Warned = false;
};
