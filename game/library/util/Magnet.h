#pragma once
// Pulls the scene objects of chosen layers toward itself once they come within distanceToMagnet,
// faster with every pulled frame, and destroys them when they arrive. The candidates are the active
// objects present before the magnet's first frame; objects created later are never pulled.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/LayerMask.h"

namespace OrvaneLibrary::Tools::Physics {

// One candidate of a magnet.
struct MagnetItem {
    explicit MagnetItem(fl::SceneObject* target);

    fl::Ref<fl::SceneObject> sceneObject;
    fl::Ref<fl::Transform> transform;
    float speed = 3;
};

class Magnet : public fl::Behaviour {
    FL_OBJECT(Magnet, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_LayerMask", m_LayerMask);
        v("m_enableMagnet", m_enableMagnet);
        v("distanceToMagnet", distanceToMagnet);
        v("distanceToDestroy", distanceToDestroy);
        v("speedIncreaseMagnet", speedIncreaseMagnet);
    }

    fl::LayerMask layerMask() const { return m_LayerMask; }
    void SetLayerMask(fl::LayerMask mask) { m_LayerMask = mask; }
    bool enableMagnet() const { return m_enableMagnet; }
    void SetEnableMagnet(bool enable) { m_enableMagnet = enable; }

    // Attraction radius and arrival distance, world units.
    float distanceToMagnet = 5;
    float distanceToDestroy = 0.1f;
    // Added to an item's speed in every frame it is pulled.
    float speedIncreaseMagnet = 0.1f;

    // The candidates still followed, in collection order.
    const std::vector<MagnetItem>& Items() const { return m_listItems; }

    void Begin() override;
    void Tick() override;

private:
    fl::LayerMask m_LayerMask = fl::LayerMask::Everything();
    bool m_enableMagnet = false;
    std::vector<MagnetItem> m_listItems;
    std::vector<fl::Ref<fl::SceneObject>> m_Arrivals;  // scratch, kept to avoid a per-frame allocation
};

}  // namespace OrvaneLibrary::Tools::Physics
