#pragma once
// Pointer events for the UI. Every frame, after the fixed physics steps and before the behaviours'
// frame updates, the UI system reads the pointers (each touch, and the mouse once one is present) and sends press, release and click to the top graphic under the pointer
// that is a raycast target: canvases by sort order, then later drawn siblings over earlier ones.
// An event goes to the nearest object, from the hit one up through its parents, that has an active
// component taking it. The press keeps its object until release: the release goes to it wherever the
// pointer is, and a click follows the release only when the pointer is released over the object
// that took the press. Enter and exit follow the pointer; drags start once the pointer moved more
// than DragThreshold pixels from the press.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace fl {

class SceneObject;

struct PointerEventData {
    int pointerId = -1;  // -1: the mouse; else the touch's finger id
    int button = 0;      // mouse button (0 primary)
    Vector2 position;    // pixels
    Vector2 delta;       // since the previous frame
    Vector2 pressPosition;
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    // Objects involved (valid during the call only).
    SceneObject* pointerEnter = nullptr;      // the top object under the pointer
    SceneObject* pointerPress = nullptr;      // the object that took the press
    SceneObject* rawPointerPress = nullptr;   // the object hit at the press
    SceneObject* pointerDrag = nullptr;       // the object that takes the drag
    SceneObject* pointerCurrent = nullptr;    // the object hit now (any graphic, before bubbling)
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// The scene's event system. The component is optional: pointer events run when there is none, and
// while at least one is active and enabled. When every event system that has woken is disabled or
// inactive, pointer events stop (prefab templates, which never wake, do not count).
class EventSystem final : public Behaviour {
    FL_OBJECT(EventSystem, Behaviour)
public:
    // Whether a pointer (any, or the given id; -1 is the mouse) is over a raycast-target graphic.
    static bool IsPointerOverUi(int pointerId = -2);
    // The top object under a screen point that takes raycasts (before bubbling), or none.
    static SceneObject* RaycastTop(Vector2 screenPoint);
    // Pixels the pointer must move from the press before a drag begins.
    static float DragThreshold();
    static void SetDragThreshold(float pixels);
    // Pointer events on or off for the whole program (on by default; headless tools may turn them off).
    static bool EventsEnabled();
    static void SetEventsEnabled(bool on);

    void Wake() override;
    void OnEnabled() override;

    template <class V>
    void Fields(V& v) {
        v("m_DragThreshold", m_DragThreshold);
    }

private:
    float m_DragThreshold = 10;
};

}  // namespace fl
