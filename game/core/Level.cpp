#include "game/core/Level.h"

#include <array>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/gameplay/RaycastLineDrawer.h"

FL_REGISTER(Level)

namespace {
// True when `test` holds for every live plane; stops at the first plane that fails it.
template <class F>
bool EveryPlane(const std::vector<fl::Ref<RaycastLineDrawer>>& planes, F&& test) {
    for (const auto& plane : planes)
        if (plane && !test(*plane)) return false;
    return true;
}

// The plane each pointer's press began on (the mouse is -1, fingers by id); it gets that pointer's
// release wherever the pointer is then. One slot per touch the input keeps, plus the mouse.
struct PlanePress {
    int pointer = 0;
    fl::Ref<RaycastLineDrawer> plane;
};
std::array<PlanePress, 17> s_Presses;

PlanePress* PressOf(int pointer) {
    for (PlanePress& p : s_Presses)
        if (p.plane && p.pointer == pointer) return &p;
    return nullptr;
}

// The release of the press that `pointer` began on a plane, if it began on one.
void ReleasePress(int pointer) {
    PlanePress* press = PressOf(pointer);
    if (!press) return;
    RaycastLineDrawer* plane = press->plane.Get();
    press->plane = nullptr;
    if (plane) plane->OnTouchEnd();
}

void PressAt(int pointer, const fl::Vector3& screenPoint) {
    // A press the input never ended (the pointer was taken away) is simply forgotten.
    if (PlanePress* old = PressOf(pointer)) old->plane = nullptr;
    fl::Camera* camera = fl::Camera::Main();
    if (!camera) return;
    fl::RaycastHit hit;
    if (!fl::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit) || !hit.collider) return;
    RaycastLineDrawer* plane = hit.collider->GetComponentInParent<RaycastLineDrawer>();
    if (!plane || !plane->IsActiveAndEnabled()) return;
    for (PlanePress& slot : s_Presses)
        if (!slot.plane) {
            slot.pointer = pointer;
            slot.plane = plane;
            break;
        }
    plane->OnTouchBegin();
}
}  // namespace

bool Level::AllLinesDrawn() const {
    return EveryPlane(Planes, [](const RaycastLineDrawer& p) { return p.IsLineDrawn; });
}

bool Level::AllPlaneAreOnFinishLine() const {
    return EveryPlane(Planes, [](const RaycastLineDrawer& p) { return p.IsOnFinishLine; });
}

bool Level::AllPlaneFinishFollowing() const {
    return EveryPlane(Planes, [](const RaycastLineDrawer& p) { return p.IsStopped; });
}

void Level::CheckWonLevel() {
    if (!AllPlaneFinishFollowing()) return;
    if (m_CheckedLevel) return;
    m_CheckedLevel = true;
    GameManager* game = GameManager::Instance();
    if (!game) return;
    if (AllPlaneAreOnFinishLine() || LevelNoFinishLine) game->LevelCompleted();
    else game->LevelFailed();
}

void Level::Tick() { RouteTouches(); }

void Level::RouteTouches() {
    GameManager* game = GameManager::Instance();
    // A level being replaced still runs until the end of the frame; only the current one routes.
    if (!game || game->CurrentLevel.Get() != this) return;
    // Every finger presses on its own, so a second finger can take the selection. Until a real mouse
    // appears the first finger also drives mouse button 0: then the touches alone are routed.
    constexpr int kMouse = -1;
    const bool mouse = fl::Input::MousePresent();
    if (mouse && fl::Input::GetMouseButtonDown(0)) PressAt(kMouse, fl::Input::MousePosition());
    const int touches = fl::Input::TouchCount();
    for (int i = 0; i < touches; ++i) {
        const fl::Touch t = fl::Input::GetTouch(i);
        if (t.phase == fl::TouchPhase::Began) PressAt(t.fingerId, fl::Vector3(t.position.x, t.position.y, 0));
    }
    if (mouse && fl::Input::GetMouseButtonUp(0)) ReleasePress(kMouse);
    for (int i = 0; i < touches; ++i) {
        const fl::Touch t = fl::Input::GetTouch(i);
        if (t.phase == fl::TouchPhase::Ended || t.phase == fl::TouchPhase::Canceled) ReleasePress(t.fingerId);
    }
}

void Level::SetPlanesData() {
    for (auto& plane : Planes)
        if (plane) plane->SetPlanesColorsData();
}
