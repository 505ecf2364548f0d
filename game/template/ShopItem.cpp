/*
 * Shows an item as locked or unlocked by switching its pictures' scene objects, and reads the
 * state back from them instead of keeping a flag.
 */
#include "game/template/ShopItem.h"

#include "engine/core/Register.h"

FL_REGISTER(ShopItem)

void ShopItem::Unlock() {
    if (auto* q = m_QuestionMark.Get()) q->GetSceneObject()->SetActive(false);
    if (auto* u = m_ObjectUnlocked.Get()) u->GetSceneObject()->SetActive(true);
}

void ShopItem::ChangeColor(const fl::Color& i_Color) {
    if (auto* bg = m_BgImage.Get()) bg->SetColor(i_Color);
}

bool ShopItem::IsUnlocked() const {
    const fl::Image* u = m_ObjectUnlocked.Get();
    const fl::Image* q = m_QuestionMark.Get();
    // When set, the picture alone decides; with neither image the item reads locked.
    if (u) return u->GetSceneObject()->ActiveSelf();
    return q && !q->GetSceneObject()->ActiveSelf();
}
