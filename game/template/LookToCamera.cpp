/*
 * Runs once in Begin: local y is kept while local x and z become 0.
 */
#include "game/template/LookToCamera.h"

#include "engine/core/Register.h"
#include "engine/core/Transform.h"

FL_REGISTER(LookToCamera)

void LookToCamera::Begin() {
    fl::Transform* t = GetTransform();
    t->SetEulerAngles({angle, 0, 0});
    t->SetLocalPosition({0, t->LocalPosition().y, 0});
}
