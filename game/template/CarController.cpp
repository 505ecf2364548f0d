/*
 * Drives the car once per physics tick: reads the input, sets motor and brake torque, steers, then
 * copies the wheel poses to the visible wheels. The steps share their values through member
 * fields, so GetInput has to run first or the others would act on the previous tick's input.
 */
#include "game/template/CarController.h"

#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

FL_REGISTER(CarController)

void CarController::PhysicsTick() {
    GetInput();
    HandleMotor();
    HandleSteering();
    UpdateWheels();
}

void CarController::GetInput() {
    horizontalInput = fl::Input::GetAxis(HORIZONTAL);
    verticalInput = fl::Input::GetAxis(VERTICAL);
    isBreaking = fl::Input::GetKey(fl::KeyCode::Space);
}

void CarController::HandleMotor() {
    // A wheel left unset is skipped; the others still drive.
    if (auto* w = frontLeftWheelCollider.Get()) w->SetMotorTorque(verticalInput * motorForce);
    if (auto* w = frontRightWheelCollider.Get()) w->SetMotorTorque(verticalInput * motorForce);
    // Zero is written as well as breakForce, since the brakes would otherwise stay on after Space
    // is released. Motor torque is not cut while braking.
    currentbreakForce = isBreaking ? breakForce : 0.0f;
    ApplyBreaking();
}

void CarController::ApplyBreaking() {
    for (fl::WheelCollider* w : {frontRightWheelCollider.Get(), frontLeftWheelCollider.Get(), rearLeftWheelCollider.Get(),
                                 rearRightWheelCollider.Get()})
        if (w) w->SetBrakeTorque(currentbreakForce);
}

void CarController::HandleSteering() {
    // The axis value scales the limit: with maxSteerAngle 30 and input -0.5 the front wheels turn
    // to -15.
    currentSteerAngle = maxSteerAngle * horizontalInput;
    if (auto* w = frontLeftWheelCollider.Get()) w->SetSteerAngle(currentSteerAngle);
    if (auto* w = frontRightWheelCollider.Get()) w->SetSteerAngle(currentSteerAngle);
}

void CarController::UpdateWheels() {
    UpdateSingleWheel(frontLeftWheelCollider.Get(), frontLeftWheelTransform.Get());
    UpdateSingleWheel(frontRightWheelCollider.Get(), frontRightWheeTransform.Get());
    UpdateSingleWheel(rearRightWheelCollider.Get(), rearRightWheelTransform.Get());
    UpdateSingleWheel(rearLeftWheelCollider.Get(), rearLeftWheelTransform.Get());
}

void CarController::UpdateSingleWheel(fl::WheelCollider* wheelCollider, fl::Transform* wheelTransform) {
    // A wheel needs both its collider and its visible transform; if either is unset, that pair is
    // skipped and the other wheels still update.
    if (!wheelCollider || !wheelTransform) return;
    fl::Vector3 position;
    fl::Quaternion rotation;
    wheelCollider->GetWorldPose(position, rotation);
    wheelTransform->SetRotation(rotation);
    wheelTransform->SetPosition(position);
}
