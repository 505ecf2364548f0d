/*
 * Shows one stored player setting as one of two sprites and inverts it when its button is pressed.
 * Enabling draws the sprite first and then starts m_Click on the button; a press goes through
 * Read, Write and UpdateButton in that order. The value lives in StorageManager, so the toggle
 * keeps no copy of it.
 */
#include "game/ui/SettingToggle.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/StorageManager.h"
#include "game/ui/ColourMark.h"

FL_REGISTER(SettingToggle)

bool SettingToggle::Read(ePlayerSetting i_Setting) {
    StorageManager* storage = StorageManager::Instance();
    // Without storage the answer is false, so UpdateButton shows the off sprite.
    if (!storage) return false;
    return i_Setting == ePlayerSetting::ColourBlind ? storage->ColourBlindOn() : storage->SoundOn();
}

void SettingToggle::Write(ePlayerSetting i_Setting, bool i_On) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return;
    if (i_Setting == ePlayerSetting::ColourBlind) {
        storage->SetColourBlindOn(i_On);
        // The marks are switched together with the stored value, so both agree right after a
        // click.
        ColourMark::SetMarksShown(i_On);
    } else {
        storage->SetSoundOn(i_On);
    }
}

void SettingToggle::OnEnabled() {
    UpdateButton();
    fl::Button* button = m_Button.Get();
    if (!button) {
        fl::Log::Error("SettingToggle '" + GetSceneObject()->Name() + "' has no m_Button to listen to", this);
        return;
    }
    m_Click.Start(*button, this, &SettingToggle::m_Click, &SettingToggle::OnButtonPress);
}

void SettingToggle::OnDisabled() { m_Click.Stop(); }

void SettingToggle::OnButtonPress() {
    Write(m_Setting, !Read(m_Setting));
    UpdateButton();
}

void SettingToggle::UpdateButton() {
    if (!m_ButtonSprite) {
        fl::Log::Error("SettingToggle '" + GetSceneObject()->Name() + "' has no m_ButtonSprite to show the setting", this);
        return;
    }
    m_ButtonSprite->SetSprite(Read(m_Setting) ? m_OnSprite.Get() : m_OffSprite.Get());
}
