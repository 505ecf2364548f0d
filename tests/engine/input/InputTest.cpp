/*
 * Feeds device events through InputFeed, steps the engine and checks what the Input queries answer
 * in each frame. Events join a queue that the next frame applies, so a test feeds first, then
 * calls Frame, then reads. A button or key changes at most once a frame; a further change to it
 * waits for a later frame. Mouse and first finger share one pointer and button 0, and several
 * tests turn on which of them drives it. Input state is global, so loops whose rows leave a
 * control held reset the engine between rows.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/input/InputFeed.h"
#include "engine/core/Register.h"
#include "support/EngineTest.h"
#include "support/Near.h"

namespace fl {
namespace {

class InputTest : public test::EngineTest {
protected:
    // Frames of 0.1 s keep the axis arithmetic readable (3 units per second = 0.3 per frame).
    static void Frame(int n = 1) { Step(n, 0.1f); }
};

// The three answers about one control, read together so that a single comparison also catches a
// flag that should have been false.
struct Sample {
    bool down, held, up;
    bool operator==(const Sample&) const = default;
};
// Lets a failed EXPECT_EQ print the flags by name; without it GoogleTest would dump the bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const Sample& s) {
    return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
}

// Serves touches as well as the mouse, because the first finger presses button 0 when no mouse is
// present.
Sample Mouse0() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)}; }
Sample KeyJ() { return {Input::GetKeyDown(KeyCode::J), Input::GetKey(KeyCode::J), Input::GetKeyUp(KeyCode::J)}; }

// The states of a press in the order they appear. The down flag comes together with held, while
// the up flag comes when held is already false.
constexpr Sample kIdle{false, false, false};
constexpr Sample kWentDown{true, true, false};
constexpr Sample kHeld{false, true, false};
constexpr Sample kWentUp{false, false, true};

void ExpectNear(Vector3 a, Vector3 b) { fl::test::ExpectNear(a, b, 1e-4f); }

TEST_F(InputTest, PressesAreSeenFromTheNextFrameAndDownAndUpLastOneFrame) {
    // Pairs the calls that feed a device with the query that reads it, so one frame-by-frame
    // script covers mouse, key and finger.
    struct Device {
        const char* name;
        std::function<void()> press, release;
        std::function<Sample()> sample;
    };
    const Device devices[] = {
        {"mouse", [] { InputFeed::PointerDown({10, 20}); }, [] { InputFeed::PointerUp({10, 20}); }, Mouse0},
        {"key", [] { InputFeed::KeyDown(KeyCode::J); }, [] { InputFeed::KeyUp(KeyCode::J); }, KeyJ},
        {"touch", [] { InputFeed::TouchBegin(0, {10, 20}); }, [] { InputFeed::TouchEnd(0, {10, 20}); }, Mouse0},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        // Needed between rows: the mouse row makes a mouse present, and touches then no longer
        // drive button 0, so the touch row would read idle throughout.
        Engine::Get().Reset();
        d.press();
        EXPECT_EQ(d.sample(), kIdle);  // queued, not applied yet
        Frame();
        EXPECT_EQ(d.sample(), kWentDown);
        Frame(2);
        EXPECT_EQ(d.sample(), kHeld);
        d.release();
        // The release is still in the queue, so the answer does not change until the next frame.
        EXPECT_EQ(d.sample(), kHeld);
        Frame();
        EXPECT_EQ(d.sample(), kWentUp);
        Frame();
        EXPECT_EQ(d.sample(), kIdle);
    }
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreSpreadOverTwoFrames) {
    // Waiting is per control: the PointerUp held back for the second frame does not stop the
    // KeyDown queued behind it from showing in the first. The position waits with its event, so
    // the pointer is at (5, 5) for the press and reaches (7, 9) only with the release.
    InputFeed::PointerDown({5, 5});
    InputFeed::PointerUp({7, 9});
    InputFeed::KeyDown(KeyCode::J);
    InputFeed::KeyUp(KeyCode::J);
    InputFeed::KeyDown(KeyCode::J);
    Frame();
    EXPECT_EQ(Mouse0(), kWentDown);
    EXPECT_EQ(Input::MousePosition(), Vector3(5, 5, 0));
    EXPECT_EQ(KeyJ(), kWentDown);
    Frame();
    EXPECT_EQ(Mouse0(), kWentUp);
    EXPECT_EQ(Input::MousePosition(), Vector3(7, 9, 0));
    EXPECT_EQ(KeyJ(), kWentUp);
    Frame();
    EXPECT_EQ(KeyJ(), kWentDown);  // the second press, a frame later still
    Frame();
    EXPECT_EQ(KeyJ(), kHeld);
}

TEST_F(InputTest, KeyRepeatAndStrayReleasesChangeNothing) {
    // A release for a key that is not down must leave it idle, not report an up that no press came
    // before.
    InputFeed::KeyUp(KeyCode::J);
    Frame();
    EXPECT_EQ(KeyJ(), kIdle);
    InputFeed::KeyDown(KeyCode::J);
    Frame();
    InputFeed::KeyDown(KeyCode::J);  // auto-repeat from the backend
    Frame();
    EXPECT_EQ(KeyJ(), kHeld);
}

TEST_F(InputTest, PointerPositionIsInPixelsFromTheBottomLeft) {
    InputFeed::PointerMove({0, 0});
    Frame();
    EXPECT_EQ(Input::MousePosition(), Vector3(0, 0, 0));
    // Moves are not spread over frames as presses are: both apply at once and the last position
    // wins. The axes cover the whole way from (0, 0), so they read 1079 * 0.1 = 107.9 and 1919 *
    // 0.1 = 191.9.
    InputFeed::PointerMove({100, 50});
    InputFeed::PointerMove({1079, 1919});
    Frame();
    EXPECT_EQ(Input::MousePosition(), Vector3(1079, 1919, 0));
    EXPECT_TRUE(Input::MousePresent());
    // The movement of the frame, scaled by 0.1, is the mouse axis.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 107.9f, 1e-3f);
    EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), 191.9f, 1e-3f);
    Frame();
    // The mouse axis holds one frame's movement only, so a frame without a move reads 0 with no
    // smoothing.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, TouchesGoThroughTheirPhases) {
    InputFeed::TouchBegin(3, {100, 100});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 100));

    // Two moves in one frame merge into one. The delta runs from the position of the previous
    // frame, (120 - 100, 90 - 100) = (20, -10), not from the first of the two moves, which would
    // give (10, -5).
    InputFeed::TouchMove(3, {110, 95});
    InputFeed::TouchMove(3, {120, 90});
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(120, 90));
    EXPECT_EQ(t.deltaPosition, Vector2(20, -10));

    // With no event for the finger it stays in the list, but as Stationary and with a zero delta.
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

    // The end event carries a position of its own, so the last frame can still report movement:
    // 125 - 120 = 5.
    InputFeed::TouchEnd(3, {125, 90});
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.deltaPosition, Vector2(5, 0));
    // An ended touch stays readable for the one frame that reports Ended and leaves the list in
    // the next.
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);

    // A cancelled touch ends the same way.
    InputFeed::TouchBegin(4, {1, 1});
    Frame();
    InputFeed::TouchCancel(4, {1, 1});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // Cancelling also lets go of button 0, which the finger held as the pointer's driver.
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FirstFingerDrivesThePointerUntilItLifts) {
    InputFeed::TouchBegin(0, {10, 10});
    Frame();
    InputFeed::TouchBegin(1, {500, 500});
    InputFeed::TouchMove(0, {20, 30});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // The list keeps the order in which the fingers came down.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::MousePosition(), Vector3(20, 30, 0));
    EXPECT_EQ(Mouse0(), kHeld);

    InputFeed::TouchMove(1, {600, 600});  // the second finger does not move the pointer
    InputFeed::TouchEnd(0, {25, 30});
    Frame();
    // The release happens where the driving finger lifted, (25, 30), whatever the other finger did
    // in the same frame.
    EXPECT_EQ(Mouse0(), kWentUp);
    EXPECT_EQ(Input::MousePosition(), Vector3(25, 30, 0));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Mouse0(), kIdle);  // the remaining finger is not promoted mid-gesture

    // With no finger left, the next one to touch drives the pointer.
    InputFeed::TouchEnd(1, {600, 600});
    // Finger 1 never drove the pointer, so its lift does not use up the button's change for this
    // frame and the press of finger 2 shows at once.
    InputFeed::TouchBegin(2, {40, 40});
    Frame();
    EXPECT_EQ(Mouse0(), kWentDown);
    EXPECT_EQ(Input::MousePosition(), Vector3(40, 40, 0));

    // Lift and touch again within one frame: the pointer goes up, then down a frame later.
    InputFeed::TouchEnd(2, {41, 41});
    // Here the lifted finger is the driver. Its release is the button's one change for the frame,
    // so the press and position of finger 5 wait for the next.
    InputFeed::TouchBegin(5, {70, 80});
    Frame();
    EXPECT_EQ(Mouse0(), kWentUp);
    EXPECT_EQ(Input::MousePosition(), Vector3(41, 41, 0));
    Frame();
    EXPECT_EQ(Mouse0(), kWentDown);
    EXPECT_EQ(Input::MousePosition(), Vector3(70, 80, 0));
}

TEST_F(InputTest, TouchSupportIsWhatTheBackendSays) {
    EXPECT_TRUE(Input::TouchSupported());
    // Takes effect at once, without a frame in between, because it is a setting and not a queued
    // event.
    InputFeed::SetTouchSupported(false);
    EXPECT_FALSE(Input::TouchSupported());
    // Put back to the value checked at the start, so the test leaves the setting as it found it.
    InputFeed::SetTouchSupported(true);
}

TEST_F(InputTest, TouchesLeaveThePointerAloneOnceAMouseIsPresent) {
    // A move is enough to make the mouse present; no button press is needed. The touch that
    // follows is still listed, but neither presses button 0 nor moves the pointer.
    InputFeed::PointerMove({1, 2});
    Frame();
    InputFeed::TouchBegin(0, {300, 300});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Mouse0(), kIdle);
    EXPECT_EQ(Input::MousePosition(), Vector3(1, 2, 0));
}

TEST_F(InputTest, AMouseTakingOverReleasesTheFingersPress) {
    InputFeed::TouchBegin(0, {10, 10});
    Frame();
    // The takeover needs two frames. The first releases the finger's press at the finger's own
    // position, (10, 10), so that the release does not land where the mouse is; the move to (500,
    // 400) shows in the second.
    InputFeed::PointerMove({500, 400});
    Frame();
    EXPECT_EQ(Mouse0(), kWentUp);
    EXPECT_EQ(Input::MousePosition(), Vector3(10, 10, 0));
    Frame();
    EXPECT_TRUE(Input::MousePresent());
    EXPECT_EQ(Input::MousePosition(), Vector3(500, 400, 0));
    // The finger no longer drives the button, so its late end must not cause a second release.
    InputFeed::TouchEnd(0, {10, 10});
    Frame();
    EXPECT_EQ(Mouse0(), kIdle);
}

TEST_F(InputTest, FingerEventsThatMakeNoSenseAreWarnedAndIgnored) {
    LogCapture log;
    InputFeed::TouchMove(7, {1, 1});
    InputFeed::TouchEnd(8, {1, 1});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "is not down"), 2);

    InputFeed::TouchBegin(1, {1, 1});
    Frame();
    // The second begin is dropped whole: the finger keeps its first position (1, 1) and is not
    // listed twice.
    InputFeed::TouchBegin(1, {2, 2});
    Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "already down"), 1);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 1));

    // The finger on the screen has id 1, so the 0 shows that a bad index gives an empty Touch and
    // not the nearest valid one.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Input::GetTouch: index 5 is out of range"), 1);
}

TEST_F(InputTest, PositionsThatAreNotNumbersAreDroppedWithAnError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* call;
        std::function<void()> feed;
    };
    // The rows mix NaN, both infinities and 1e30, which is finite but is rejected with the same
    // error. So a check for finite numbers alone would not pass the TouchMove row.
    const Case cases[] = {
        {"PointerDown", [&] { InputFeed::PointerDown({nan, 1}); }},
        {"PointerMove", [&] { InputFeed::PointerMove({1, inf}); }},
        {"PointerUp", [&] { InputFeed::PointerUp({-inf, 0}); }},
        {"TouchBegin", [&] { InputFeed::TouchBegin(0, {nan, nan}); }},
        {"TouchMove", [&] { InputFeed::TouchMove(0, {1e30f, 0}); }},
        {"TouchEnd", [&] { InputFeed::TouchEnd(0, {0, nan}); }},
    };
    // Gives the pointer a known place other than the origin, so an event that slipped through, or
    // a reset to zero, would show.
    InputFeed::PointerMove({5, 6});
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        c.feed();
        Frame();
        // The message must name the function that was called, and a bad position must give one
        // error, not one for each bad coordinate.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, std::string("InputFeed::") + c.call + ": position"), 1);
        EXPECT_EQ(Input::MousePosition(), Vector3(5, 6, 0));
        EXPECT_EQ(Input::TouchCount(), 0);
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
}

TEST_F(InputTest, MisusedButtonsAndKeysGiveAnErrorAndNothing) {
    LogCapture log;
    InputFeed::PointerDown({1, 1}, 5);
    InputFeed::KeyDown(KeyCode::None);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(5));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    // Two errors for each message, one from feeding and one from asking: PointerDown and
    // GetMouseButton for button 5, KeyDown and GetKey for None. The query for button -1 is not
    // among them, as its number differs.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "mouse button 5 does not exist"), 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no such key"), 2);
}

TEST_F(InputTest, KeyAxesMoveTowardThePressAndFallBack) {
    InputFeed::KeyDown(KeyCode::D);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // Six frames at 0.3 each would make 1.8, so this goes well past the cap.
    Frame(5);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);  // capped at 1

    InputFeed::KeyUp(KeyCode::D);
    // The smoothed value falls at the rate it rose, 1 - 0.3 = 0.7, while the raw value drops to 0
    // in the same frame.
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    // Reversing starts from rest rather than gliding through zero.
    InputFeed::KeyDown(KeyCode::LeftArrow);
    // The axis stood at 0.7. It is set to 0 before the step, which gives -0.3; gliding back would
    // have given 0.7 - 0.3 = 0.4.
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);

    // Both directions at once cancel out.
    InputFeed::KeyDown(KeyCode::RightArrow);
    // The keys add up to 1 - 1 = 0, so the smoothed value moves back toward rest: from -0.3, one
    // step of 0.3 brings it to 0.
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);
}

TEST_F(InputTest, VerticalAxisUsesWSAndUpDown) {
    struct Case {
        KeyCode key;
        float raw;
    };
    for (Case c : {Case{KeyCode::W, 1}, Case{KeyCode::UpArrow, 1}, Case{KeyCode::S, -1}, Case{KeyCode::DownArrow, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Keeps the rows apart: with W still held, UpArrow would not start from rest and S would
        // cancel against it.
        Engine::Get().Reset();
        InputFeed::KeyDown(c.key);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.raw);
        EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f * c.raw, 1e-5f);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    }
}

TEST_F(InputTest, GamepadAxesPassTheDeadZoneAndAreClamped) {
    InputFeed::SetGamepadAxis("Horizontal", 0.1f);
    InputFeed::SetGamepadAxis("Vertical", -2.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);  // applied with the next frame
    Frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // inside the dead zone
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);

    // Past the dead zone the value is rescaled, not passed through: 0.595 reads as 0.5, which fits
    // a dead zone of 0.19, since 0.405 / 0.81 = 0.5. There is no smoothing, so one frame is
    // enough.
    InputFeed::SetGamepadAxis("Horizontal", 0.595f);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-5f);
    // Keys win the raw value; the smoothed value is whichever is further from rest.
    InputFeed::KeyDown(KeyCode::A);
    // After one frame the key has moved the smoothed value to -0.3 only. The stick's 0.5 is
    // further from 0 and wins, although it points the other way.
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f);

    LogCapture log;
    InputFeed::KeyUp(KeyCode::A);
    // A value that is not a number is dropped and the stick keeps its last good one, so the axis
    // still reads 0.5 once the key is released.
    InputFeed::SetGamepadAxis("Horizontal", std::nanf(""));
    InputFeed::SetGamepadAxis("Throttle", 1);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "is not a number"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no gamepad axis \"Throttle\""), 1);
}

TEST_F(InputTest, NamedButtons) {
    struct Case {
        const char* button;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Jump", [] { InputFeed::KeyDown(KeyCode::Space); }},
        {"Fire1", [] { InputFeed::PointerDown({1, 1}, 0); }},
        {"Fire1", [] { InputFeed::KeyDown(KeyCode::LeftControl); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The mouse button of the second row would otherwise still hold Fire1 when the third row
        // presses LeftControl.
        Engine::Get().Reset();
        c.press();
        Frame();
        EXPECT_TRUE(Input::GetButtonDown(c.button));
        EXPECT_TRUE(Input::GetButton(c.button));
        Frame();
        EXPECT_FALSE(Input::GetButtonDown(c.button));
        EXPECT_TRUE(Input::GetButton(c.button));
    }
    // Fire1 is released only when neither of its controls is held.
    Engine::Get().Reset();
    InputFeed::PointerDown({1, 1});
    InputFeed::KeyDown(KeyCode::LeftControl);
    Frame();
    InputFeed::PointerUp({1, 1});
    Frame();
    EXPECT_FALSE(Input::GetButtonUp("Fire1"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    InputFeed::KeyUp(KeyCode::LeftControl);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
}

TEST_F(InputTest, UnknownNamesAreReportedOncePerName) {
    LogCapture log;
    // Asking again must keep giving 0 and false but log nothing more, so a query made every frame
    // cannot flood the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::GetAxis("Sideways"), 0.0f);
        EXPECT_FALSE(Input::GetButton("Fire9"));
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Input: unknown axis \"Sideways\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Input: unknown button \"Fire9\""), 1);
}

TEST_F(InputTest, ResetAndClearForgetEverything) {
    InputFeed::KeyDown(KeyCode::D);
    InputFeed::TouchBegin(0, {3, 3});
    Frame();
    InputFeed::KeyDown(KeyCode::J);  // still queued
    // Must drop both the applied state, which is D and the finger, and the queue with J in it. The
    // frame after it proves the second part: a surviving event would be applied there.
    Engine::Get().Reset();
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKey(KeyCode::J));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(Input::GetMouseButton(0));

    InputFeed::PointerDown({9, 9});
    Frame();
    // Works at once, with no frame before the checks. It also forgets that a mouse was present and
    // puts the pointer back at the origin.
    InputFeed::Clear();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::MousePresent());
    ExpectNear(Input::MousePosition(), {0, 0, 0});
}

// Input answers stay the same through a frame, even when events arrive in the middle of it.
class ReadsInput : public Behaviour {
    FL_OBJECT(ReadsInput, Behaviour)
public:
    int downsInTick = 0, downsInLate = 0;
    void Tick() override {
        // Adds the bool as 0 or 1, so a down seen in more than one frame would raise the count
        // above 1.
        downsInTick += Input::GetKeyDown(KeyCode::J);
        // If this applied at once, the key would already be up when LateTick asks and downsInLate
        // would stay 0.
        InputFeed::KeyUp(KeyCode::J);
    }
    void LateTick() override { downsInLate += Input::GetKeyDown(KeyCode::J); }
};
FL_REGISTER(ReadsInput)

TEST_F(InputTest, EventsFedDuringAFrameWaitForTheNextOne) {
    auto* reader = Make()->AddComponent<ReadsInput>();
    InputFeed::KeyDown(KeyCode::J);
    Frame();
    EXPECT_EQ(reader->downsInTick, 1);
    EXPECT_EQ(reader->downsInLate, 1);
    // The frame is over but the release fed by Tick is still queued, so the key counts as held
    // until the next step.
    EXPECT_TRUE(Input::GetKey(KeyCode::J));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::J));
}

}  // namespace
}  // namespace fl
