/*
 * Pointer events and forced calls both go through Press and Release, which set the drag flag; Tick
 * moves the target only while that flag is set.
 */
#include "game/template/DragAndDrop.h"

#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

FL_REGISTER(DragAndDrop)

void DragAndDrop::OnPointerDown(fl::PointerEventData&) { Press(); }
void DragAndDrop::OnPointerUp(fl::PointerEventData&) { Release(); }

void DragAndDrop::OnForcePointerDown(const fl::Vector3& _offset) {
    Press();
    // Must follow Press, which stores an offset of its own. With (10, 0) and the pointer at x 300,
    // the target is held at x 290.
    m_v2Offset = {_offset.x, _offset.y};
}

void DragAndDrop::OnForcePointerUp() { Release(); }

void DragAndDrop::Press() {
    m_bIsDraging = true;
    const fl::Vector3 pointer = fl::Input::MousePosition();
    const fl::Vector3 at = dragTarget ? dragTarget->Position() : pointer;
    m_v2Offset = {pointer.x - at.x, pointer.y - at.y};
    if (OnDragDown) OnDragDown();
}

void DragAndDrop::Release() {
    m_bIsDraging = false;
    if (OnDragUp) OnDragUp();
}

void DragAndDrop::Tick() {
    if (!m_bIsDraging || !dragTarget) return;
    const fl::Vector3 pointer = fl::Input::MousePosition();
    dragTarget->SetPosition({pointer.x - m_v2Offset.x, pointer.y - m_v2Offset.y, 0});
}
