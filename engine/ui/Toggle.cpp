/*
 * Clicks flip the flag through SetIsOn, and ShowState copies the flag onto the check graphic's
 * enabled state.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Register.h"
#include "engine/ui/Graphic.h"

namespace fl {

FL_REGISTER(Toggle)

Graphic* Toggle::CheckGraphic() const { return m_Graphic.Get(); }

void Toggle::SetCheckGraphic(Graphic* g) {
    m_Graphic = g;
    ShowState();
}

void Toggle::SetIsOn(bool on) {
    if (on == m_IsOn) return;
    m_IsOn = on;
    // The graphic is updated before the event is raised, so listeners find it already matching the
    // new value.
    ShowState();
    m_OnValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ShowState();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !m_Interactable) return;
    SetIsOn(!m_IsOn);
}

void Toggle::OnEnabled() { ShowState(); }

void Toggle::ShowState() {
    if (Graphic* g = m_Graphic.Get()) g->SetEnabled(m_IsOn);
}

}  // namespace fl
