#pragma once
// A chest on a UI control: pressing it hides the closed chest's image and shows the open chest and
// its particle effect.
#include "engine/core/Component.h"

class ChestSelect : public fl::Behaviour {
    FL_OBJECT(ChestSelect, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("open", open);
        v("parti", parti);
    }
    template <class M>
    static void Methods(M& m) {
        m("Chest", &ChestSelect::Chest);
    }

    fl::Ref<fl::SceneObject> open;
    fl::Ref<fl::SceneObject> parti;

    void Chest();
};
