/*
 * Each step places the object first and turns it second, because the look direction is measured
 * from the new position.
 */
#include "game/template/TransformFollower.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"

FL_REGISTER(TransformFollower)

void TransformFollower::Refresh() {
    fl::Transform* t = target.Get();
    if (!t) {
        fl::Log::Warning("Missing target ref !", this);
        return;
    }
    fl::Transform* self = GetTransform();
    // In Self space the offset goes through the target's transform and so turns with it; otherwise
    // it is added along world axes.
    self->SetPosition(offsetPositionSpace == fl::Space::Self ? t->TransformPoint(offsetPosition)
                                                              : t->Position() + offsetPosition);
    if (!lookAt) {
        self->SetRotation(t->Rotation());
        return;
    }
    fl::Transform* look = targetLookAt.Get();
    if (!look) {
        // Warned once per component, since a missing look target would repeat this every frame.
        if (!m_WarnedNoLookAt) fl::Log::Warning("TransformFollower '" + GetSceneObject()->Name() + "' looks at nothing: targetLookAt is missing", this);
        m_WarnedNoLookAt = true;
        return;
    }
    const fl::Vector3 point = look->Position() + offsetRotation;
    // Looking at its own position has no direction: keep the heading.
    if ((point - self->Position()).SqrMagnitude() > 1e-12f) self->LookAt(point, fl::Vector3::Up());
}
