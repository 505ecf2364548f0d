#pragma once
// Runs its object in a loop over the waypoints of the route on the scene object named "Path".
#include "engine/core/Component.h"
#include "game/template/EditorPathScript.h"

class MoveOnPathScript : public fl::Behaviour {
    FL_OBJECT(MoveOnPathScript, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("PathToFollow", PathToFollow);
        v("CurrentWayPointID", CurrentWayPointID);
        v("speed", speed);
        v("rotationSpeed", rotationSpeed);
        v("isStart", isStart);
    }
    template <class M>
    static void Methods(M& m) {
        m("StartGame", &MoveOnPathScript::StartGame);
    }

    fl::Ref<EditorPathScript> PathToFollow;
    int CurrentWayPointID = 0;
    float speed = 0;
    float rotationSpeed = 5;
    bool isStart = false;

    void Begin() override;
    void Tick() override;
    void StartGame() {}

private:
    // The waypoint being approached, or none (said once) when the route cannot be walked.
    fl::Transform* Waypoint();

    float reachDistance = 1.0f;
    fl::Ref<fl::SceneObject> Path;
    bool m_Warned = false;
};
