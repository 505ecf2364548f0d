#pragma once
// Exercises the analytics facade from three buttons: start, win, fail. It keeps its own level
// number under the preference key "level", apart from the facade's "level_progress".
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class AnalyticsDemo : public fl::Behaviour {
    FL_OBJECT(AnalyticsDemo, fl::Behaviour)
public:
    static constexpr const char* kLevelKey = "level";

    template <class V>
    void Fields(V& v) {
        v("StartButton", StartButton);
        v("WinButton", WinButton);
        v("FailButton", FailButton);
        v("LevelText", LevelText);
        v("level", level);
    }
    template <class M>
    static void Methods(M& m) {
        m("StartGame", &AnalyticsDemo::StartGame);
        m("FinishGame", &AnalyticsDemo::FinishGame);
        m("RefreshLevel", &AnalyticsDemo::RefreshLevel);
    }

    // The buttons are wired in the scene; the code does not use them.
    fl::Ref<fl::SceneObject> StartButton;
    fl::Ref<fl::SceneObject> WinButton;
    fl::Ref<fl::SceneObject> FailButton;
    fl::Ref<fl::Text> LevelText;
    int32_t level = 0;

    void Begin() override;
    void StartGame();
    void FinishGame(bool win);
    // Shows "Level " and the number.
    void RefreshLevel();
};
