/*
 * Tick snaps the guide to the path, and ItsOutOfTheRoad measures in the guide's local space, so
 * its answer depends on the last placement.
 */
#include "game/template/Minion.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"

FL_REGISTER(Minion)

void Minion::Tick() {
    fl::PathHolder* holder = pathProvider.Get();
    fl::Transform* character = target.Get();
    if (!holder || !character || holder->GetPath().IsEmpty()) {
        if (!m_Warned)
            fl::Log::Warning("Minion '" + GetSceneObject()->Name() + "' needs a pathProvider with points and a target", this);
        m_Warned = true;
        return;
    }
    const fl::Path& path = holder->GetPath();
    fl::Transform* self = GetTransform();
    self->SetPosition(path.ClosestPoint(character->Position()));
    // Measured from the position just set, so the heading belongs to the point where the guide now
    // stands.
    const float distance = path.ClosestDistance(self->Position());
    const fl::Vector3 euler = path.RotationAtDistance(distance, fl::PathEndMode::Loop).EulerAngles();
    self->SetEulerAngles({euler.x, euler.y, 0});
}

bool Minion::ItsOutOfTheRoad(const fl::Transform& _target) { return ItsOutOfTheRoad(_target.Position()); }

bool Minion::ItsOutOfTheRoad(const fl::Vector3& _position) {
    m_v3RelativePositionFromMinion = GetTransform()->InverseTransformPoint(_position);
    // Local x from -9 to 9, ends included, counts as on the road; local y and z play no part.
    return m_v3RelativePositionFromMinion.x > m_fWidthRoad || m_v3RelativePositionFromMinion.x < -m_fWidthRoad;
}
