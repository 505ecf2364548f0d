#include "game/core/Level.h"

#include "engine/core/Register.h"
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

void Level::Tick() { RaycastLineDrawer::RouteTouches(*this); }

void Level::SetPlanesData() {
    for (auto& plane : Planes)
        if (plane) plane->SetPlanesColorsData();
}
