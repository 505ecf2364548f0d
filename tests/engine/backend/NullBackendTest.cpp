/*
 * Runs FrameLoop::Run on a NullBackend and judges the loop by a component that counts its ticks
 * and keeps the last frame time. The backend is opened before the loop runs, and the loop's return
 * value is the exit code: 0 for a normal end, 1 when the screenshot fails. The tests end the loop
 * in three ways: a frame count, a hook that returns false, or Application::Quit from inside a
 * tick. The remaining tests check how a notch or edge insets become a safe rectangle, and need no
 * loop.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/FrameLoop.h"
#include "engine/backend/SafeArea.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

class BackendFrameCounter : public Behaviour {
    FL_OBJECT(BackendFrameCounter, Behaviour)
public:
    int ticks = 0;
    int quitAfter = 0;  // asks the application to quit in this tick
    float lastDelta = 0;
    void Tick() override {
        ++ticks;
        // The unscaled time is the step the loop passed in, whatever the time scale is.
        lastDelta = Time::UnscaledDeltaTime();
        // With quitAfter left at 0 the component never quits. The count goes up first, so the tick
        // that asks to quit is included in it.
        if (quitAfter > 0 && ticks == quitAfter) Application::Quit();
    }
};
FL_REGISTER(BackendFrameCounter)

class NullBackendTest : public test::EngineTest {
protected:
    // Screen and the target frame rate outlive a test, so both are put back before the base class
    // cleans up.
    void TearDown() override {
        Screen::ResetToDefaults();
        Application::SetTargetFrameRate(-1);
        test::EngineTest::TearDown();
    }
};

TEST_F(NullBackendTest, RunsTheAskedFramesWithFixedFrameTimes) {
    auto* counter = Make()->AddComponent<BackendFrameCounter>();
    NullBackend backend;
    ASSERT_TRUE(backend.Open({}));
    FrameLoopOptions options;
    options.frames = 5;
    options.fixedFrameTime = true;
    // With fixed frame times the step comes from the target rate and not from the clock: 1 / 50 =
    // 0.02 seconds, the value expected below.
    Application::SetTargetFrameRate(50);
    EXPECT_EQ(FrameLoop::Run(backend, options), 0);
    EXPECT_EQ(counter->ticks, 5);
    EXPECT_FLOAT_EQ(counter->lastDelta, 0.02f);
}

TEST_F(NullBackendTest, TheHookBeforeEachStepSetsItsTimeAndCanEndTheLoop) {
    auto* counter = Make()->AddComponent<BackendFrameCounter>();
    NullBackend backend;
    ASSERT_TRUE(backend.Open({}));
    FrameLoopOptions options;
    options.unpaced = true;
    std::vector<int> seen;
    // The hook runs before the step, with frame numbers from 1 and the step time by reference. At
    // frame 4 it records the number and then returns false, so four frames are seen but only three
    // are ticked.
    options.beforeStep = [&](int frame, float& dt) {
        seen.push_back(frame);
        dt = 0.125f;
        return frame < 4;
    };
    EXPECT_EQ(FrameLoop::Run(backend, options), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(counter->ticks, 3) << "the frame the hook refused is not stepped";
    EXPECT_FLOAT_EQ(counter->lastDelta, 0.125f);
}

TEST_F(NullBackendTest, StopsWhenTheApplicationQuits) {
    auto* counter = Make()->AddComponent<BackendFrameCounter>();
    counter->quitAfter = 3;
    NullBackend backend;
    ASSERT_TRUE(backend.Open({}));
    FrameLoopOptions options;  // no frame limit: only the quit ends it
    options.fixedFrameTime = true;
    EXPECT_EQ(FrameLoop::Run(backend, options), 0);
    EXPECT_EQ(counter->ticks, 3);
}

TEST_F(NullBackendTest, AScreenshotFailsWithAnErrorAndExitCodeOne) {
    NullBackend backend;
    ASSERT_TRUE(backend.Open({}));
    FrameLoopOptions options;
    options.frames = 1;
    options.fixedFrameTime = true;
    options.screenshotPath = "/tmp/never.png";
    // The capture has to exist before the loop runs, or the error would be logged unseen.
    LogCapture log;
    EXPECT_EQ(FrameLoop::Run(backend, options), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "/tmp/never.png"), 1);
}

TEST_F(NullBackendTest, TheEmulatedNotchNarrowsTheSafeArea) {
    WindowOptions w;
    w.emulateNotch = true;
    NullBackend backend;
    ASSERT_TRUE(backend.Open(w));
    // Read after Open, which is what applies the emulated notch to Screen.
    const Rect safe = Screen::SafeArea();
    EXPECT_GT(safe.y, 0);                          // home bar at the bottom
    EXPECT_LT(safe.YMax(), float(Screen::Height()));  // notch at the top
    EXPECT_FLOAT_EQ(safe.width, float(Screen::Width()));

    const Rect landscape = SafeArea::WithNotch(1920, 1080, ScreenOrientation::LandscapeLeft);
    EXPECT_GT(landscape.x, 0);
    // The right inset equals the left one, though the notch is on one side only: with x = 100 the
    // width would be 1720.
    EXPECT_FLOAT_EQ(landscape.x + landscape.width, 1920 - landscape.x);
    const Rect upsideDown = SafeArea::WithNotch(1080, 1920, ScreenOrientation::PortraitUpsideDown);
    EXPECT_GT(upsideDown.y, safe.y);  // the notch is now at the bottom
}

// A browser page reports CSS insets from each edge; the rect has its origin at the bottom left.
TEST(SafeAreaTest, InsetsFromEachEdgeBecomeARectFromTheBottomLeft) {
    struct Case {
        const char* what;
        int width, height;
        float top, right, bottom, left;
        Rect want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The rect takes x from the left inset and y from the bottom one. For the landscape row the
    // width is 800 - 30 - 44 = 726 and the height 400 - 0 - 21 = 379. Insets that add up to more
    // than the side are scaled to fit: 150 + 50 on a side of 100 become 75 and 25, which leaves
    // height 0 at y = 25.
    const Case cases[] = {
        {"no insets", 400, 800, 0, 0, 0, 0, Rect(0, 0, 400, 800)},
        {"notch and home bar", 400, 800, 44, 0, 34, 0, Rect(0, 34, 400, 722)},
        {"landscape sides", 800, 400, 0, 44, 21, 30, Rect(30, 21, 726, 379)},
        {"negative and not numbers count as 0", 400, 800, -5, nan, inf, -1, Rect(0, 0, 400, 800)},
        {"opposite insets past the side meet in proportion", 100, 100, 150, 0, 50, 0, Rect(0, 25, 100, 0)},
        {"a negative screen is empty", -10, -10, 5, 5, 5, 5, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const Rect r = SafeArea::FromInsets(c.width, c.height, c.top, c.right, c.bottom, c.left);
        // A NaN compares equal to nothing, so one that slipped through into the rect would fail
        // here.
        EXPECT_FLOAT_EQ(r.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(r.width, c.want.width) << c.what;
        EXPECT_FLOAT_EQ(r.height, c.want.height) << c.what;
    }
}

}  // namespace
}  // namespace fl
