/*
 * Turns pointer events into a stick direction. A press claims the stick for one pointer id, drags
 * from that id update the direction through Point, and release or disabling frees the stick and
 * centres it. ShowHandle then places the optional knob from the stored direction, so it has to run
 * after the direction changes.
 */
#include "engine/joystick/Joystick.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"

namespace fl {

FL_REGISTER(Joystick)

void Joystick::OnPointerDown(PointerEventData& eventData) {
    // A second finger on the stick does not take it over.
    if (m_PointerId != -2) return;
    m_PointerId = eventData.pointerId;
    Point(eventData.position);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    // Drags by other fingers are ignored.
    if (eventData.pointerId == m_PointerId) Point(eventData.position);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (eventData.pointerId != m_PointerId) return;
    m_PointerId = -2;
    m_Direction = Vector2::Zero();
    ShowHandle();
}

// Without this, a stick disabled in mid-drag would keep its last direction and stay claimed by its
// pointer.
void Joystick::OnDisabled() {
    m_PointerId = -2;
    m_Direction = Vector2::Zero();
    ShowHandle();
}

void Joystick::Point(Vector2 screenPoint) {
    RectTransform* rt = RectTransform::Of(GetSceneObject());
    if (!rt || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return;
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // Corners 0 and 2 are used as opposite corners, so their midpoint is the centre.
    const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const float halfWidth = std::fabs(corners[2].x - corners[0].x) * 0.5f;
    const float halfHeight = std::fabs(corners[2].y - corners[0].y) * 0.5f;
    // A stick without size has no direction to give.
    if (!(halfWidth > 0) || !(halfHeight > 0)) {
        m_Direction = Vector2::Zero();
        return;
    }
    Vector2 d{(screenPoint.x - centre.x) / halfWidth, (screenPoint.y - centre.y) / halfHeight};
    // Limits the corners of the rectangle: an offset of (1, 1) becomes about (0.707, 0.707), while
    // (0.5, 0) stays as it is.
    if (d.SqrMagnitude() > 1) d = d.Normalized();
    m_Direction = d;
    ShowHandle();
}

void Joystick::ShowHandle() {
    RectTransform* handle = Handle.Get();
    RectTransform* rt = RectTransform::Of(GetSceneObject());
    if (!handle || !rt) return;
    const Vector2 half = rt->Size() * 0.5f;
    // With a width of 200, HandleRange 1 and a direction of 0.5, the knob sits 50 to the right.
    handle->SetAnchoredPosition({m_Direction.x * half.x * HandleRange, m_Direction.y * half.y * HandleRange});
}

}  // namespace fl
