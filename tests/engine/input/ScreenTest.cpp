/*
 * Checks the display facts that Screen reports and how its setters treat bad values. Screen is
 * used through static calls, so its state is shared by the tests, and the fixture restores the
 * defaults before and after each one. Size and safe area are linked: the area covers the whole
 * screen until it is set, and from then on it is clipped to the current size.
 */
#include "engine/input/Screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/EngineTest.h"

namespace fl {
namespace {

class ScreenTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::ResetToDefaults();
    }
    void TearDown() override {
        // Screen needs its own reset, since resetting the engine leaves the size as it was.
        Screen::ResetToDefaults();
        EngineTest::TearDown();
    }
};

TEST_F(ScreenTest, DefaultsArePortraitPhoneWithTheWholeScreenSafe) {
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    EXPECT_GT(Screen::Dpi(), 0.0f);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1080, 1920));
}

TEST_F(ScreenTest, SafeAreaFollowsTheSizeUntilSetThenStaysOnScreen) {
    Screen::SetSize(1920, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);

    Screen::SetSafeArea(Rect(100, 0, 1720, 1080));
    EXPECT_EQ(Screen::SafeArea(), Rect(100, 0, 1720, 1080));
    // The x range -50..4950 is cut to 0..1920, while y 40..140 already fits and keeps its height
    // of 100.
    Screen::SetSafeArea(Rect(-50, 40, 5000, 100));  // clipped to the screen
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 40, 1920, 100));
    // Shrinking the screen clips the area again: it starts at y 40 on a screen 100 high, so 60
    // remain.
    Screen::SetSize(1000, 100);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 40, 1000, 60));

    Engine::Get().Reset();  // the device is not part of the world
    EXPECT_EQ(Screen::Width(), 1000);
}

TEST_F(ScreenTest, AbsurdValuesAreRefusedAndTheOldOnesKept) {
    LogCapture log;
    Screen::SetSize(0, 100);
    Screen::SetSize(100, -1);
    Screen::SetSize(200000, 100);
    Screen::SetSafeArea(Rect(std::nanf(""), 0, 10, 10));
    Screen::SetSafeArea(Rect(0, 0, -10, 10));
    Screen::SetDpi(std::nanf(""));
    Screen::SetDpi(0);
    // One error for each refused call: three sizes, two areas and two dpi values. The size checks
    // below also show that the valid half of a refused pair is not applied.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 7);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Screen::SetSize: 0 x 100 is not a screen size"), 1);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1080, 1920));
    EXPECT_EQ(Screen::Dpi(), 160.0f);
}

}  // namespace
}  // namespace fl
