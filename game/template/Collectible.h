#pragma once
// A pick-up that vanishes with an effect when a plane touches it; the component and its object stay.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"

class Collectible : public fl::Behaviour {
    FL_OBJECT(Collectible, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_CollectedVFX", m_CollectedVFX);
        v("m_Collider", m_Collider);
        v("m_Model", m_Model);
    }

    void OnCollisionBegin(const fl::Collision& collision) override;
    void OnTriggerBegin(fl::Collider& other) override;

    // Editor data, open to set-up code.
    void SetCollectedVFX(fl::ParticleSystem* p) { m_CollectedVFX = p; }
    void SetCollider(fl::Collider* c) { m_Collider = c; }
    void SetModel(fl::SceneObject* o) { m_Model = o; }

private:
    void Touched(const fl::SceneObject* other);

    fl::Ref<fl::ParticleSystem> m_CollectedVFX;
    fl::Ref<fl::Collider> m_Collider;
    fl::Ref<fl::SceneObject> m_Model;
};
