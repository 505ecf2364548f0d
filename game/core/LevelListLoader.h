#pragma once
// Fills the game manager's level list from the level setter asset before the game manager wakes,
// so the play order lives in one place (assets/levels/LevelSetter.asset.json) and a new level
// file needs no edit of the scene.
#include "engine/core/Component.h"

class GameManager;
class LevelSetter;

class LevelListLoader : public fl::Behaviour {
    FL_OBJECT(LevelListLoader, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_GameManager", m_GameManager);
        v("m_LevelSetter", m_LevelSetter);
    }

    // Earlier than the game manager (-50), which creates the first level when it wakes.
    int ExecutionOrder() const override { return -60; }
    void Wake() override;

    fl::Ref<GameManager> m_GameManager;
    // The asset to read; none means the one the resource lookup finds.
    fl::Ref<LevelSetter> m_LevelSetter;
};
