#pragma once
// Makes the money counter tick: after each change the label counts from the amount it showed up to
// the new one, and the coin icon beside it bumps. It follows the same announcement as MoneyText and
// runs after it, so the label always ends on the stored amount.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RichTextLabel.h"

class MoneyTicker : public fl::Behaviour {
    FL_OBJECT(MoneyTicker, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Label", m_Label);
        v("m_Icon", m_Icon);
        v("Duration", Duration);
    }

    void Wake() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void MoneyChanged();

    fl::Ref<fl::RichTextLabel> m_Label;
    fl::Ref<fl::Transform> m_Icon;
    float Duration = 0.6f;

private:
    float m_Shown = 0;
    fl::RoutineHandle m_Count, m_Bump;
    fl::Vector3 m_IconScale{1, 1, 1};
};
