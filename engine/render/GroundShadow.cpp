#include "engine/render/GroundShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace fl {

FL_REGISTER(GroundShadow)

void GroundShadow::LateTick() {
    Transform* t = GetTransform();
    Transform* parent = t->Parent();
    if (!parent) return;
    const Vector3 p = parent->Position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    t->SetPosition(Vector3(p.x, m_GroundHeight, p.z));
    const float yaw = parent->EulerAngles().y;
    t->SetRotation(Quaternion::Euler(90, yaw, 0));
    // Higher than at rest: smaller; lower (falling, landed): up to a little larger.
    const float height = std::max(p.y - m_GroundHeight, 0.0f);
    const float rest = m_RestHeight > 0 ? m_RestHeight : 1;
    const float k = std::clamp(1.25f - 0.25f * height / rest, 0.4f, 1.25f);
    // The parent's scale (a selected plane grows) must not grow the shadow twice.
    const float ps = parent->LossyScale().x;
    const float s = m_Size * k / (std::fabs(ps) > 1e-6f ? ps : 1.0f);
    t->SetLocalScale(Vector3(s, s, s));
}

}  // namespace fl
