#pragma once
// A world object that follows the pointer on a plane of constant z, smoothly, only while the pointer
// is above a share of the screen height; optionally shows an object while it does.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

class MoveWithMouse : public fl::Behaviour {
    FL_OBJECT(MoveWithMouse, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("cameraRef", cameraRef);
        v("speedMove", speedMove);
        v("offset", offset);
        v("screenLimit", screenLimit);
        v("hideIfOffLimit", hideIfOffLimit);
        v("objectToHide", objectToHide);
        v("isInScreenLimit", isInScreenLimit);
        v("overrideZ", overrideZ);
        v("overrideZValue", overrideZValue);
        v("overrideTargetZ", overrideTargetZ);
        v("overrideTargetZValue", overrideTargetZValue);
    }

    fl::Ref<fl::Camera> cameraRef;
    float speedMove = 0;
    fl::Vector3 offset;
    float screenLimit = 0;
    bool hideIfOffLimit = false;
    fl::Ref<fl::SceneObject> objectToHide;
    bool isInScreenLimit = false;
    bool overrideZ = false;
    float overrideZValue = 0;
    bool overrideTargetZ = false;
    fl::Ref<fl::Transform> overrideTargetZValue;

    void Begin() override { MoveItem(); }
    void Tick() override;
    // Puts the object at the pointer's world point (of the last frame update) + offset at once.
    void InstantMove();

private:
    void MoveItem();
    // The pointer's world point on the movement plane; false without a camera.
    bool PointerWorld(fl::Vector3& world);
    void Show(bool shown);

    fl::Vector3 m_v3MousePosition;
    bool m_Warned = false;
};
