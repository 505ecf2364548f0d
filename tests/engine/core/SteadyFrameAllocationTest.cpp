// A steady-state frame must not touch the heap. This file replaces the global allocation functions
// with counting ones; counting is off except inside the measured frames, so other tests are unaffected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/tween/Tween.h"
#include "support/EngineTest.h"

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

namespace fl {
namespace {

// A typical small scene member: reads input, moves, runs routines waiting on frames, seconds and the
// end of the frame, and keeps a tween going back and forth.
class SteadyWorker : public Behaviour {
    FL_OBJECT(SteadyWorker, Behaviour)
public:
    int ticks = 0, frameWaits = 0, secondWaits = 0, endWaits = 0, swings = 0;

    void Begin() override {
        StartRoutine(EveryFrame());
        StartRoutine(EverySecondTenth());
        StartRoutine(EveryEndOfFrame());
        Swing();
    }
    void Tick() override {
        ++ticks;
        const float h = Input::GetAxis("Horizontal");
        if (Input::GetMouseButton(0) || Input::GetKey(KeyCode::D)) {
            Vector3 p = GetTransform()->LocalPosition();
            p.x += h * 0.01f;
            GetTransform()->SetLocalPosition(p);
        }
    }

private:
    Routine EveryFrame() {
        for (;;) {
            co_await WaitNextFrame{};
            ++frameWaits;
        }
    }
    Routine EverySecondTenth() {
        for (;;) {
            co_await WaitSeconds{0.1};
            ++secondWaits;
        }
    }
    Routine EveryEndOfFrame() {
        for (;;) {
            co_await WaitEndOfFrame{};
            ++endWaits;
        }
    }
    void Swing() {
        const float y = swings % 2 == 0 ? 1.0f : 0.0f;
        Tween::MoveY(GetTransform(), y, 0.08f).OnComplete([this] {
            ++swings;
            Swing();
        });
    }
};
FL_REGISTER(SteadyWorker)

class SteadyFrameAllocationTest : public test::EngineTest {};

TEST_F(SteadyFrameAllocationTest, SmallSceneFrameAllocatesNothing) {
    std::vector<SteadyWorker*> workers;
    for (int i = 0; i < 20; ++i) {
        SceneObject* o = Make("Worker");
        SceneObject* child = Make("Child");
        child->GetTransform()->SetParent(o->GetTransform());
        workers.push_back(o->AddComponent<SteadyWorker>());
        Tween::Rotate(child->GetTransform(), Quaternion::Euler(0, 90, 0), 1000.0f);
        Tween::LocalMove(child->GetTransform(), Vector3(0, 0, 5), 1000.0f);
    }
    // Input arrives every frame: a finger dragging and a key going up and down.
    auto feed = [](int frame) {
        if (frame % 40 == 0) InputFeed::TouchBegin(0, {100, 100});
        else if (frame % 40 == 39) InputFeed::TouchEnd(0, {120, 100});
        else InputFeed::TouchMove(0, {100.0f + float(frame % 40), 100});
        if (frame % 10 == 0) InputFeed::KeyDown(KeyCode::D);
        if (frame % 10 == 5) InputFeed::KeyUp(KeyCode::D);
    };
    int frame = 0;
    for (; frame < 120; ++frame) {  // warm up: every pool reaches its working size
        feed(frame);
        Step(1, 0.02f);
    }

    g_Allocations = 0;
    for (; frame < 420; ++frame) {
        g_Counting = true;
        feed(frame);
        Engine::Get().Step(0.02f);
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 300 steady-state frames";

    // The scene really was busy.
    for (SteadyWorker* w : workers) {
        EXPECT_EQ(w->ticks, 420);
        EXPECT_GE(w->frameWaits, 400);
        EXPECT_GE(w->endWaits, 400);
        EXPECT_GE(w->secondWaits, 60);  // one per 0.1 s, give or take a frame of rounding
        EXPECT_GE(w->swings, 90);
    }
    EXPECT_EQ(Tween::ActiveCount(), 60);
}

TEST_F(SteadyFrameAllocationTest, TheCounterSeesAllocations) {
    g_Allocations = 0;
    g_Counting = true;
    auto* p = new int(3);
    g_Counting = false;
    delete p;
    EXPECT_EQ(g_Allocations.load(), 1);
}

}  // namespace
}  // namespace fl
