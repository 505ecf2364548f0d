/*
 * Begin picks the route and places the object on its current waypoint, even before isStart is set.
 * Tick then moves and turns it towards that waypoint and advances the index, but only while
 * isStart is set. Both get their target from Waypoint, which also brings an index off the route
 * back to 0.
 */
#include "game/template/MoveOnPathScript.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

FL_REGISTER(MoveOnPathScript)

void MoveOnPathScript::Begin() {
    Path = fl::Engine::Get().Find("Path");
    // A saved PathToFollow stays in use when no such object or component is found.
    if (Path)
        if (auto* route = Path->GetComponent<EditorPathScript>()) PathToFollow = route;
    if (fl::Transform* w = Waypoint()) GetTransform()->SetPosition(w->Position());
}

fl::Transform* MoveOnPathScript::Waypoint() {
    auto warn = [this](const std::string& what) {
        // One flag serves all the warnings, so only the first problem met is logged.
        if (!m_Warned) fl::Log::Warning("MoveOnPathScript '" + GetSceneObject()->Name() + "': " + what, this);
        m_Warned = true;
    };
    EditorPathScript* route = PathToFollow.Get();
    if (!route) {
        warn("no scene object \"Path\" with an EditorPathScript");
        return nullptr;
    }
    const int count = static_cast<int>(route->path_objs.size());
    if (count == 0) {
        warn("the route has no waypoints");
        return nullptr;
    }
    // With 3 waypoints, an index of 3 or -1 becomes 0 before it is used as a subscript.
    if (CurrentWayPointID < 0 || CurrentWayPointID >= count) {
        warn("waypoint " + std::to_string(CurrentWayPointID) + " is not on the route of " + std::to_string(count) +
             "; starting again from 0");
        CurrentWayPointID = 0;
    }
    fl::Transform* w = route->path_objs[static_cast<size_t>(CurrentWayPointID)].Get();
    if (!w) warn("waypoint " + std::to_string(CurrentWayPointID) + " no longer exists");
    return w;
}

void MoveOnPathScript::Tick() {
    if (!isStart) return;
    fl::Transform* waypoint = Waypoint();
    if (!waypoint) {
        // A destroyed waypoint is passed over so the rest of the route still runs.
        if (PathToFollow && !PathToFollow->path_objs.empty())
            CurrentWayPointID = (CurrentWayPointID + 1) % static_cast<int>(PathToFollow->path_objs.size());
        return;
    }
    fl::Transform* self = GetTransform();
    const float dt = fl::Time::DeltaTime();
    const fl::Vector3 w = waypoint->Position();
    const fl::Vector3 p = self->Position();
    self->SetPosition(fl::Vector3::MoveTowards(p, w, speed * dt));
    // Standing on the waypoint gives no direction to look in: keep the heading.
    const fl::Vector3 look = w - self->Position();
    if (look.SqrMagnitude() > 1e-12f)
        self->SetRotation(fl::Quaternion::Slerp(self->Rotation(), fl::Quaternion::LookRotation(look), dt * rotationSpeed));
    // Reached is judged by the distance before this frame's move.
    if (fl::Vector3::Distance(p, w) <= reachDistance) {
        // With 3 waypoints the index runs 0, 1, 2, 0, and the new target is approached from the
        // next frame on. PathToFollow needs no check here because Waypoint has just returned a
        // target from it.
        ++CurrentWayPointID;
        if (CurrentWayPointID >= static_cast<int>(PathToFollow->path_objs.size())) CurrentWayPointID = 0;
    }
}
