#pragma once
// Turns its object steadily about a local axis: propellers, coins, a selection ring.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace fl {

class Spin final : public Behaviour {
    FL_OBJECT(Spin, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Axis", m_Axis);
        v("DegreesPerSecond", m_DegreesPerSecond);
        v("Unscaled", m_Unscaled);
    }

    void Tick() override;

    const Vector3& Axis() const { return m_Axis; }
    void SetAxis(const Vector3& axis) { m_Axis = axis; }
    float DegreesPerSecond() const { return m_DegreesPerSecond; }
    void SetDegreesPerSecond(float d) { m_DegreesPerSecond = d; }

private:
    Vector3 m_Axis{0, 1, 0};
    float m_DegreesPerSecond = 90;
    bool m_Unscaled = false;  // keeps turning while the game is paused
};

}  // namespace fl
