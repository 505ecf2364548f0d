#pragma once
// Tilts its object once and centres it on its parent's vertical axis.
#include "engine/core/Component.h"

class LookToCamera : public fl::Behaviour {
    FL_OBJECT(LookToCamera, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("angle", angle);
    }

    float angle = 0;

    void Begin() override;
};
