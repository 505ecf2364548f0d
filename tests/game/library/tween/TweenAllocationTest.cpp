// Steps of running operations must not touch the heap. This file replaces the global allocation
// functions of the game test binary with counting ones; counting is off except inside the measured
// frames, so other tests are unaffected.
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "TweenFixture.h"

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};

void* Allocate(std::size_t size, std::size_t align) {
    if (g_Counting.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace fl::test {
namespace {

using TweenAllocation = TweenTest;

Tw::MathTools::BezierCurve BezierCurveOf() { return {{0, 3, 0}, {1, 3, 0}}; }

TEST_F(TweenAllocation, SteadyStepsOfEveryTransformOperationAllocateNothing) {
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

TEST_F(TweenAllocation, TheCounterSeesAllocations) {
    g_Allocations = 0;
    g_Counting = true;
    auto* p = new int(3);
    g_Counting = false;
    delete p;
    EXPECT_EQ(g_Allocations.load(), 1);
}

}  // namespace
}  // namespace fl::test
