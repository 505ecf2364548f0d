/*
 * Checks how CanvasHelper fits the "SafeArea" child of a canvas to the screen's safe area, and
 * when it sets its landscape flag and raises its static events. The fixture puts the class state,
 * the emulated screen and the platform flag back to a known start around each test, then counts
 * the events. A typical test sets up the screen, builds a canvas, steps the engine so the helper
 * can compare the screen with what it last saw, and reads the anchors, the flag or the counters.
 * Expected anchors are the edges of the safe area divided by the screen size.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/library/util/SafeAreaCanvasHelper.h"
#include "support/EngineTest.h"

namespace {

using fl::Rect;
using fl::Screen;
using fl::ScreenOrientation;
using fl::Vector2;
using OrvaneLibrary::Helpers::CanvasHelper;

// Tests run as on a mobile device unless they switch the platform off themselves. The events are
// static and their listeners capture this fixture, so a listener that outlived its test would
// write to a dead object.
class SafeAreaTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CanvasHelper::ResetClassState();
        Screen::ResetToDefaults();
        fl::Application::SetMobilePlatform(true);
        CanvasHelper::onOrientationChange.Add([this] { ++orientationEvents; });
        CanvasHelper::onResolutionChange.Add([this] { ++resolutionEvents; });
    }
    void TearDown() override {
        CanvasHelper::ResetClassState();
        Screen::ResetToDefaults();
        fl::Application::SetMobilePlatform(false);
        EngineTest::TearDown();
    }
    // A canvas root with a helper and, optionally, its "SafeArea" child.
    CanvasHelper* Canvas(const char* name = "Canvas", bool withSafeArea = true) {
        fl::SceneObject* root = Make(name);
        // The root stays inactive while it is put together, so the helper wakes only at the last
        // SetActive, when its child is already in place. The child is looked up at that point:
        // callers use SafeAreaTransform() before any Step.
        root->SetActive(false);
        root->AddComponent<fl::RectTransform>();
        root->AddComponent<fl::Canvas>();
        if (withSafeArea) {
            fl::SceneObject* area = Make("SafeArea");
            area->AddComponent<fl::RectTransform>();
            area->GetTransform()->SetParent(root->GetTransform(), false);
        }
        auto* helper = root->AddComponent<CanvasHelper>();
        root->SetActive(true);
        return helper;
    }
    // Puts both anchors at 0.5, a value that no safe area in these tests gives. A later check can
    // then tell a child that was fitted again from one that was left untouched.
    static void Sentinel(CanvasHelper* h) {
        h->SafeAreaTransform()->SetAnchorMin({0.5f, 0.5f});
        h->SafeAreaTransform()->SetAnchorMax({0.5f, 0.5f});
    }
    static void ExpectAnchors(CanvasHelper* h, Vector2 min, Vector2 max) {
        // The tolerance is there because quotients such as 2300 / 2400 have no exact float value.
        EXPECT_NEAR(h->SafeAreaTransform()->AnchorMin().x, min.x, 1e-6f);
        EXPECT_NEAR(h->SafeAreaTransform()->AnchorMin().y, min.y, 1e-6f);
        EXPECT_NEAR(h->SafeAreaTransform()->AnchorMax().x, max.x, 1e-6f);
        EXPECT_NEAR(h->SafeAreaTransform()->AnchorMax().y, max.y, 1e-6f);
    }
    int orientationEvents = 0;
    int resolutionEvents = 0;
};

TEST_F(SafeAreaTest, FitsTheChildToTheSafeAreaBeforeTheFirstFrame) {
    struct Case {
        const char* what;
        Rect safe;
        Vector2 min, max;
    };
    // In the second row the safe area starts at y = 60 and is 2240 high, so its top edge is 60 +
    // 2240 = 2300. The anchors run from 60 / 2400 = 0.025 to 2300 / 2400, about 0.958.
    const Case cases[] = {
        {"notch at the top", {0, 0, 1080, 2300}, {0, 0}, {1, 2300.0f / 2400}},
        {"notch and home bar", {0, 60, 1080, 2240}, {0, 60.0f / 2400}, {1, 2300.0f / 2400}},
        {"whole screen", {0, 0, 1080, 2400}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each row has to clear the engine and the class
        // state itself, or the canvas of the row before would still be there.
        fl::Engine::Get().Reset();
        CanvasHelper::ResetClassState();
        Screen::SetSize(1080, 2400);
        Screen::SetSafeArea(c.safe);
        CanvasHelper* h = Canvas();
        // Overwrites whatever waking may have set, so the expected anchors have to come from the
        // first Step.
        Sentinel(h);
        Step();
        ExpectAnchors(h, c.min, c.max);
    }
}

TEST_F(SafeAreaTest, CanvasWithoutSafeAreaChildIsLeftAlone) {
    CanvasHelper* h = Canvas("Plain", false);
    Step();
    EXPECT_EQ(h->SafeAreaTransform(), nullptr);
    // Without a child the two sizes only have to agree; the value itself is not checked here.
    EXPECT_EQ(CanvasHelper::GetSafeAreaSize(), CanvasHelper::GetCanvasSize());
}

// Built by hand because Canvas() would hang the child directly under the root. Here the chain is
// Canvas, Panel, SafeArea, and the search must not go down to the grandchild. No Step is needed,
// as activating the root does the lookup.
TEST_F(SafeAreaTest, OnlyADirectChildNamedSafeAreaCounts) {
    fl::SceneObject* root = Make("Canvas");
    root->SetActive(false);
    root->AddComponent<fl::Canvas>();
    fl::SceneObject* panel = Make("Panel");
    panel->GetTransform()->SetParent(root->GetTransform(), false);
    fl::SceneObject* deep = Make("SafeArea");
    deep->AddComponent<fl::RectTransform>();
    deep->GetTransform()->SetParent(panel->GetTransform(), false);
    auto* h = root->AddComponent<CanvasHelper>();
    root->SetActive(true);
    EXPECT_EQ(h->SafeAreaTransform(), nullptr);
}

TEST_F(SafeAreaTest, LandscapeFlagDescribesTheScreenFromTheStart) {
    struct Case {
        const char* what;
        bool mobile;
        int w, h;
        ScreenOrientation orientation;
        bool landscape;
    };
    // The desktop rows keep the orientation at Portrait, yet 1280x720 must count as landscape: off
    // mobile the flag follows the window size, not the reported orientation.
    const Case cases[] = {
        {"phone held sideways", true, 2400, 1080, ScreenOrientation::LandscapeLeft, true},
        {"phone upright", true, 1080, 2400, ScreenOrientation::Portrait, false},
        {"wide window", false, 1280, 720, ScreenOrientation::Portrait, true},
        {"tall window", false, 720, 1280, ScreenOrientation::Portrait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fl::Engine::Get().Reset();
        CanvasHelper::ResetClassState();
        CanvasHelper::onOrientationChange.Add([this] { ++orientationEvents; });
        orientationEvents = resolutionEvents = 0;
        fl::Application::SetMobilePlatform(c.mobile);
        Screen::SetSize(c.w, c.h);
        Screen::SetOrientation(c.orientation);
        Canvas();
        Step(2);
        EXPECT_EQ(CanvasHelper::isLandscape(), c.landscape);
        EXPECT_EQ(orientationEvents + resolutionEvents, 0);  // the start is recorded, not announced
    }
}

TEST_F(SafeAreaTest, OrientationChangesSetTheFlagAndRaiseTheEvent) {
    Screen::SetSize(2400, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Canvas();
    Step();
    // Orientation and size change before the same Step, as in a real turn of the device, and
    // together they must raise a single orientation event.
    Screen::SetOrientation(ScreenOrientation::Portrait);
    Screen::SetSize(1080, 2400);
    Step();
    EXPECT_EQ(orientationEvents, 1);
    EXPECT_FALSE(CanvasHelper::isLandscape());
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    Screen::SetSize(2400, 1080);
    Step();
    EXPECT_EQ(orientationEvents, 2);
    EXPECT_TRUE(CanvasHelper::isLandscape());
    // Further frames on an unchanged screen must not repeat the event.
    Step(3);
    EXPECT_EQ(orientationEvents, 2);
}

TEST_F(SafeAreaTest, TurningToTheOtherLandscapeSideRefitsTheMovedNotch) {
    Screen::SetSize(2400, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    // The safe area spans x from 100 to 2300, which gives anchors of about 0.042 and 0.958.
    Screen::SetSafeArea({100, 0, 2200, 1080});
    CanvasHelper* h = Canvas();
    Step();
    ExpectAnchors(h, {100.0f / 2400, 0}, {2300.0f / 2400, 1});

    // Same size, other side: the event is raised and the child follows the notch.
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    // The width stays 2200 and only the left edge moves to 0, so the right anchor drops from 2300
    // / 2400 to 2200 / 2400, about 0.917.
    Screen::SetSafeArea({0, 0, 2200, 1080});
    Step();
    EXPECT_EQ(orientationEvents, 1);
    EXPECT_TRUE(CanvasHelper::isLandscape());
    ExpectAnchors(h, {0, 0}, {2200.0f / 2400, 1});
    EXPECT_EQ(resolutionEvents, 0);
}

TEST_F(SafeAreaTest, OneSafeAreaChangeRefitsEveryCanvasInWakingOrder) {
    Screen::SetSize(1080, 2400);
    CanvasHelper* first = Canvas("First");
    CanvasHelper* second = Canvas("Second");
    Step();
    // Set after the first Step, when the initial fit is done, so only the safe area change below
    // can move the anchors again.
    Sentinel(first);
    Sentinel(second);
    Screen::SetSafeArea({0, 0, 1080, 2300});
    Step();
    ExpectAnchors(first, {0, 0}, {1, 2300.0f / 2400});
    ExpectAnchors(second, {0, 0}, {1, 2300.0f / 2400});
    EXPECT_EQ(orientationEvents + resolutionEvents, 0);  // no event for a safe-area change

    // An unchanged screen refits nothing.
    Sentinel(first);
    // The anchors stay at 0.5 through both frames because a refit is triggered by a change, not
    // made on each frame.
    Step(2);
    ExpectAnchors(first, {0.5f, 0.5f}, {0.5f, 0.5f});
}

TEST_F(SafeAreaTest, WatchingPassesOnWhenTheFirstHelperGoesAway) {
    Screen::SetSize(1080, 2400);
    CanvasHelper* first = Canvas("First");
    CanvasHelper* second = Canvas("Second");
    Step();
    struct Case {
        const char* what;
        void (*remove)(CanvasHelper*);
    };
    // A hidden first canvas must not stop the watching; nor a destroyed one.
    const Case cases[] = {
        {"deactivated", [](CanvasHelper* h) { h->GetSceneObject()->SetActive(false); }},
        {"destroyed", [](CanvasHelper* h) { fl::DestroyImmediate(h->GetSceneObject()); }},
    };
    float top = 2300;
    // Both rows act on the same two canvases: the first one is hidden in round one and destroyed,
    // still hidden, in round two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.remove(first);
        Sentinel(second);
        Screen::SetSafeArea({0, 0, 1080, top});
        Step();
        ExpectAnchors(second, {0, 0}, {1, top / 2400});
        // Each round needs a new safe area. With 2300 again nothing would have changed, and the
        // second canvas would keep its 0.5 anchors.
        top -= 100;
    }
    // The size is still answered after the first helper is gone, now with only the second one
    // left.
    EXPECT_EQ(CanvasHelper::GetCanvasSize(), (Vector2{1080, 2400}));
}

TEST_F(SafeAreaTest, DesktopResizeRaisesOneEventPerChangeAndSetsLandscapeFromTheSize) {
    fl::Application::SetMobilePlatform(false);
    Screen::SetSize(1280, 720);
    CanvasHelper* h = Canvas();
    Step();

    struct Case {
        int w, h;
        int events;
        bool landscape;
    };
    // The event counts are running totals: repeating 1600x900 leaves the count at 1. The square
    // 900x900 window is not landscape, so the width must be strictly greater than the height.
    const Case cases[] = {{1280, 720, 0, true}, {1600, 900, 1, true}, {1600, 900, 1, true},
                          {600, 900, 2, false},  {900, 900, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::SetSize(c.w, c.h);
        Step();
        EXPECT_EQ(resolutionEvents, c.events);
        EXPECT_EQ(CanvasHelper::isLandscape(), c.landscape);
    }
    // The flag flipped at 600x900, but on desktop that is reported as a resolution change only.
    EXPECT_EQ(orientationEvents, 0);
    ExpectAnchors(h, {0, 0}, {1, 1});  // a full-screen safe area stays full screen
}

TEST_F(SafeAreaTest, DesktopWindowWithEmulatedNotchKeepsItsFitWhenResized) {
    fl::Application::SetMobilePlatform(false);
    Screen::SetSize(1000, 2000);
    Screen::SetSafeArea({0, 0, 1000, 1900});
    CanvasHelper* h = Canvas();
    Step();
    // Size and safe area shrink together, and the fit must use the new height: 900 / 1000 = 0.9.
    // Dividing by the old height of 2000 would give 0.45.
    Screen::SetSize(500, 1000);
    Screen::SetSafeArea({0, 0, 500, 900});
    Step();
    EXPECT_EQ(resolutionEvents, 1);
    ExpectAnchors(h, {0, 0}, {1, 0.9f});
}

TEST_F(SafeAreaTest, MobileIgnoresAResizeWithoutOrientationChange) {
    Screen::SetSize(1080, 2400);
    Canvas();
    Step();
    // The screen gets shorter but stays in portrait, so on mobile neither event may fire.
    Screen::SetSize(1080, 2000);
    Step();
    EXPECT_EQ(resolutionEvents, 0);
    EXPECT_EQ(orientationEvents, 0);
}

TEST_F(SafeAreaTest, SizesComeFromTheFirstHelperWithAChild) {
    Screen::SetSize(1080, 2400);
    CanvasHelper::ResetClassState();
    EXPECT_EQ(CanvasHelper::GetCanvasSize(), Vector2{});  // no helper at all
    // This canvas wakes first but has no child, so the sizes must come from the next one.
    Canvas("Plain", false);
    CanvasHelper* withArea = Canvas("WithArea");
    withArea->SafeAreaTransform()->SetSizeDelta({-40, -100});
    EXPECT_EQ(CanvasHelper::GetCanvasSize(), (Vector2{1080, 2400}));
    // The size delta comes back exactly as set, negative values included; it is not added to the
    // canvas size, which would give 1040x2300.
    EXPECT_EQ(CanvasHelper::GetSafeAreaSize(), (Vector2{-40, -100}));
}

}  // namespace
