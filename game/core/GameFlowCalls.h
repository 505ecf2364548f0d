#pragma once
// The game manager's direct calls into the camera manager and the analytics facade. Those modules
// are built on top of the core, so each installs its side here when its code is linked in; until a
// side is installed its calls do nothing. The game manager makes the calls at fixed points of the
// level cycle, which the steps below name. A module installs its side from a static initialiser in
// its own .cpp, for example:
//
//     static const bool s_Installed = [] {
//         GameFlowCalls::Analytics() = [](LevelCycleStep step) { ... };
//         return true;
//     }();
#include <functional>

enum class LevelCycleStep {
    FirstLoad,  // LevelLoaded() of a first load, right after the state became Idle
    Start,      // StartLevel()
    Complete,   // LevelCompleted()
    Fail,       // LevelFailed()
};

class GameFlowCalls {
public:
    // Sets CameraManager.Instance.CameraState for the step: Idle, Start, WinLevel, FailLevel. Called
    // right after the game state was written, before the step's event is raised.
    static std::function<void(LevelCycleStep)>& CameraState() {
        static std::function<void(LevelCycleStep)> call;
        return call;
    }
    // Reports the step to the analytics facade: OnLevelStart() for Start, OnLevelComplete(true) for
    // Complete, OnLevelComplete(false) for Fail. Called as the step's last action; never for FirstLoad.
    static std::function<void(LevelCycleStep)>& Analytics() {
        static std::function<void(LevelCycleStep)> call;
        return call;
    }
};
