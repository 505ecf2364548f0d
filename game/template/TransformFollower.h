#pragma once
// Keeps its object at an offset from a target and turns it toward a point (or copies the target's
// rotation).
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

class TransformFollower : public fl::Behaviour {
    FL_OBJECT(TransformFollower, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("targetLookAt", targetLookAt);
        v("offsetPosition", offsetPosition);
        v("offsetRotation", offsetRotation);
        v("offsetPositionSpace", offsetPositionSpace);
        v("lookAt", lookAt);
    }

    void Tick() override { Refresh(); }
    // One follow step; may be called at any time.
    void Refresh();

    // Editor data, open to set-up code.
    void SetTarget(fl::Transform* t) { target = t; }
    void SetTargetLookAt(fl::Transform* t) { targetLookAt = t; }
    void SetOffsetPosition(const fl::Vector3& v) { offsetPosition = v; }
    void SetOffsetRotation(const fl::Vector3& v) { offsetRotation = v; }
    void SetOffsetPositionSpace(fl::Space s) { offsetPositionSpace = s; }
    void SetLookAt(bool on) { lookAt = on; }

private:
    fl::Ref<fl::Transform> target;
    fl::Ref<fl::Transform> targetLookAt;
    fl::Vector3 offsetPosition;
    fl::Vector3 offsetRotation;
    fl::Space offsetPositionSpace = fl::Space::Self;
    bool lookAt = true;
    bool m_WarnedNoLookAt = false;
};
