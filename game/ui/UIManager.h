#pragma once
// An empty manager shell, woken between the game manager and the camera manager.
#include "game/core/MonoSingleton.h"

class UIManager : public OrvaneLibrary::Core::MonoSingleton<UIManager> {
    FL_OBJECT(UIManager, OrvaneLibrary::Core::MonoSingleton<UIManager>)
public:
    int ExecutionOrder() const override { return -45; }

protected:
    void Init() override {}
};
