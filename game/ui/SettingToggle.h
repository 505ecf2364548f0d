#pragma once
// A switch for one of the player's settings besides haptics (TogVib has those): sound, or the shape
// marks for colour-blind players. A click inverts the stored setting and the image shows it with one
// of two sprites.
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/ClickListener.h"

enum class ePlayerSetting : int32_t { Sound = 0, ColourBlind = 1 };

class SettingToggle : public fl::Behaviour {
    FL_OBJECT(SettingToggle, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Setting", m_Setting);
        v("m_ButtonSprite", m_ButtonSprite);
        v("m_Button", m_Button);
        v("m_OnSprite", m_OnSprite);
        v("m_OffSprite", m_OffSprite);
    }
    template <class M>
    static void Methods(M& m) {
        m("OnButtonPress", &SettingToggle::OnButtonPress);
        m("UpdateButton", &SettingToggle::UpdateButton);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    void OnButtonPress();
    void UpdateButton();

    static bool Read(ePlayerSetting i_Setting);
    static void Write(ePlayerSetting i_Setting, bool i_On);

    ePlayerSetting m_Setting = ePlayerSetting::Sound;
    fl::Ref<fl::Image> m_ButtonSprite;
    fl::Ref<fl::Button> m_Button;
    fl::Ref<fl::Sprite> m_OnSprite;
    fl::Ref<fl::Sprite> m_OffSprite;

private:
    ClickListener m_Click;
};
