#pragma once
// Turns its object's mesh inside out when it wakes: the triangle index list is reversed, so every
// face shows from its other side. Vertex normals are left as they are.
#include "engine/core/Component.h"

class InvertNormals : public fl::Behaviour {
    FL_OBJECT(InvertNormals, fl::Behaviour)
public:
    void Wake() override;
};
