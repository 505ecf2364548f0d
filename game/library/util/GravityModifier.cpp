#include "game/library/util/GravityModifier.h"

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
    if (isFloating) {
        const fl::Vector3 gravity = fl::Physics::Gravity();
        gravityFactor = -gravity.y;
        // A force of -g alone would cancel gravity only for a mass of 1 and an upright body; the
        // world force -g x mass cancels it for any mass, rotation and gravity direction. A body that
        // ignores gravity has nothing to cancel.
        const auto* body = GetComponent<fl::Rigidbody>();
        const float mass = body && body->UseGravity() ? body->Mass() : 0.0f;
        force->SetRelativeForce(fl::Vector3::Zero());
        force->SetForce(gravity * -mass);
        return;
    }
    force->SetRelativeForce({0, gravityFactor, 0});
}

}  // namespace OrvaneLibrary::Tools::Physics
