/*
 * Tick stores the pointer position, settles the depth of the movement plane, then moves the object
 * or marks the pointer as off limits. PointerWorld builds its point from that stored position and
 * overrideZValue, so both must be up to date before MoveItem or InstantMove runs.
 */
#include "game/template/MoveWithMouse.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/math/LayerMask.h"
#include "engine/physics/Physics.h"

FL_REGISTER(MoveWithMouse)

void MoveWithMouse::Tick() {
    m_v3MousePosition = fl::Input::MousePosition();
    if (overrideTargetZ) {
        fl::Camera* camera = cameraRef.Get();
        fl::Transform* layerOf = overrideTargetZValue.Get();
        if (camera && layerOf) {
            // By number, not by name: an unnamed layer has no name to look up and would never be hit.
            const fl::LayerMask mask = fl::LayerMask::FromLayer(layerOf->GetSceneObject()->Layer());
            fl::RaycastHit hit;
            // A miss keeps the depth of the frames before.
            if (fl::Physics::Raycast(camera->ScreenPointToRay(m_v3MousePosition), hit, 1000.0f, mask))
                overrideZValue = hit.point.z;
        }
    } else if (!overrideZ) {
        // With neither override the plane is the object's own current z; with overrideZ alone the
        // saved value stands.
        overrideZValue = GetTransform()->Position().z;
    }

    // With screenLimit 0.25 and a height of 1000 the pointer must be above 250; exactly 250 is off
    // limits.
    if (m_v3MousePosition.y > screenLimit * static_cast<float>(fl::Screen::Height())) {
        isInScreenLimit = true;
        if (hideIfOffLimit) Show(true);
        MoveItem();
    } else {
        isInScreenLimit = false;
        if (hideIfOffLimit) Show(false);
    }
}

bool MoveWithMouse::PointerWorld(fl::Vector3& world) {
    fl::Camera* camera = cameraRef.Get();
    if (!camera) {
        if (!m_Warned) fl::Log::Warning("MoveWithMouse '" + GetSceneObject()->Name() + "' has no cameraRef", this);
        m_Warned = true;
        return false;
    }
    // Distance along z from camera to plane: a camera at -10 and a plane at 2 give 12.
    const float depth = std::fabs(camera->GetTransform()->Position().z - overrideZValue);
    world = camera->ScreenToWorldPoint({m_v3MousePosition.x, m_v3MousePosition.y, depth});
    return world.IsFinite();
}

void MoveWithMouse::MoveItem() {
    fl::Vector3 world;
    if (!PointerWorld(world)) return;
    fl::Transform* t = GetTransform();
    // At speedMove 5 and a frame of 0.02 seconds this covers a tenth of the remaining gap, so the
    // object slows as it gets near.
    t->SetPosition(fl::Vector3::Lerp(t->Position(), world + offset, speedMove * fl::Time::DeltaTime()));
}

void MoveWithMouse::InstantMove() {
    fl::Vector3 world;
    if (PointerWorld(world)) GetTransform()->SetPosition(world + offset);
}

void MoveWithMouse::Show(bool shown) {
    if (fl::SceneObject* o = objectToHide.Get()) o->SetActive(shown);
}
