/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle rectangle.
 * Changes made by code, by a new range or by the pointer meet in Set, which limits the value,
 * updates the anchors and then raises the change event. The pointer path first turns a screen
 * point into a fraction of the track. Loading corrects the value directly, and enabling brings the
 * anchors into line with it.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"

namespace fl {

FL_REGISTER(Slider)

RectTransform* Slider::FillRect() const { return m_FillRect.Get(); }
RectTransform* Slider::HandleRect() const { return m_HandleRect.Get(); }

void Slider::SetFillRect(RectTransform* r) {
    m_FillRect = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    m_HandleRect = r;
    UpdateVisuals();
}

// Sorts the limits first, so a minimum above the maximum still gives a valid range. Rounding takes
// halves away from zero: 2.5 becomes 3.
float Slider::Clamp(float v) const {
    float lo = std::min(m_MinValue, m_MaxValue);
    float hi = std::max(m_MinValue, m_MaxValue);
    v = Mathf::Clamp(v, lo, hi);
    return m_WholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) {
        Log::Error("Slider: value must be a finite number", this);
        return;
    }
    const float clamped = Clamp(v);
    const bool changed = clamped != m_Value;
    m_Value = clamped;
    // Runs even for an unchanged value, because a new minimum or maximum shifts the fraction
    // shown. The event comes last, so listeners find the value and the anchors up to date.
    UpdateVisuals();
    if (changed && notify) m_OnValueChanged.Invoke(m_Value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    m_MinValue = v;
    // Limits the current value to the new range: 0.2 with a new minimum of 0.5 becomes 0.5 and
    // raises the event.
    Set(m_Value, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    m_MaxValue = v;
    Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool on) {
    m_WholeNumbers = on;
    Set(m_Value, true);
}

void Slider::SetDirection(SliderDirection d) {
    m_Direction = d;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range has no fraction to compute and is shown as 0.
    if (m_MaxValue == m_MinValue) return 0;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(Mathf::Lerp(m_MinValue, m_MaxValue, t));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const int axis = (m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft) ? 0 : 1;
    const bool reversed = m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = m_FillRect.Get()) {
        Vector2 aMin{0, 0};
        Vector2 aMax{1, 1};
        // At t = 0.3 the fill spans 0 to 0.3 of its parent, or 0.7 to 1 when reversed; across the
        // axis it covers the full 0 to 1.
        if (reversed) aMin[axis] = 1 - t;
        else aMax[axis] = t;
        fill->SetAnchorMin(aMin);
        fill->SetAnchorMax(aMax);
    }
    if (RectTransform* handle = m_HandleRect.Get()) {
        Vector2 aMin{0, 0};
        Vector2 aMax{1, 1};
        // Both anchors meet at the value, so along this axis the handle's length comes from its
        // size delta alone.
        aMin[axis] = aMax[axis] = reversed ? 1 - t : t;
        handle->SetAnchorMin(aMin);
        handle->SetAnchorMax(aMax);
    }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    // The track is the parent of the fill (or of the handle), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* f = m_FillRect.Get()) track = f->ParentRect();
    if (!track)
        if (RectTransform* h = m_HandleRect.Get()) track = h->ParentRect();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    // The conversion below reads the Transform, which must match the current anchors first.
    track->ApplyLayout();
    const Vector3 local = track->GetTransform()->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    const Rect r = track->GetRect();
    const int axis = (m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft) ? 0 : 1;
    const float lo = axis == 0 ? r.XMin() : r.YMin();
    const float size = axis == 0 ? r.width : r.height;
    // Written this way round, the test also turns away a NaN size, which would spoil the division.
    if (!(size > 0)) return;
    // On a track 200 wide with lo = -100, a local x of 50 gives 150 / 200 = 0.75, or 0.25 after
    // the reversal below. Points past the ends stop at 0 or 1.
    float t = Mathf::Clamp01(((axis == 0 ? local.x : local.y) - lo) / size);
    if (m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !m_Interactable) return;
    SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !m_Interactable) return;
    SetFromPointer(e.position);
}

void Slider::OnEnabled() { UpdateVisuals(); }

// Sets the field without raising the event; a stored value that is not finite falls back to the
// minimum.
void Slider::OnAfterLoad() { m_Value = std::isfinite(m_Value) ? Clamp(m_Value) : m_MinValue; }

}  // namespace fl
