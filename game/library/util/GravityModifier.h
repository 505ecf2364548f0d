#pragma once
// Changes the vertical force on one rigid body, or lets it float. Needs a ConstantForce (and the
// Rigidbody it pushes) on the same object: both are added on wake when missing.
#include "engine/core/Component.h"

namespace OrvaneLibrary::Tools::Physics {

class GravityModifier : public fl::Behaviour {
    FL_OBJECT(GravityModifier, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("isFloating", isFloating);
        v("gravityFactor", gravityFactor);
    }

    // Let the body float: gravityFactor becomes -(vertical world gravity), e.g. 9.81. That force
    // cancels the gravity only for a mass of 1 on an upright body.
    bool isFloating = false;
    // Force along the object's own up axis, applied every physics step.
    float gravityFactor = 0;

    void Wake() override;
    void Begin() override;
};

}  // namespace OrvaneLibrary::Tools::Physics
