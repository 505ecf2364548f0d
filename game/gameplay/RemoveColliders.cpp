/*
 * Gathers the colliders afresh on each call, then disables them; m_Colliders keeps the latest set
 * for later use.
 */
#include "game/gameplay/RemoveColliders.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/physics/Collider.h"

FL_REGISTER(RemoveColliders)

void RemoveColliders::DisableColliders() {
    m_Colliders.clear();
    for (fl::Collider* c : GetComponentsInChildren<fl::Collider>()) m_Colliders.push_back(c);
    for (auto& c : m_Colliders)
        if (c) c->SetEnabled(false);
}
