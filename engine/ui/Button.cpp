/*
 * A pointer click and a direct Press call take the same path, so both reach the listeners only
 * while the button is active, enabled and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"

namespace fl {

FL_REGISTER(Button)

void Button::Wake() {
    if (!GetComponent<RectTransform>()) GetSceneObject()->AddComponent<RectTransform>();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !m_Interactable) return;
    m_OnClick.Invoke();
}

}  // namespace fl
