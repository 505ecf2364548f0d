#pragma once
// An on/off UI switch: a click flips IsOn, shows or hides its check graphic and raises OnValueChanged.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

namespace fl {

class Graphic;

class Toggle final : public Behaviour, public IPointerClickHandler {
    FL_OBJECT(Toggle, Behaviour)
public:
    bool IsOn() const { return m_IsOn; }
    // Raises OnValueChanged when the value changes.
    void SetIsOn(bool on);
    // Sets the value without raising the event.
    void SetIsOnWithoutNotify(bool on);
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    // Shown (enabled) while on.
    Graphic* CheckGraphic() const;
    void SetCheckGraphic(Graphic* g);
    Event<bool>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnabled() override;

    template <class V>
    void Fields(V& v) {
        v("m_IsOn", m_IsOn);
        v("m_Interactable", m_Interactable);
        v("m_Graphic", m_Graphic);
    }

private:
    void ShowState();

    bool m_IsOn = true;
    bool m_Interactable = true;
    Ref<Graphic> m_Graphic;
    Event<bool> m_OnValueChanged;
};

}  // namespace fl
