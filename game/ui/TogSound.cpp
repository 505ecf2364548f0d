/*
 * Flips the stored sound setting on a click and shows it with one of two sprites. OnEnabled draws
 * the sprite and puts a listener on the button; OnDisabled only clears m_Listening, so that
 * listener stays and does nothing until the next enable.
 */
#include "game/ui/TogSound.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/StorageManager.h"

FL_REGISTER(TogSound)

void TogSound::OnEnabled() {
    UpdateButton();
    m_Listening = true;
    fl::Button* button = m_Button.Get();
    if (!button) {
        fl::Log::Error("TogSound '" + GetSceneObject()->Name() + "' has no m_Button to listen to", this);
        return;
    }
    // Without this return each new enable would leave one more dead listener on the same button.
    if (m_ListeningTo.Get() == button) return;
    m_ListeningTo = button;
    // Moving from one button to another raises the id from 1 to 2, so the listener left behind,
    // which holds 1, no longer matches.
    const int listener = ++m_ListenerId;
    fl::Ref<TogSound> self = this;
    button->OnClick().AddListener([self, listener] {
        TogSound* toggle = self.Get();
        // Idle while the toggle is off or destroyed; dead once the toggle has moved to another button.
        if (toggle && toggle->m_Listening && toggle->m_ListenerId == listener) toggle->OnButtonPress();
    });
}

void TogSound::OnDisabled() { m_Listening = false; }

void TogSound::OnButtonPress() {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return;
    storage->SetSoundOn(!storage->SoundOn());
    UpdateButton();
}

void TogSound::UpdateButton() {
    if (!m_ButtonSprite) {
        fl::Log::Error("TogSound '" + GetSceneObject()->Name() + "' has no m_ButtonSprite to show the setting", this);
        return;
    }
    StorageManager* storage = StorageManager::Instance();
    const bool on = storage && storage->SoundOn();
    m_ButtonSprite->SetSprite(on ? m_OnSprite.Get() : m_OffSprite.Get());
}
