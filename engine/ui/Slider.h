#pragma once
// A horizontal value bar: Value between MinValue and MaxValue, shown by stretching FillRect's right
// anchor over its parent. The pointer can drag the value when Interactable.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

namespace fl {

class RectTransform;

enum class SliderDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider final : public Behaviour, public IPointerDownHandler, public IDragHandler {
    FL_OBJECT(Slider, Behaviour)
public:
    float Value() const { return m_Value; }
    // Clamped to MinValue..MaxValue (rounded when WholeNumbers); raises OnValueChanged on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float MinValue() const { return m_MinValue; }
    void SetMinValue(float v);
    float MaxValue() const { return m_MaxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool on);
    // Value as a fraction 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection d);
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }

    RectTransform* FillRect() const;
    void SetFillRect(RectTransform* r);
    RectTransform* HandleRect() const;
    void SetHandleRect(RectTransform* r);

    Event<float>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEnabled() override;
    void OnAfterLoad() override;

    template <class V>
    void Fields(V& v) {
        v("m_FillRect", m_FillRect);
        v("m_HandleRect", m_HandleRect);
        v("m_Direction", m_Direction);
        v("m_MinValue", m_MinValue);
        v("m_MaxValue", m_MaxValue);
        v("m_WholeNumbers", m_WholeNumbers);
        v("m_Value", m_Value);
        v("m_Interactable", m_Interactable);
    }

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screenPoint);

    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    float m_MinValue = 0;
    float m_MaxValue = 1;
    bool m_WholeNumbers = false;
    float m_Value = 0;
    bool m_Interactable = true;
    Event<float> m_OnValueChanged;
};

}  // namespace fl
