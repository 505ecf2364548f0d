/*
 * Moves a character twice a frame: first the walk from the input axes, then the vertical speed
 * kept between frames.
 */
#include "game/template/SimplyControls.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

FL_REGISTER(SimplyControls)

void SimplyControls::Wake() { controller = GetSceneObject()->AddComponent<fl::CharacterController>(); }

void SimplyControls::Tick() {
    fl::CharacterController* c = controller.Get();
    if (!c) return;
    const float dt = fl::Time::DeltaTime();
    groundedPlayer = c->IsGrounded();
    // Without this reset, gravity would keep adding fall speed while the character stands.
    if (groundedPlayer && playerVelocity.y < 0) playerVelocity.y = 0;

    const fl::Vector3 move{fl::Input::GetAxis("Horizontal"), 0, fl::Input::GetAxis("Vertical")};
    c->Move(move * dt * playerSpeed);
    if (move.SqrMagnitude() >= 1e-10f) GetTransform()->SetForward(move);

    // The minus cancels the negative gravity under the root: sqrt(1 * -3 * -9.81) gives about 5.42
    // upward.
    if (fl::Input::GetButtonDown("Jump") && groundedPlayer)
        playerVelocity.y += std::sqrt(jumpHeight * -3.0f * gravityValue);

    playerVelocity.y += gravityValue * dt;
    c->Move(playerVelocity * dt);
}
