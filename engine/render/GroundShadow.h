#pragma once
// Keeps a flat shadow picture under its parent: on the ground at a fixed height, lying flat and
// turned with the parent's heading, however the parent rolls, pitches or climbs. It shrinks and
// fades as the parent rises, so a falling plane's shadow grows towards it.
#include "engine/core/Component.h"

namespace fl {

class GroundShadow final : public Behaviour {
    FL_OBJECT(GroundShadow, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("GroundHeight", m_GroundHeight);
        v("RestHeight", m_RestHeight);
        v("Size", m_Size);
    }

    void LateTick() override;

    float GroundHeight() const { return m_GroundHeight; }
    void SetGroundHeight(float h) { m_GroundHeight = h; }

private:
    float m_GroundHeight = 0.02f;  // just over the ground, so it never fights with it
    float m_RestHeight = 1;        // the parent's usual height over the ground: full size there
    float m_Size = 1;              // world size at rest
};

}  // namespace fl
