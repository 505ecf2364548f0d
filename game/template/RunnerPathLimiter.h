#pragma once
// Logs the runner's position in a path's local space once, to help lay out limits.
#include "engine/core/Component.h"

class RunnerPathLimiter : public fl::Behaviour {
    FL_OBJECT(RunnerPathLimiter, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("path", path);
    }

    fl::Ref<fl::SceneObject> path;

    void Begin() override;
};
