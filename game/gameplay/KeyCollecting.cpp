#include "game/gameplay/KeyCollecting.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"

FL_REGISTER(KeyCollecting)

void KeyCollecting::OnEnabled() {
    GameManager::OnLevelLoaded.Add(this, &KeyCollecting::RebuildKeys);
    RebuildKeys();
}

// The slots stay, hidden with the panel, until it opens again: a level's end closes the in-play
// screen, and destroying them there would take the heap in that frame.
void KeyCollecting::OnDisabled() { GameManager::OnLevelLoaded.Remove(this, &KeyCollecting::RebuildKeys); }

void KeyCollecting::DestroySlots() {
    for (auto& image : m_KeysImages)
        if (image) fl::Destroy(image->GetSceneObject());
}

// A level loaded while the panel is shown (a restart, the developer keys) gets slots of its own.
void KeyCollecting::RebuildKeys() {
    DestroySlots();
    InitKeys();
}

void KeyCollecting::InitKeys() {
    m_CollectedKeys = 0;
    m_KeysImages.clear();
    GameManager* game = GameManager::Instance();
    Level* level = game ? game->CurrentLevel.Get() : nullptr;
    if (!level) return;
    if (!m_KeyPrefab) {
        if (!level->Keys.empty()) fl::Log::Warning("KeyCollecting '" + GetSceneObject()->Name() + "' has no key slot template", this);
        return;
    }
    m_KeysImages.reserve(level->Keys.size());
    for (size_t i = 0; i < level->Keys.size(); ++i)
        if (fl::Image* slot = fl::Instantiate(m_KeyPrefab.Get(), GetTransform())) m_KeysImages.push_back(slot);
}

void KeyCollecting::CollectKey() {
    if (m_CollectedKeys < static_cast<int>(m_KeysImages.size()))
        if (fl::Image* slot = m_KeysImages[static_cast<size_t>(m_CollectedKeys)].Get()) slot->SetSprite(m_CollectedSprite.Get());
    ++m_CollectedKeys;
}
