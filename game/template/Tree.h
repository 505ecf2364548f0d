#pragma once
// A tree that falls when something enters its trigger: it plays a cutting effect (left behind where it
// was), turns over at a set speed and then removes itself and the effect. It falls once.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

class Tree : public fl::Behaviour {
    FL_OBJECT(Tree, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_RotationSpeed", m_RotationSpeed);
        v("m_TreeCut", m_TreeCut);
    }

    void OnTriggerBegin(fl::Collider& other) override;

    // The rotation the tree falls to when an object with the given up axis enters.
    static fl::Quaternion FallRotation(const fl::Vector3& i_EnteringUp);
    bool IsFalling() const { return m_Falling; }

    // Editor data, open to set-up code.
    void SetRotationSpeed(float degreesPerSecond) { m_RotationSpeed = degreesPerSecond; }
    void SetTreeCut(fl::ParticleSystem* p) { m_TreeCut = p; }

private:
    void Remove();

    float m_RotationSpeed = 0;
    fl::Ref<fl::ParticleSystem> m_TreeCut;
    bool m_Falling = false;
};
