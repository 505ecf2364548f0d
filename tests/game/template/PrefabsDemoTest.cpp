/*
 * Checks that a demo component fills a progress bar and a progress circle frame by frame and moves
 * a row of dots with the arrow keys. SetUp assembles the three widgets from bare objects,
 * activates them and hands them to PrefabsDemo; the tests then only step frames, feed keys and
 * read the widgets back. Key state is shared between tests, so it is cleared on both sides of each
 * one.
 */
#include <gtest/gtest.h>

#include "engine/input/InputFeed.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/template/ControlsDemo.h"
#include "game/template/PrefabsDemo.h"
#include "support/EngineTest.h"

namespace {

using fl::SceneObject;

SceneObject* Part(SceneObject* parent, const char* name) {
    SceneObject* o = SceneObject::Create(name);
    o->AddComponent<fl::RectTransform>();
    o->GetTransform()->SetParent(parent->GetTransform(), false);
    return o;
}

// The three widgets with the parts they look for by name.
class PrefabsDemoTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A test may end with a key still down, as the last one here does with the right arrow.
        fl::InputFeed::Clear();
        SceneObject* barObject = Widget("Bar", true);
        bar = barObject->AddComponent<ProgressBar>();
        SceneObject* circleObject = Widget("Circle", false);
        circle = circleObject->AddComponent<ProgressCircle>();
        SceneObject* dotsObject = Make("Dots");
        // Inactive until its parts and numberDot are in place. All three widgets are switched on
        // together further down, once the lookups by name can succeed.
        dotsObject->SetActive(false);
        dotsObject->AddComponent<fl::RectTransform>();
        // Only one dot is built by hand; after a frame the arrow key test expects three, the value
        // of numberDot.
        SceneObject* dot = Part(dotsObject, "DotInstanciate");
        dot->AddComponent<fl::Image>();
        Part(dot, "Fill")->AddComponent<fl::Image>();
        dots = dotsObject->AddComponent<ProgressDots>();
        dots->numberDot = 3;
        for (SceneObject* o : {barObject, circleObject, dotsObject}) o->SetActive(true);
        demo = Make("Demo")->AddComponent<PrefabsDemo>();
        demo->progressBar = bar;
        demo->progressCircle = circle;
        demo->progressDots = dots;
    }
    void TearDown() override {
        fl::InputFeed::Clear();
        EngineTest::TearDown();
    }
    static SceneObject* Widget(const char* name, bool slider) {
        SceneObject* root = Make(name);
        root->SetActive(false);
        root->AddComponent<fl::RectTransform>();
        if (slider) root->AddComponent<fl::Slider>();
        SceneObject* area = Part(root, "Fill Area");
        Part(area, "FillBackground")->AddComponent<fl::Image>()->SetType(fl::ImageType::Filled);
        Part(root, "Units")->AddComponent<fl::Text>();
        return root;
    }
    ProgressBar* bar = nullptr;
    ProgressCircle* circle = nullptr;
    ProgressDots* dots = nullptr;
    PrefabsDemo* demo = nullptr;
};

TEST_F(PrefabsDemoTest, BarAndCircleFillByAThousandthAFrameAndStartAgainAtTheTop) {
    Step(10);
    // Ten frames of 0.001 each.
    EXPECT_NEAR(bar->fillValue(), 0.010f, 1e-5f);
    EXPECT_NEAR(circle->fillValue(), 0.010f, 1e-5f);
    int wrappedAt = -1;
    // The limit leaves 100 frames of slack past the expected wrap. Without a wrap, wrappedAt stays
    // -1 and the check after the loop fails.
    for (int frame = 11; frame <= 1100 && wrappedAt < 0; ++frame) {
        const float before = bar->fillValue();
        Step();
        if (bar->fillValue() < before) {
            wrappedAt = frame;
            EXPECT_EQ(bar->fillValue(), 0);
            EXPECT_EQ(circle->fillValue(), 0);
        }
    }
    // Adding 0.001 repeatedly in float gathers rounding error, so the top may be reached a frame
    // or so away from 1000.
    EXPECT_NEAR(wrappedAt, 1000, 2);
    Step();
    EXPECT_NEAR(bar->fillValue(), 0.001f, 1e-6f);
}

TEST_F(PrefabsDemoTest, ArrowKeysStepTheDots) {
    Step();
    ASSERT_EQ(dots->DotCount(), 3);
    struct Press {
        fl::KeyCode key;
        int dot;
    };
    const Press presses[] = {{fl::KeyCode::RightArrow, 1}, {fl::KeyCode::RightArrow, 2}, {fl::KeyCode::LeftArrow, 1}};
    for (const Press& p : presses) {
        fl::InputFeed::KeyDown(p.key);
        Step();
        EXPECT_EQ(dots->CurrentDot(), p.dot);
        Step(3);  // held: no more steps
        EXPECT_EQ(dots->CurrentDot(), p.dot);
        // The release gets a frame of its own; otherwise the second right arrow could not be told
        // from a key that is still held.
        fl::InputFeed::KeyUp(p.key);
        Step();
    }
}

TEST_F(PrefabsDemoTest, WithoutWidgetsTheDemosDoNothing) {
    demo->progressBar = nullptr;
    demo->progressCircle = nullptr;
    demo->progressDots = nullptr;
    Make("Controls")->AddComponent<ControlsDemo>();
    fl::InputFeed::KeyDown(fl::KeyCode::RightArrow);
    Step(5);
    // The widgets are still in the scene, only detached from the demo, so untouched values show
    // that it did not reach them another way.
    EXPECT_EQ(bar->fillValue(), 0);
    EXPECT_EQ(dots->CurrentDot(), 0);
}

}  // namespace
