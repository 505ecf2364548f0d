/*
 * Inverts the stored haptics setting on a click and shows it with one of two sprites. m_Click runs
 * from OnEnabled to OnDisabled and leads to OnButtonPress, which stores the new value before it
 * redraws, as UpdateButton reads it back from storage.
 */
#include "game/ui/TogVib.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/StorageManager.h"

FL_REGISTER(TogVib)

void TogVib::OnEnabled() {
    UpdateButton();
    fl::Button* button = m_Button.Get();
    if (!button) {
        fl::Log::Error("TogVib '" + GetSceneObject()->Name() + "' has no m_Button to listen to", this);
        return;
    }
    m_Click.Start(*button, this, &TogVib::m_Click, &TogVib::OnButtonPress);
}

void TogVib::OnDisabled() { m_Click.Stop(); }

void TogVib::OnButtonPress() {
    StorageManager* storage = StorageManager::Instance();
    // Without storage a press changes nothing, not even the sprite.
    if (!storage) return;
    storage->SetHapticsOn(!storage->HapticsOn());
    UpdateButton();
}

void TogVib::UpdateButton() {
    if (!m_ButtonSprite) {
        fl::Log::Error("TogVib '" + GetSceneObject()->Name() + "' has no m_ButtonSprite to show the setting", this);
        return;
    }
    StorageManager* storage = StorageManager::Instance();
    const bool on = storage && storage->HapticsOn();
    m_ButtonSprite->SetSprite(on ? m_OnSprite.Get() : m_OffSprite.Get());
}
