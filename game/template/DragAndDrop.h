#pragma once
// Lets the player drag a UI element: pressed, it keeps the point where it was grabbed under the
// pointer until released.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"

class DragAndDrop : public fl::Behaviour, public fl::IPointerDownHandler, public fl::IPointerUpHandler {
    FL_OBJECT(DragAndDrop, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("dragTarget", dragTarget);
    }

    std::function<void()> OnDragDown;
    std::function<void()> OnDragUp;
    fl::Ref<fl::Transform> dragTarget;

    void OnPointerDown(fl::PointerEventData& _eventData) override;
    void OnPointerUp(fl::PointerEventData& _eventData) override;
    // Starts a drag from code, holding the element at `_offset` (x, y) from the pointer.
    void OnForcePointerDown(const fl::Vector3& _offset);
    void OnForcePointerUp();
    void Tick() override;

    bool IsDragging() const { return m_bIsDraging; }
    fl::Vector2 Offset() const { return m_v2Offset; }

private:
    void Press();
    void Release();

    bool m_bIsDraging = false;
    fl::Vector2 m_v2Offset;
};
