#pragma once
// A touch target that reports press, release and click to its listeners and shrinks (or grows) by
// scaleRatio while it is held.
#include <functional>

#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/UIButtonEvent.h"

class UIButton : public fl::Behaviour,
                 public fl::IPointerDownHandler,
                 public fl::IPointerUpHandler,
                 public fl::IPointerClickHandler {
    FL_OBJECT(UIButton, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("OnMouseClick", OnMouseClick);
        v("OnMouseDown", OnMouseDown);
        v("OnMouseUp", OnMouseUp);
        v("interactable", interactable);
        v("useButtonEffects", useButtonEffects);
        v("scaleFx", scaleFx);
        v("scaleRatio", scaleRatio);
        v("m_v3InitScaleButton", m_v3InitScaleButton);
    }

    void Wake() override;
    void OnEnabled() override;
    void OnDisabled() override;

    void OnPointerDown(fl::PointerEventData& eventData) final;
    void OnPointerUp(fl::PointerEventData& eventData) final;
    void OnPointerClick(fl::PointerEventData& eventData) override;

    // Called for every click that a button answers (the click sound); installed by the feedback service.
    static std::function<void()>& ClickFeedback() {
        static std::function<void()> call;
        return call;
    }

    // The resting local scale, taken when the component woke.
    const fl::Vector3& RestingScale() const { return m_v3InitScaleButton; }
    // Whether a press that this button answered is still held.
    bool IsHeld() const { return m_HeldPresses > 0; }

    UIButtonEvent OnMouseClick;
    UIButtonEvent OnMouseDown;
    UIButtonEvent OnMouseUp;
    bool interactable = true;
    bool useButtonEffects = false;  // kept for the editor; nothing reads it
    bool scaleFx = false;
    float scaleRatio = 1;  // 1 until the panel sets it: no change rather than a vanishing button

private:
    fl::Vector3 m_v3InitScaleButton{0, 0, 0};
    bool PressedScaleIsSound();

    int m_HeldPresses = 0;  // several fingers may hold the button at once
    bool m_ReportedRatio = false;
};
