#pragma once
// A clickable UI element: runs OnClick when a click lands on it while it is interactable. OnClick holds
// calls wired by method name in scene files and listeners added in code.
#include "engine/core/CallbackList.h"
#include "engine/ui/EventSystem.h"

namespace fl {

class Button : public Behaviour, public IPointerClickHandler {
    FL_OBJECT(Button, Behaviour)
public:
    CallbackList& OnClick() { return m_OnClick; }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }

    void OnPointerClick(PointerEventData& eventData) override;
    // Runs OnClick as a click would (when active and interactable).
    void Press();

    void Wake() override;

    template <class V>
    void Fields(V& v) {
        v("m_Interactable", m_Interactable);
        v("m_OnClick", m_OnClick);
    }

private:
    bool m_Interactable = true;
    CallbackList m_OnClick;
};

}  // namespace fl
