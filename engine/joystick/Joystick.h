#pragma once
// An on-screen stick: a UI element (it needs a raycast-target graphic, e.g. an Image, on its object)
// that turns a press and drag inside its rectangle into a direction. The direction is the pointer's
// offset from the rectangle's centre over half the rectangle's size, per axis, and never longer than 1;
// it returns to zero on release. An optional handle element is moved to show the stick.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"

namespace fl {

class RectTransform;

class Joystick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
    FL_OBJECT(Joystick, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Handle", Handle);
        v("HandleRange", HandleRange);
    }

    // The shown knob, a child of the stick (optional).
    Ref<RectTransform> Handle;
    // How far the knob travels at full push, as a share of half the stick's size.
    float HandleRange = 1;

    Vector2 Direction() const { return m_Direction; }
    float Horizontal() const { return m_Direction.x; }
    float Vertical() const { return m_Direction.y; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisabled() override;

private:
    void Point(Vector2 screenPoint);
    void ShowHandle();

    Vector2 m_Direction;
    int m_PointerId = -2;  // the pointer that holds the stick; -2 for none
};

}  // namespace fl
