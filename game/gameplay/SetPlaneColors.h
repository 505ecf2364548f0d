#pragma once
// Holds a colour table; each plane refers to one to take its colour's model and line colour.
#include "engine/core/Component.h"
#include "game/gameplay/PlaneData.h"

class SetPlaneColors : public fl::Behaviour {
    FL_OBJECT(SetPlaneColors, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_ColorsDict", m_ColorsDict);
    }

    PlaneColors m_ColorsDict;
};
