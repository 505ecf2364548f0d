/*
 * Splits the car's state into settings and wheel references, which Fields lists, and working
 * values, which PhysicsTick computes anew from the input on each run.
 */
#pragma once
// A four-wheeled car on wheel colliders: front-wheel drive, brakes on all four wheels while Space is
// held, front-wheel steering, and visual wheels that follow their colliders.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/physics/WheelCollider.h"

class CarController : public fl::Behaviour {
    FL_OBJECT(CarController, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        // Only settings and references are listed. The steering angle, brake force and input
        // values are left out because each tick overwrites them.
        v("motorForce", motorForce);
        v("breakForce", breakForce);
        v("maxSteerAngle", maxSteerAngle);
        v("frontLeftWheelCollider", frontLeftWheelCollider);
        v("frontRightWheelCollider", frontRightWheelCollider);
        v("rearLeftWheelCollider", rearLeftWheelCollider);
        v("rearRightWheelCollider", rearRightWheelCollider);
        v("frontLeftWheelTransform", frontLeftWheelTransform);
        v("frontRightWheeTransform", frontRightWheeTransform);
        v("rearLeftWheelTransform", rearLeftWheelTransform);
        v("rearRightWheelTransform", rearRightWheelTransform);
    }

    static constexpr std::string_view HORIZONTAL = "Horizontal";
    static constexpr std::string_view VERTICAL = "Vertical";

    // All three strengths start at zero, so a car with none of them set neither drives, brakes nor
    // steers.
    float motorForce = 0;
    float breakForce = 0;
    float maxSteerAngle = 0;
    // Collider and transform of the same wheel belong together: UpdateWheels pairs them by member,
    // so swapping two references makes a visible wheel follow the wrong collider.
    fl::Ref<fl::WheelCollider> frontLeftWheelCollider;
    fl::Ref<fl::WheelCollider> frontRightWheelCollider;
    fl::Ref<fl::WheelCollider> rearLeftWheelCollider;
    fl::Ref<fl::WheelCollider> rearRightWheelCollider;
    fl::Ref<fl::Transform> frontLeftWheelTransform;
    fl::Ref<fl::Transform> frontRightWheeTransform;
    fl::Ref<fl::Transform> rearLeftWheelTransform;
    fl::Ref<fl::Transform> rearRightWheelTransform;

    // Hidden from the editor.
    float currentSteerAngle = 0;
    // Brake torque of the current tick, either 0 or the full breakForce; HandleMotor sets it
    // before ApplyBreaking passes it on.
    float currentbreakForce = 0;
    bool isBreaking = false;

    void PhysicsTick() override;

    void GetInput();
    void HandleMotor();
    void ApplyBreaking();
    void HandleSteering();
    void UpdateWheels();
    void UpdateSingleWheel(fl::WheelCollider* wheelCollider, fl::Transform* wheelTransform);

    // Both getters return what GetInput last read, not the live axis, and 0 before the first tick.
    float HorizontalInput() const { return horizontalInput; }
    float VerticalInput() const { return verticalInput; }

private:
    float horizontalInput = 0;
    float verticalInput = 0;
};
