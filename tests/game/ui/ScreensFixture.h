#pragma once
// A game world for the screen tests: scratch preferences, a game manager with one level, a UI screen
// of known size (1000 x 800, the canvas centre at 500, 400) and helpers that build and click panels.
#include <string>

#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"

namespace screens::test {

class ScreensTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        fl::Screen::SetSize(1000, 800);
    }
    void TearDown() override {
        GameCoreTest::TearDown();
        fl::InputFeed::Clear();
        fl::Screen::ResetToDefaults();
    }

    // The game manager wakes with one level template and enters Idle.
    static GameManager* StartGame() {
        fl::Engine& engine = fl::Engine::Get();
        fl::SceneObject* level = engine.CreateObject("Level0", engine.TemplateScene());
        fl::SceneObject* o = Make("GameManager");
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Levels.emplace_back(level->AddComponent<Level>());
        o->SetActive(true);
        return gm;
    }

    static fl::Canvas* MakeCanvas(const std::string& name = "Canvas") {
        return Make(name)->AddComponent<fl::Canvas>();
    }
    // A rectangle placed by its centre relative to the parent's centre, with an image to take pointers.
    static fl::Image* MakeImage(fl::Transform* parent, const std::string& name, fl::Vector2 centre,
                                fl::Vector2 size = {100, 100}) {
        fl::SceneObject* o = Make(name);
        o->GetTransform()->SetParent(parent, false);
        auto* rt = o->AddComponent<fl::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        return o->AddComponent<fl::Image>();
    }
    // Screen point of a canvas position.
    static fl::Vector2 At(fl::Vector2 canvasPos) { return canvasPos + fl::Vector2{500, 400}; }

    static void Press(fl::Vector2 p) {
        fl::InputFeed::PointerDown(p);
        Step();
    }
    static void Release(fl::Vector2 p) {
        fl::InputFeed::PointerMove(p);
        fl::InputFeed::PointerUp(p);
        Step();
    }
    static void Click(fl::Vector2 p) {
        Press(p);
        Release(p);
    }
};

}  // namespace screens::test
