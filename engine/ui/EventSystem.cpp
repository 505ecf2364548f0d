/*
 * Passes pointer queries and settings through to the one shared UiSystem. Each component registers
 * on waking and pushes its own threshold when enabled, so the one enabled last sets it for all.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace fl {

FL_REGISTER(EventSystem)

bool EventSystem::IsPointerOverUi(int pointerId) { return UiSystem::Get().IsPointerOverUi(pointerId); }

SceneObject* EventSystem::RaycastTop(Vector2 screenPoint) {
    Graphic* g = UiSystem::Get().RaycastTop(screenPoint);
    return g ? g->GetSceneObject() : nullptr;
}

float EventSystem::DragThreshold() { return UiSystem::Get().DragThreshold(); }

void EventSystem::SetDragThreshold(float pixels) {
    // Negative, infinite and NaN values are ignored and the current threshold stays.
    if (std::isfinite(pixels) && pixels >= 0) UiSystem::Get().SetDragThreshold(pixels);
}

// Can still be false after SetEventsEnabled(true), when the scene disallows events.
bool EventSystem::EventsEnabled() { return UiSystem::Get().EventsEnabled() && UiSystem::Get().SceneAllowsEvents(); }
void EventSystem::SetEventsEnabled(bool on) { UiSystem::Get().SetEventsEnabled(on); }

void EventSystem::Wake() { UiSystem::Get().RegisterEventSystem(this); }

void EventSystem::OnEnabled() { SetDragThreshold(m_DragThreshold); }

}  // namespace fl
