// Steps of running operations must not touch the heap (counted by the shared allocation counter).
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "TweenFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/library/tween/UiActions.h"
#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

namespace fl::test {
namespace {

using TweenAllocation = TweenTest;

Tw::MathTools::BezierCurve BezierCurveOf() { return {{0, 3, 0}, {1, 3, 0}}; }

TEST_F(TweenAllocation, SteadyStepsOfEveryTransformOperationAllocateNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    constexpr float kLong = 1.0e6f;
    std::vector<Transform*> targets;
    for (int i = 0; i < 40; ++i) targets.push_back(Make("Tweened")->GetTransform());
    float wobble = 0.3f;  // an ease with state of its own, held by its callable
    const Tw::EaseMethod custom = [wobble](float x) { return x + wobble * x * (1 - x); };
    Prime(0.02f);
    for (int i = 0; i < 40; i += 8) {
        OrvaneTools::Position(targets[i], {1, 2, 3}, kLong, 0, std::nullopt, &Easing::EaseOutBounce);
        OrvaneTools::Position(targets[i + 1], {1, 2, 3}, kLong, 0, BezierCurveOf(), &Easing::EaseInOutElastic);
        OrvaneTools::LocalPosition(targets[i + 2], {1, 2, 3}, kLong, 0.5f, BezierCurveOf(), custom);
        OrvaneTools::Euler(targets[i + 3], {0, 90, 0}, kLong, 0, &Easing::EaseInOutSine);
        OrvaneTools::LocalEulerAdd(targets[i + 4], {0, 0, 45}, kLong, 0, &Easing::EaseOutBack);
        OrvaneTools::Scale(targets[i + 5], {2, 2, 2}, kLong, 0, &Easing::EaseInOutExpo);
        // The phase change (after 4 s) and the swing changes (every 0.1 s) fall in the measured frames.
        OrvaneTools::Bounce(targets[i + 6], {2, 2, 2}, 4.0f, kLong, 0, &Easing::EaseOutCirc);
        OrvaneTools::Shaking(targets[i + 7], {1, 1, 0}, 5.0f, 10000, 1000.0f, 0, &Easing::EaseInOutQuad);
    }
    int frame = 0;
    for (; frame < 120; ++frame) Step(1, 0.02f);  // warm up: the delays end, pools reach their size

    const Vector3 bouncedBefore = targets[6]->LocalScale();
    g_Allocations = 0;
    for (; frame < 420; ++frame) {
        g_Counting = true;
        Engine::Get().Step(0.02f);
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 300 frames of running operations";

    // They really ran: the bounce went into its second phase, the shake kept swinging.
    EXPECT_GT(bouncedBefore.x, 1.5f);
    EXPECT_LT(targets[6]->LocalScale().x, 2.0f);
    const Quaternion shaken = targets[7]->LocalRotation();
    Step(1, 0.02f);
    EXPECT_GT(Quaternion::Angle(shaken, targets[7]->LocalRotation()), 0.01f);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 40u);
}

TEST_F(TweenAllocation, SteadyStepsOfEveryUiAndColourOperationAllocateNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    constexpr float kLong = 1.0e6f;
    std::vector<Transform*> ui;
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = Make("Element");
        o->AddComponent<Image>();
        ui.push_back(o->GetTransform());
    }
    SceneObject* sprite = Make("Sprite");
    sprite->AddComponent<SpriteRenderer>();
    SceneObject* label = Make("Label");
    label->AddComponent<Text>();
    SceneObject* cube = CreatePrimitiveObject(PrimitiveType::Cube, "Cube");
    float sum = 0;
    Prime(0.02f);
    OrvaneTools::PositionUI(ui[0], Vector2{100, 50}, kLong, 0, &Easing::EaseOutBounce);
    OrvaneTools::EulerAddUI(ui[1], 45, kLong, 0, &Easing::EaseInOutSine);
    OrvaneTools::ShakingUI(ui[2], 5.0f, 10000, 1000.0f, 0, &Easing::EaseInOutQuad);
    OrvaneTools::ColorImageUI(ui[3], Color::Red(), kLong, 0, &Easing::EaseOutBack);
    OrvaneTools::FillImageUI(ui[4], kLong, 0.5f, &Easing::EaseInCubic);
    OrvaneTools::OpacityImageUI(sprite->GetTransform(), 0.0f, kLong);
    OrvaneTools::ColorImageUI(label->GetTransform(), Color::Blue(), kLong);
    OrvaneTools::ColorMaterial(cube->GetTransform(), Color::Green(), kLong);
    OrvaneTools::Interp([&sum](float v) { sum += v; }, 0, 1, kLong, 0, &Easing::EaseOutQuad);
    int frame = 0;
    for (; frame < 60; ++frame) Step(1, 0.02f);

    g_Allocations = 0;
    for (; frame < 360; ++frame) {
        g_Counting = true;
        Engine::Get().Step(0.02f);
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 300 frames of running UI and colour operations";
    EXPECT_GT(sum, 0.0f);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 9u);
}

// The end screen's intros and the money label start these every level end and every coin: once one
// of each has run, starting them again allocates nothing (operations and frames are recycled).
TEST_F(TweenAllocation, StartingTheShortOperationsAgainAllocatesNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    SceneObject* panel = Make("Panel");
    panel->AddComponent<Image>();
    Transform* icon = Make("Icon")->GetTransform();
    float counted = 0;
    int done = 0;
    Prime(0.02f);
    auto round = [&] {
        OrvaneTools::Scale(target, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.1f, 0.02f, &Easing::EaseOutBack);
        OrvaneTools::ColorImageUI(panel->GetTransform(), Color::Clear(), Color::Red(), 0.1f);
        OrvaneTools::Interp([&counted](float v) { counted = v; }, 0, 5, 0.1f, 0, &Easing::EaseOutQuad,
                            [&done] { ++done; });
        OrvaneTools::Bounce(icon, {1.25f, 1.25f, 1.25f}, {1, 1, 1}, 0.04f, 0.06f);
        for (int i = 0; i < 10; ++i) Engine::Get().Step(0.02f);
    };
    // Warm-up: the scheduler's pass lists reach their size in the first rounds.
    for (int r = 0; r < 3; ++r) round();
    g_Allocations = 0;
    for (int r = 0; r < 5; ++r) {
        g_Counting = true;
        round();
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 5 rounds of starting and finishing operations";
    EXPECT_EQ(done, 8);
    EXPECT_FLOAT_EQ(counted, 5.0f);
    ExpectVec(target->LocalScale(), {1, 1, 1});
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(TweenAllocation, TheCounterSeesAllocations) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    g_Allocations = 0;
    g_Counting = true;
    int* volatile p = new int(3);  // kept through a volatile: clang may drop a new/delete pair otherwise
    g_Counting = false;
    delete p;
    EXPECT_EQ(g_Allocations.load(), 1);
}

}  // namespace
}  // namespace fl::test
