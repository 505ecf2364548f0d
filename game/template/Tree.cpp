/*
 * Runs a tree's fall from the trigger to its removal. The first entry sets a flag that is never
 * cleared, starts the effect and picks the final rotation. A tween then turns the tree and its
 * completion calls Remove; an unusable speed skips the tween and removes the tree directly.
 */
#include "game/template/Tree.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

FL_REGISTER(Tree)

fl::Quaternion Tree::FallRotation(const fl::Vector3& i_EnteringUp) {
    // The product applies right to left: -90 degrees about X first, then the look rotation.
    return fl::Quaternion::LookRotation(fl::Vector3::Down(), i_EnteringUp) * fl::Quaternion::AngleAxis(-90, fl::Vector3::Right());
}

void Tree::OnTriggerBegin(fl::Collider& other) {
    // A second object entering while the tree falls does not start it again.
    if (m_Falling) return;
    m_Falling = true;
    if (fl::ParticleSystem* cut = m_TreeCut.Get()) {
        cut->Play();
        // Detached before the turn starts, so the effect does not rotate with the tree.
        cut->GetTransform()->SetParent(nullptr, true);
    }
    const fl::Quaternion target = FallRotation(other.GetTransform()->Up());
    // The negated comparison also catches NaN, which a plain <= 0 test would let through.
    if (!(m_RotationSpeed > 0) || !std::isfinite(m_RotationSpeed)) {
        // A speed of zero would never finish the fall; the tree falls at once instead.
        fl::Log::Error("Tree '" + GetSceneObject()->Name() + "': m_RotationSpeed must be above 0, got " +
                           std::to_string(m_RotationSpeed) + "; falling at once", this);
        GetTransform()->SetRotation(target);
        Remove();
        return;
    }
    // The callback holds a handle, so a tree destroyed during the tween is skipped.
    fl::Tween::Rotate(GetTransform(), target, fl::TweenTiming::Speed(m_RotationSpeed)).OnComplete([self = fl::Ref<Tree>(this)] {
        if (Tree* tree = self.Get()) tree->Remove();
    });
}

void Tree::Remove() {
    // The effect is no longer a child, so it has to be destroyed separately.
    if (fl::ParticleSystem* cut = m_TreeCut.Get()) fl::Destroy(cut->GetSceneObject());
    fl::Destroy(GetSceneObject());
}
