/*
 * Feeds pointer, touch and screen values to an InputManager and checks the vectors it derives from
 * them. The order is to feed an event, run a Step and then read, since the manager takes in the
 * input during the frame. Drag is measured from the press point, DeltaDrag from the previous
 * frame, DampedDrag is a fading sum of deltas, and RatioDrag is relative to the screen width.
 * Input and screen size are static state, so the fixture resets both before a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/core/Fields.h"
#include "game/template/InputManager.h"
#include "support/EngineTest.h"

namespace {

using fl::Vector2;
using fl::Vector3;

class InputManagerTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        fl::test::EngineTest::SetUp();
        fl::InputFeed::Clear();
        fl::Screen::ResetToDefaults();
    }
    void TearDown() override {
        fl::Screen::ResetToDefaults();
        fl::test::EngineTest::TearDown();
    }
    // A manager on an object that wakes with the given sensitivity.
    InputManager* Make(float sensitivity = 1) {
        fl::SceneObject* o = fl::test::EngineTest::Make("Input");
        // Inactive while the field is filled in, so the manager does not wake before its
        // sensitivity is set; SetActive(true) then wakes it.
        o->SetActive(false);
        auto* m = o->AddComponent<InputManager>();
        std::vector<std::string> errors;
        EXPECT_TRUE(fl::ReadFieldsJson(*m, nlohmann::json{{"m_Sensitivity", sensitivity}}, "test", errors));
        o->SetActive(true);
        return m;
    }
};

// The tolerance absorbs the rounding of repeated factors of 0.9, and the frame number tells which
// row of a table failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what, int frame) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what << " x, frame " << frame;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what << " y, frame " << frame;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what << " z, frame " << frame;
}

TEST_F(InputManagerTest, WithoutInputEverythingIsZero) {
    InputManager* m = Make();
    Step(3);
    EXPECT_EQ(m->Drag(), Vector3::Zero());
    EXPECT_EQ(m->DampedDrag(), Vector3::Zero());
    EXPECT_EQ(m->DeltaDrag(), Vector3::Zero());
    EXPECT_EQ(m->RatioDrag(), Vector3::Zero());
    EXPECT_FALSE(m->IsInputDown());
    EXPECT_EQ(InputManager::Instance(), m);
}

// One press, two moves, a still frame and the release, checked against the rules frame by frame.
TEST_F(InputManagerTest, DragMeasuresFrameByFrame) {
    InputManager* m = Make();
    // Traced on x with the press at 100: the move to 130 gives a raw drag of 30, so 30 * 0.9 = 27,
    // while damped is (9 + 20) * 0.9 = 26.1. On the still frame the drag is set from the raw 30
    // again and stays 27, but damped falls to 23.49. After the release nothing sets the drag any
    // more, so it decays as well: 24.3, then 21.87.
    struct Frame {
        enum { Down, Move, Hold, Up, None } action;
        Vector2 at;
        Vector3 drag, damped, delta;
        bool down;
    };
    // Raw drag = position - press, decayed by 0.9 after it is set; damped = (damped + delta) * 0.9.
    const Frame frames[] = {
        {Frame::Down, {100, 200}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true},
        {Frame::Move, {110, 200}, {9, 0, 0}, {9, 0, 0}, {10, 0, 0}, true},
        {Frame::Move, {130, 190}, {27, -9, 0}, {26.1f, -9, 0}, {20, -10, 0}, true},
        {Frame::Hold, {130, 190}, {27, -9, 0}, {23.49f, -8.1f, 0}, {0, 0, 0}, true},
        {Frame::Up, {130, 190}, {24.3f, -8.1f, 0}, {21.141f, -7.29f, 0}, {0, 0, 0}, false},
        {Frame::None, {130, 190}, {21.87f, -7.29f, 0}, {19.0269f, -6.561f, 0}, {0, 0, 0}, false},
    };
    int i = 0;
    for (const Frame& f : frames) {
        if (f.action == Frame::Down) fl::InputFeed::PointerDown(f.at);
        if (f.action == Frame::Move) fl::InputFeed::PointerMove(f.at);
        if (f.action == Frame::Up) fl::InputFeed::PointerUp(f.at);
        Step();
        ExpectNear(m->Drag(), f.drag, "Drag", i);
        ExpectNear(m->DampedDrag(), f.damped, "DampedDrag", i);
        ExpectNear(m->DeltaDrag(), f.delta, "DeltaDrag", i);
        EXPECT_EQ(m->IsInputDown(), f.down) << i;
        EXPECT_EQ(m->TouchPosition(), Vector3(f.at.x, f.at.y, 0)) << i;
        ++i;
    }
}

TEST_F(InputManagerTest, DampedDragFadesAfterTheFingerStops) {
    InputManager* m = Make();
    fl::InputFeed::PointerDown({0, 0});
    Step();
    fl::InputFeed::PointerMove({300, 0});
    Step();
    const float peak = m->DampedDrag().x;
    ASSERT_GT(peak, 0);
    // The finger stays down but still. The peak is 300 * 0.9 = 270, and 22 is the first frame at
    // which it is under a tenth: 0.9^21 is about 0.109 and 0.9^22 about 0.098.
    for (int frame = 1; frame <= 22; ++frame) {
        Step();
        EXPECT_EQ(m->DeltaDrag(), Vector3::Zero()) << frame;
        EXPECT_NEAR(m->DampedDrag().x, peak * std::pow(0.9f, static_cast<float>(frame)), 1e-3f) << frame;
    }
    EXPECT_LT(m->DampedDrag().x, peak / 10);
}

TEST_F(InputManagerTest, RatioDragIsAShareOfTheScreenWidth) {
    InputManager* m = Make(3);  // no sensitivity in the ratio
    fl::Screen::SetSize(1080, 1920);
    fl::InputFeed::PointerDown({0, 0});
    Step();
    fl::InputFeed::PointerMove({8.64f, -17.28f});
    Step();
    // The share is taken of 0.8 of the width: 1080 * 0.8 = 864 and 8.64 / 864 = 0.01. The y value
    // is divided by the same 864, not by anything from the height: -17.28 / 864 = -0.02.
    EXPECT_NEAR(m->RatioDrag().x, 0.01f, 1e-6f);
    EXPECT_NEAR(m->RatioDrag().y, -0.02f, 1e-6f);
    fl::InputFeed::PointerUp({8.64f, -17.28f});
    Step();
    // Unlike Drag and DampedDrag, the ratio does not fade after the release but is zero at once.
    EXPECT_EQ(m->RatioDrag(), Vector3::Zero());
}

TEST_F(InputManagerTest, SensitivityDoublesDragAndDeltaAndQuadruplesTheDampedDrag) {
    struct Reading {
        Vector3 drag, damped, delta;
    };
    // The pointer moves by (20, 5). On x, sensitivity 1 gives a delta of 20 and a damped drag of
    // 18; sensitivity 2 gives 40 and 72, because it enters once through the delta and once more in
    // the damped sum. A Reading holds copies, so the values of the first run outlast the Reset of
    // the second.
    auto run = [this](float sensitivity) {
        fl::Engine::Get().Reset();
        InputManager* m = Make(sensitivity);
        fl::InputFeed::PointerDown({10, 10});
        Step();
        fl::InputFeed::PointerMove({30, 15});
        Step();
        return Reading{m->Drag(), m->DampedDrag(), m->DeltaDrag()};
    };
    Reading a = run(1), b = run(2);
    ExpectNear(b.drag, a.drag * 2, "Drag", 0);
    ExpectNear(b.delta, a.delta * 2, "DeltaDrag", 0);
    ExpectNear(b.damped, a.damped * 4, "DampedDrag", 0);
}

TEST_F(InputManagerTest, FirstTouchDrivesThePointerWithoutAMouse) {
    InputManager* m = Make();
    // No pointer event is fed, so the press state and the delta of 60 - 50 = 10 have to come from
    // touch 0.
    fl::InputFeed::TouchBegin(0, {50, 50});
    Step();
    EXPECT_TRUE(m->IsInputDown());
    fl::InputFeed::TouchMove(0, {60, 50});
    Step();
    ExpectNear(m->DeltaDrag(), {10, 0, 0}, "DeltaDrag", 1);
    fl::InputFeed::TouchEnd(0, {60, 50});
    Step();
    EXPECT_FALSE(m->IsInputDown());
    EXPECT_EQ(m->DeltaDrag(), Vector3::Zero());
}

}  // namespace
