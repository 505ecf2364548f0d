#pragma once
// The haptics switch: a click inverts the stored setting, and the image shows it with one of two sprites.
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/ClickListener.h"

class TogVib : public fl::Behaviour {
    FL_OBJECT(TogVib, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_ButtonSprite", m_ButtonSprite);
        v("m_Button", m_Button);
        v("m_OnSprite", m_OnSprite);
        v("m_OffSprite", m_OffSprite);
    }
    template <class M>
    static void Methods(M& m) {
        m("OnButtonPress", &TogVib::OnButtonPress);
        m("UpdateButton", &TogVib::UpdateButton);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    // Inverts the stored haptics switch, then shows it.
    void OnButtonPress();
    // The on sprite while haptics are on, else the off sprite.
    void UpdateButton();

    fl::Ref<fl::Image> m_ButtonSprite;
    fl::Ref<fl::Button> m_Button;
    fl::Ref<fl::Sprite> m_OnSprite;
    fl::Ref<fl::Sprite> m_OffSprite;

private:
    ClickListener m_Click;
};
