#pragma once
// Switches off every collider of its object and the object's active children (a target for events
// wired in scene files).
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

class RemoveColliders : public fl::Behaviour {
    FL_OBJECT(RemoveColliders, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Colliders", m_Colliders);
    }
    template <class M>
    static void Methods(M& m) {
        m("DisableColliders", &RemoveColliders::DisableColliders);
    }

    void DisableColliders();

    std::vector<fl::Ref<fl::Collider>> m_Colliders;
};
