#pragma once
// A walking character with jumping and gravity on a character controller that it adds itself.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"

class SimplyControls : public fl::Behaviour {
    FL_OBJECT(SimplyControls, fl::Behaviour)
public:
    void Wake() override;
    void Tick() override;

    fl::CharacterController* Controller() const { return controller.Get(); }
    const fl::Vector3& PlayerVelocity() const { return playerVelocity; }
    bool GroundedPlayer() const { return groundedPlayer; }

private:
    fl::Ref<fl::CharacterController> controller;
    fl::Vector3 playerVelocity;
    bool groundedPlayer = false;
    float playerSpeed = 2.0f;
    float jumpHeight = 1.0f;
    float gravityValue = -9.81f;
};
