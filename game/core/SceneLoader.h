#pragma once
// The start-up scene's loader: keeps its own object across scene loads and switches to the game
// scene (build index 1) before its first frame update.
#include "engine/core/Component.h"

class SceneLoader : public fl::Behaviour {
    FL_OBJECT(SceneLoader, fl::Behaviour)
public:
    static constexpr int kGameSceneIndex = 1;

    void Wake() override;
    void Begin() override;
};
