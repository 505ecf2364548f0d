#pragma once
// A small UI world for tests: a screen of known size and helpers to build canvases and images.
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace fl::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(1000, 800);
    }
    void TearDown() override {
        EngineTest::TearDown();
        InputFeed::Clear();
        Screen::ResetToDefaults();
    }

    static Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        SceneObject* o = Make(name);
        auto* c = o->AddComponent<Canvas>();
        c->SetSortingOrder(sortOrder);
        return c;
    }
    // A child rectangle with fixed size placed by its centre, relative to the parent's centre.
    static RectTransform* MakeRect(Transform* parent, const std::string& name, Vector2 centre, Vector2 size) {
        SceneObject* o = Make(name);
        o->GetTransform()->SetParent(parent, false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        return rt;
    }
    static Image* MakeImage(Transform* parent, const std::string& name, Vector2 centre, Vector2 size = {100, 100}) {
        RectTransform* rt = MakeRect(parent, name, centre, size);
        return rt->GetSceneObject()->AddComponent<Image>();
    }
};

}  // namespace fl::test
