#pragma once
// Brings a panel in when it is shown: its shade fades up and each element pops from small to its
// size, one after another, with the in-house tween library.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

class PanelIntro : public fl::Behaviour {
    FL_OBJECT(PanelIntro, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Duration", Duration);
        v("Stagger", Stagger);
        v("StartScale", StartScale);
    }

    // Room for a panel's elements, made with the scene: a panel first shown mid-level (the end
    // screen) then wakes without the heap.
    PanelIntro() { m_Elements.reserve(kElementReserve); }
    void Wake() override;
    void OnEnabled() override;

    float Duration = 0.35f;   // seconds per element
    float Stagger = 0.06f;    // seconds between two elements
    float StartScale = 0.6f;  // of each element's own size

private:
    // Where each element ends, taken when the panel woke, so an intro cut short by hiding the
    // panel does not leave a smaller or paler end for the next one.
    struct Element {
        fl::Ref<fl::Transform> transform;
        fl::Vector3 scale;
        fl::Color shade;
        bool isShade = false;
    };
    static constexpr size_t kElementReserve = 8;
    std::vector<Element> m_Elements;
};
