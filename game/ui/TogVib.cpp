#include "game/ui/TogVib.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/StorageManager.h"

FL_REGISTER(TogVib)

void TogVib::OnEnabled() {
    UpdateButton();
    m_Listening = true;
    fl::Button* button = m_Button.Get();
    if (!button) {
        fl::Log::Error("TogVib '" + GetSceneObject()->Name() + "' has no m_Button to listen to", this);
        return;
    }
    if (m_ListeningTo.Get() == button) return;
    m_ListeningTo = button;
    const int listener = ++m_ListenerId;
    fl::Ref<TogVib> self = this;
    button->OnClick().AddListener([self, listener] {
        TogVib* toggle = self.Get();
        // Idle while the toggle is off or destroyed; dead once the toggle has moved to another button.
        if (toggle && toggle->m_Listening && toggle->m_ListenerId == listener) toggle->OnButtonPress();
    });
}

void TogVib::OnDisabled() { m_Listening = false; }

void TogVib::OnButtonPress() {
    StorageManager* storage = StorageManager::Instance();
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
