/*
 * Drives an on-screen stick with simulated pointer events and checks the direction it reports and
 * where its knob goes. Each test feeds an event and then calls Step so the UI can handle it,
 * before reading the stick. A press on the stick starts the push, moves change it, and a release
 * or disabling ends it.
 */
#include <gtest/gtest.h>

#include "engine/joystick/Joystick.h"
#include "engine/ui/UiTestSupport.h"

namespace fl::test {
namespace {

// A 200 x 200 stick in the middle of a 1000 x 800 screen: its centre is at (500, 400).
class JoystickTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = MakeCanvas();
        Image* base = MakeImage(canvas->GetTransform(), "Stick", {0, 0}, {200, 200});
        stick = base->GetSceneObject()->AddComponent<Joystick>();
        knob = MakeRect(base->GetTransform(), "Knob", {0, 0}, {40, 40});
        stick->Handle = knob;
        Step();
    }
    Joystick* stick = nullptr;
    RectTransform* knob = nullptr;
};

// Horizontal and Vertical are compared exactly, because they must be the same numbers as
// Direction; only the expected value gets a tolerance.
void ExpectDirection(const Joystick* j, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(j->Direction().x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(j->Direction().y, expected.y, 1e-4f) << what;
    EXPECT_EQ(j->Horizontal(), j->Direction().x) << what;
    EXPECT_EQ(j->Vertical(), j->Direction().y) << what;
}

// The offset is divided by half the stick's size, 100. A press at x 550 gives (550 - 500) / 100 =
// 0.5. At (800, 700) the offset (300, 300) is cut to length 1, giving 0.70711 on both axes. The
// pointer keeps control after leaving the stick.
TEST_F(JoystickTest, APressAndDragGiveTheOffsetFromTheCentre) {
    struct Frame {
        enum { Down, Move, Up } action;
        Vector2 at;
        Vector2 direction;
    };
    const Frame frames[] = {
        {Frame::Down, {550, 400}, {0.5f, 0}},
        {Frame::Move, {500, 340}, {0, -0.6f}},
        {Frame::Move, {500, 200}, {0, -1}},              // beyond the rim: full push
        {Frame::Move, {800, 700}, {0.70711f, 0.70711f}}, // never longer than 1
        {Frame::Up, {800, 700}, {0, 0}},
    };
    // One event per step, so each direction belongs to a single row.
    for (const Frame& f : frames) {
        if (f.action == Frame::Down) InputFeed::PointerDown(f.at);
        if (f.action == Frame::Move) InputFeed::PointerMove(f.at);
        if (f.action == Frame::Up) InputFeed::PointerUp(f.at);
        Step();
        ExpectDirection(stick, f.direction, "pointer at (" + std::to_string(f.at.x) + ", " + std::to_string(f.at.y) + ")");
    }
}

TEST_F(JoystickTest, TheKnobShowsThePush) {
    InputFeed::PointerDown({550, 450});
    Step();
    // The knob moves by the offset in pixels, not by the 0..1 direction. (50, 50) is about 70.7
    // long, inside the radius of 100, so it is not shortened.
    EXPECT_NEAR(knob->AnchoredPosition().x, 50, 1e-3f);
    EXPECT_NEAR(knob->AnchoredPosition().y, 50, 1e-3f);
    InputFeed::PointerUp({550, 450});
    Step();
    EXPECT_NEAR(knob->AnchoredPosition().x, 0, 1e-3f);
}

// The place of the press decides: a pointer that went down elsewhere does not take the stick by
// sliding over it later.
TEST_F(JoystickTest, APressOutsideTheStickIsNotTaken) {
    InputFeed::PointerDown({50, 50});
    Step();
    InputFeed::PointerMove({550, 400});
    Step();
    ExpectDirection(stick, {0, 0}, "press outside, then moved over the stick");
}

TEST_F(JoystickTest, DisablingTheStickLetsGo) {
    InputFeed::PointerDown({600, 400});
    Step();
    stick->SetEnabled(false);
    // No Step comes between, so the push must be cleared by the disabling itself, even though the
    // pointer is still down.
    ExpectDirection(stick, {0, 0}, "disabled");
}

}  // namespace
}  // namespace fl::test
