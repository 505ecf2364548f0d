/*
 * Rotates the object a little each tick, scaled by frame time: 90 degrees per second over 0.02 s
 * gives 1.8 degrees.
 */
#include "engine/render/Spin.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace fl {

FL_REGISTER(Spin)

void Spin::Tick() {
    const float dt = m_Unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float degrees = m_DegreesPerSecond * dt;
    // A near-zero axis has no direction to normalize.
    if (!std::isfinite(degrees) || degrees == 0 || m_Axis.SqrMagnitude() < 1e-12f) return;
    Transform* t = GetTransform();
    t->SetLocalRotation(t->LocalRotation() * Quaternion::AngleAxis(degrees, m_Axis.Normalized()));
}

}  // namespace fl
