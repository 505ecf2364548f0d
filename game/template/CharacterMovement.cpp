/*
 * Moves the character each frame along the guide's forward and right axes, then measures its
 * position in the guide's space and takes the step back if it left the lateral range. The position
 * saved before the step serves both this undo and GetSpeedCharacter.
 */
#include "game/template/CharacterMovement.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

FL_REGISTER(CharacterMovement)

void CharacterMovement::MovePlayer() {
    // Normalizing drops the strength of the push: (0.3, 0, 0.4) has length 0.5 and becomes (0.6,
    // 0, 0.8).
    const fl::Vector3 input =
        fl::Vector3{fl::Input::GetAxis(HORIZONTAL), 0, fl::Input::GetAxis(VERTICAL)}.Normalized();
    if (input.Magnitude() < 0.1f) return;
    fl::Transform* guide = pathMinionPlayer.Get();
    if (!guide) {
        // Said once: a level without a guide would otherwise fill the log every frame.
        if (!m_WarnedNoGuide) fl::Log::Warning("CharacterMovement '" + GetSceneObject()->Name() + "' has no pathMinionPlayer", this);
        m_WarnedNoGuide = true;
        return;
    }
    fl::Transform* self = GetTransform();
    m_v3LastCharacterPosition = self->Position();
    const fl::Vector3 move =
        guide->Forward() * (input.z * joysticSensitivityZ) + guide->Right() * (input.x * joysticSensitivityX);
    self->SetPosition(self->Position() + move * fl::Time::DeltaTime());
    m_v3RelativePositionFromMinion = guide->InverseTransformPoint(self->Position());
    // The whole step is undone, not clamped to the limit.
    if (m_v3RelativePositionFromMinion.x > limitXMax || m_v3RelativePositionFromMinion.x < limitXMin)
        self->SetPosition(m_v3LastCharacterPosition);
    // Atan2 takes x before z so that the angle counts from +z: a move along +z gives 0 degrees,
    // along +x 90. The character turns even when its step was undone.
    self->SetRotation(fl::Quaternion::Euler(0, fl::Mathf::Atan2(move.x, move.z) * fl::Mathf::Rad2Deg, 0));
}

float CharacterMovement::GetSpeedCharacter() const {
    return fl::Vector3::Distance(GetTransform()->Position(), m_v3LastCharacterPosition);
}
