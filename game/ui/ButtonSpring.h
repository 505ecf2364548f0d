#pragma once
// A click that springs: the button overshoots its size and settles back, with the in-house tween
// library. Sits next to a UIButton and listens to its clicks.
#include "engine/core/Component.h"

class UIButton;

class ButtonSpring : public fl::Behaviour {
    FL_OBJECT(ButtonSpring, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Overshoot", Overshoot);
        v("Duration", Duration);
    }

    void Wake() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void Spring(UIButton* i_Button);

    float Overshoot = 1.08f;  // of the resting size, at the top of the spring
    float Duration = 0.22f;   // seconds, out and back

private:
    bool m_Listening = false;
};
