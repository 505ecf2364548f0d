#pragma once
// The guide a character steers by: it stays on a path at the point closest to the character and
// takes the path's heading there, without roll.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/path/Path.h"

class Minion : public fl::Behaviour {
    FL_OBJECT(Minion, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("pathProvider", pathProvider);
        v("target", target);
    }

    fl::Ref<fl::PathHolder> pathProvider;
    fl::Ref<fl::Transform> target;

    void Tick() override;

    bool ItsOutOfTheRoad(const fl::Transform& _target);
    // Whether a point lies more than half the road's width to either side of the guide.
    bool ItsOutOfTheRoad(const fl::Vector3& _position);

private:
    fl::Vector3 m_v3RelativePositionFromMinion;
    float m_fWidthRoad = 9;
    bool m_Warned = false;
};
