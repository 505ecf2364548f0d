#pragma once
// The sound switch: a click inverts the stored setting, and the image shows it with one of two sprites.
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class TogSound : public fl::Behaviour {
    FL_OBJECT(TogSound, fl::Behaviour)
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
        m("OnButtonPress", &TogSound::OnButtonPress);
        m("UpdateButton", &TogSound::UpdateButton);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    // Inverts the stored sound switch, then shows it.
    void OnButtonPress();
    // The on sprite while sound is on, else the off sprite.
    void UpdateButton();

    fl::Ref<fl::Image> m_ButtonSprite;
    fl::Ref<fl::Button> m_Button;
    fl::Ref<fl::Sprite> m_OnSprite;
    fl::Ref<fl::Sprite> m_OffSprite;

private:
    // The button this toggle listens to. Its listener stays on the button and idles while the toggle is
    // off, so switching the toggle off never strips listeners that others added to the same button.
    fl::Ref<fl::Button> m_ListeningTo;
    int m_ListenerId = 0;  // only the listener added last acts
    bool m_Listening = false;
};
