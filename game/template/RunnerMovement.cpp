/*
 * Each tick scales the stick's direction into a velocity along the reference's right and forward
 * axes, moves the object by it and, if asked, turns the object to match the stick.
 */
#include "game/template/RunnerMovement.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "game/template/TemplateText.h"

FL_REGISTER(RunnerMovement)

void RunnerMovement::MoveRelativeToWorld() {
    fl::Joystick* stick = joystick.Get();
    fl::Transform* reference = m_Tpath.Get();
    if (!stick || !reference) {
        if (!m_Warned) fl::Log::Warning("RunnerMovement '" + GetSceneObject()->Name() + "' needs a joystick and m_Tpath", this);
        m_Warned = true;
        return;
    }
    const fl::Vector2 d = stick->Direction();
    float fy = d.y;
    // Cuts a backward pull to 0, so a stick of (0.5, -1) moves the runner only sideways.
    if (!canGoBackward && !lookAtDirection) fy = fl::Mathf::Clamp01(fy);
    // The dead zone is measured on the raw stick, before the clamp.
    if (!(d.Magnitude() > joystickMinMagnitude) || !canMove) return;

    // At the default speeds a stick of (0.5, 1) gives 2.5 to the right and 5 forward, in units per
    // second.
    m_v3RightDirection = reference->Right() * (d.x * joystickXSpeed);
    m_v3ForwardDirection = reference->Forward() * (fy * joystickYSpeed);
    m_v3NextDirection = m_v3ForwardDirection + m_v3RightDirection;
    fl::Transform* self = GetTransform();
    const fl::Vector3 position = self->Position();
    // A long frame moves at most one second's worth.
    self->SetPosition(fl::Vector3::Lerp(position, position + m_v3NextDirection, fl::Time::DeltaTime()));
    // x goes first so that up on the stick is yaw 0 and right is 90; the reference's own heading
    // is not added.
    if (lookAtDirection) self->SetRotation(fl::Quaternion::Euler(0, fl::Mathf::Atan2(d.x, d.y) * fl::Mathf::Rad2Deg, 0));
}

void RunnerMovement::DebugJoystickInformations() {
    fl::Joystick* stick = joystick.Get();
    if (!stick) return;
    const fl::Vector2 d = stick->Direction();
    fl::Log::Info("Joystick Horizontal Axis = " + TemplateText(stick->Horizontal()) +
                  ", Joystick Vertical Axis = " + TemplateText(stick->Vertical()), this);
    fl::Log::Info("Joystick Direction = " + TemplateText(d) + ", Joystick Direction Magnitude = " + TemplateText(d.Magnitude()), this);
}

// Shows the vectors of the last tick that moved, which may be an earlier frame.
void RunnerMovement::DebugMovementInformations() {
    fl::Log::Info("Forward Direction = " + TemplateText(m_v3ForwardDirection) + ", Right Direction = " + TemplateText(m_v3RightDirection), this);
    fl::Log::Info("Next Direction = " + TemplateText(m_v3NextDirection), this);
}
