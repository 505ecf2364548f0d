/*
 * Routes collisions and triggers into one tag check, then plays the effect and hides the model.
 */
#include "game/template/Collectible.h"

#include "engine/core/Register.h"
#include "game/gameplay/eTags.h"

FL_REGISTER(Collectible)

void Collectible::OnCollisionBegin(const fl::Collision& collision) { Touched(collision.sceneObject); }
void Collectible::OnTriggerBegin(fl::Collider& other) { Touched(other.GetSceneObject()); }

void Collectible::Touched(const fl::SceneObject* other) {
    if (!other || other->Tag() != TagName(eTags::Plane)) return;
    if (auto* vfx = m_CollectedVFX.Get()) vfx->Play();
    // With the collider off, further contacts with it can't collect the item again.
    if (auto* c = m_Collider.Get()) c->SetEnabled(false);
    if (auto* model = m_Model.Get()) model->SetActive(false);
}
