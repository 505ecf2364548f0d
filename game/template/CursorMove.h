#pragma once
// A UI image as a custom cursor: it follows the pointer at a pixel offset, tilts while pressed and
// takes its second colour while Space is held.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

class CursorMove : public fl::Behaviour {
    FL_OBJECT(CursorMove, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
        v("c", c);
    }

    float x = 0;
    float y = 0;
    // Entry 0 normal, entry 1 while Space is held.
    std::vector<fl::Color> c;

    void Tick() override;

private:
    bool m_Warned = false;
};
