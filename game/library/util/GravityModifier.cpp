#include "game/library/util/GravityModifier.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace OrvaneLibrary::Tools::Physics {

FL_REGISTER(GravityModifier)

void GravityModifier::Wake() {
    fl::SceneObject* self = GetSceneObject();
    if (self->GetComponent<fl::ConstantForce>()) return;
    // The constant force pushes the body on its own object, so it needs one before it is enabled.
    if (!self->GetComponent<fl::Rigidbody>()) self->AddComponent<fl::Rigidbody>();
    self->AddComponent<fl::ConstantForce>();
}

void GravityModifier::Begin() {
    auto* force = GetComponent<fl::ConstantForce>();
    if (!force) {
        fl::Log::Error("GravityModifier on '" + GetSceneObject()->Name() + "': its ConstantForce is gone", this);
        return;
    }
    // Floating sets a force, not an acceleration: the world gravity is cancelled exactly only for
    // an upright body of mass 1.
    if (isFloating) gravityFactor = -fl::Physics::Gravity().y;
    force->SetRelativeForce({0, gravityFactor, 0});
}

}  // namespace OrvaneLibrary::Tools::Physics
