#pragma once
// A label showing the stored money, following every change the game manager announces.
#include <string>

#include "engine/ui/RichTextLabel.h"

class MoneyText : public fl::Behaviour {
    FL_OBJECT(MoneyText, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_MoneyText", m_MoneyText);
    }
    template <class M>
    static void Methods(M& m) {
        m("UpdateMoney", &MoneyText::UpdateMoney);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    // Writes the stored money into the label.
    void UpdateMoney();

    // The general number format: up to seven significant digits, no trailing zeros, the platform's
    // decimal separator (12.5 -> "12.5", 150 -> "150", 1e7 -> "1E+07").
    static std::string Format(float i_Value);

    fl::Ref<fl::RichTextLabel> m_MoneyText;
};
