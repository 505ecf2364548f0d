#pragma once
// A level's one-line hint, shown on the in-play screen while the level is played.
#include <string>

#include "engine/core/Component.h"

class LevelHint : public fl::Behaviour {
    FL_OBJECT(LevelHint, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Text", Text);
    }

    std::string Text;
};
