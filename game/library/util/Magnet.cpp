/*
 * Collects its candidates once in Begin, then on each enabled Tick moves the near ones toward its
 * own position and destroys those that have arrived. Tick compacts the candidate list in place and
 * gathers the arrivals in a scratch list, so nothing is destroyed while the walk over the
 * candidates is still running.
 */
#include "game/library/util/Magnet.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace OrvaneLibrary::Tools::Physics {

FL_REGISTER(Magnet)

MagnetItem::MagnetItem(fl::SceneObject* target)
    : sceneObject(target), transform(target ? target->GetTransform() : nullptr) {}

void Magnet::Begin() {
    m_listItems.clear();
    fl::Engine::Get().ForEachObject(false, [this](fl::SceneObject& o) {
        // The mask is read only here: a later SetLayerMask leaves the collected candidates as they
        // are.
        if (m_LayerMask.Contains(o.Layer())) m_listItems.emplace_back(&o);
    });
    m_Arrivals.reserve(m_listItems.size());
}

void Magnet::Tick() {
    if (!m_enableMagnet) return;
    const fl::Vector3 target = GetTransform()->Position();
    const float dt = fl::Time::DeltaTime();
    m_Arrivals.clear();
    // One walk that also drops items whose object other code destroyed: they have nothing to pull.
    size_t kept = 0;
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        MagnetItem& item = m_listItems[i];
        fl::Transform* t = item.transform.Get();
        if (!t || !item.sceneObject) continue;
        const fl::Vector3 position = t->Position();
        const float d = fl::Vector3::Distance(position, target);
        if (d < distanceToMagnet) {
            if (d < distanceToDestroy) {
                m_Arrivals.push_back(item.sceneObject);
                continue;
            }
            // At the starting speed of 3, a frame of 0.02 s covers 6% of the remaining distance.
            // The clamp keeps a long frame or a high speed from overshooting the target.
            t->SetPosition(fl::Vector3::Lerp(position, target, fl::Mathf::Clamp01(dt * item.speed)));
            item.speed += speedIncreaseMagnet;
        }
        if (kept != i) m_listItems[kept] = std::move(item);
        ++kept;
    }
    m_listItems.erase(m_listItems.begin() + static_cast<std::ptrdiff_t>(kept), m_listItems.end());
    for (auto& arrived : m_Arrivals)
        if (arrived) fl::Destroy(arrived.Get());
    m_Arrivals.clear();
}

}  // namespace OrvaneLibrary::Tools::Physics
