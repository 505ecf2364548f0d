#include "game/ui/UIButton.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

FL_REGISTER(UIButton)

// The resting scale is taken whatever scaleFx says, so turning the effect on later cannot shrink the
// button to nothing.
void UIButton::Wake() { m_v3InitScaleButton = GetTransform()->LocalScale(); }

void UIButton::OnEnabled() {
    m_HeldPresses = 0;
    if (scaleFx) GetTransform()->SetLocalScale(m_v3InitScaleButton);
}

void UIButton::OnDisabled() { m_HeldPresses = 0; }

void UIButton::OnPointerDown(fl::PointerEventData&) {
    if (!interactable) return;
    ++m_HeldPresses;
    OnMouseDown.Invoke(this);
    if (scaleFx && PressedScaleIsSound()) GetTransform()->SetLocalScale(m_v3InitScaleButton * scaleRatio);
}

// A ratio that is no positive number would make the button vanish or poison its transform.
bool UIButton::PressedScaleIsSound() {
    if (std::isfinite(scaleRatio) && scaleRatio > 0) return true;
    if (!m_ReportedRatio)
        fl::Log::Error("UIButton '" + GetSceneObject()->Name() + "': scaleRatio " + std::to_string(scaleRatio) +
                           " is not a positive number; the button is not scaled",
                       this);
    m_ReportedRatio = true;
    return false;
}

void UIButton::OnPointerUp(fl::PointerEventData&) {
    // A press this button answered always springs back, even if the button stopped being
    // interactable while it was held.
    const bool answered = m_HeldPresses > 0;
    if (answered) --m_HeldPresses;
    if (interactable) OnMouseUp.Invoke(this);
    if (!interactable && !answered) return;
    if (scaleFx && m_HeldPresses == 0) GetTransform()->SetLocalScale(m_v3InitScaleButton);
}

// The click follows the release, so a clicked button stays at the pressed scale until its next
// release or until it is enabled again (its panel shown again).
void UIButton::OnPointerClick(fl::PointerEventData&) {
    if (!interactable) return;
    if (auto& feedback = ClickFeedback()) feedback();
    OnMouseClick.Invoke(this);
    if (scaleFx && PressedScaleIsSound()) GetTransform()->SetLocalScale(m_v3InitScaleButton * scaleRatio);
}
