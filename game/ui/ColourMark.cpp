/*
 * Each frame a mark finds its plane, turns the plane's colour into an index into its shapes and
 * shows that sprite. Whether marks show at all is one setting shared by all of them, cached here
 * after the first read. The plane is cached per mark and searched for again when the handle is
 * empty.
 */
#include "game/ui/ColourMark.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/RaycastLineDrawer.h"

FL_REGISTER(ColourMark)

namespace {
// NotYet separates a setting still to be read from one read as off.
enum class Known { NotYet, Off, On };
Known s_Shown = Known::NotYet;
}  // namespace

void ColourMark::SetMarksShown(bool i_Shown) { s_Shown = i_Shown ? Known::On : Known::Off; }

bool ColourMark::MarksShown() {
    if (s_Shown == Known::NotYet) {
        StorageManager* storage = StorageManager::Instance();
        // Without a storage manager the answer is off, and that is cached too.
        SetMarksShown(storage && storage->ColourBlindOn());
    }
    return s_Shown == Known::On;
}

void ColourMark::OnEnabled() {
    // A new world (a test, a fresh start) reads the stored setting again.
    s_Shown = Known::NotYet;
    m_Owner = nullptr;
}

RaycastLineDrawer* ColourMark::Owner() {
    if (RaycastLineDrawer* known = m_Owner.Get()) return known;
    if (auto* plane = GetComponentInParent<RaycastLineDrawer>()) return (m_Owner = plane).Get();
    GameManager* game = GameManager::Instance();
    Level* level = game ? game->CurrentLevel.Get() : nullptr;
    if (!level) return nullptr;
    // Climbs from the mark through its parents, so a mark nested anywhere under a finish line
    // object finds the plane that lands there.
    for (fl::Transform* t = GetTransform(); t; t = t->Parent())
        for (const auto& plane : level->Planes)
            if (plane && plane->FinishLineObject() == t->GetSceneObject()) return (m_Owner = plane.Get()).Get();
    return nullptr;
}

void ColourMark::LateTick() {
    fl::SpriteRenderer* renderer = m_Renderer.Get();
    if (!renderer) return;
    RaycastLineDrawer* owner = MarksShown() ? Owner() : nullptr;
    const int colour = owner ? static_cast<int>(owner->PlaneColor()) : -1;
    // No owner gives -1 and hides the mark, as does a colour beyond the list or an empty slot.
    const bool show = colour >= 0 && colour < static_cast<int>(m_Shapes.size()) && m_Shapes[colour];
    renderer->SetEnabled(show);
    if (show && renderer->Sprite() != m_Shapes[colour].Get()) renderer->SetSprite(m_Shapes[colour].Get());
}
