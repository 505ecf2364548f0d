// A steady-state frame must not touch the heap (counted by the shared allocation counter).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RecyclingAllocator.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/tween/Tween.h"
#include "support/EngineTest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioDevice.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Screen.h"

#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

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
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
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

TEST_F(SteadyFrameAllocationTest, UiFrameAllocatesNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    Screen::SetSize(1000, 800);
    AudioDevice::SetEnabled(false);
    SceneObject* co = Make("Canvas");
    co->AddComponent<Canvas>();
    SceneObject* panel = Make("Panel");
    panel->GetTransform()->SetParent(co->GetTransform(), false);
    auto* prt = panel->AddComponent<RectTransform>();
    prt->SetSizeDelta({900, 600});
    panel->AddComponent<Image>();
    panel->AddComponent<HorizontalLayoutGroup>()->SetSpacing(4);
    std::vector<RichTextLabel*> labels;
    int clicks = 0;
    for (int i = 0; i < 20; ++i) {
        SceneObject* b = Make("Button");
        b->GetTransform()->SetParent(panel->GetTransform(), false);
        b->AddComponent<RectTransform>()->SetSizeDelta({40, 40});
        auto* img = b->AddComponent<Image>();
        img->SetType(ImageType::Filled);
        img->SetFillMethod(FillMethod::Radial360);
        img->SetFillAmount(0.3f);
        b->AddComponent<Button>()->OnClick().AddListener([&clicks] { ++clicks; });
        SceneObject* l = Make("Label");
        l->GetTransform()->SetParent(b->GetTransform(), false);
        l->AddComponent<RectTransform>()->SetSizeDelta({40, 40});
        labels.push_back(l->AddComponent<RichTextLabel>());
        labels.back()->SetText("<b>Key</b> <color=#ff0000>12</color> and some words to wrap");
    }
    auto* src = Make("Audio")->AddComponent<AudioSource>();
    std::vector<int16_t> samples(800, 0);
    auto clip = AudioClip::FromSamples(samples, 1, 8000);
    auto feed = [](int frame) {
        const float x = 70.0f + float(frame % 20);
        if (frame % 20 == 0) InputFeed::PointerDown({x, 680});
        else if (frame % 20 == 19) InputFeed::PointerUp({x, 680});
        else InputFeed::PointerMove({x, 680});
    };
    int frame = 0;
    char buf[32];
    for (; frame < 200; ++frame) {
        feed(frame);
        snprintf(buf, sizeof buf, "<b>%d</b>", frame % 100);
        labels[frame % 20]->SetText(buf);
        src->PlayOneShot(clip.get(), 0.5f);
        Haptics::Light();
        Step(1, 0.02f);
    }
    g_Allocations = 0;
    for (; frame < 500; ++frame) {
        g_Counting = true;
        feed(frame);
        snprintf(buf, sizeof buf, "<b>%d</b>", frame % 100);
        labels[frame % 20]->SetText(buf);
        src->PlayOneShot(clip.get(), 0.5f);
        Haptics::Light();
        Engine::Get().Step(0.02f);
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 300 steady-state UI frames";
    EXPECT_GT(clicks, 10);
    AudioDevice::SetEnabled(true);
    Screen::ResetToDefaults();
}

// Starts short routines every frame: one waits a frame, one runs a child and waits for it, one
// (a larger frame) waits a few seconds' tenths. Their frames come and go all the time.
class RoutineStarter : public Behaviour {
    FL_OBJECT(RoutineStarter, Behaviour)
public:
    int ended = 0;
    void Tick() override {
        StartRoutine(OneFrame());
        StartRoutine(WithChild());
        if (Time::FrameCount() % 3 == 0) StartRoutine(Larger(Time::FrameCount()));
    }

private:
    Routine OneFrame() {
        co_await WaitNextFrame{};
        ++ended;
    }
    Routine Child() {
        co_await WaitNextFrame{};
        co_await WaitNextFrame{};
    }
    Routine WithChild() {
        co_await Child();
        ++ended;
    }
    Routine Larger(int seed) {
        float samples[48] = {};  // lives across the wait, so the frame is larger
        for (int i = 0; i < 48; ++i) samples[i] = float(seed + i);
        co_await WaitSeconds{0.1};
        float sum = 0;
        for (float v : samples) sum += v;
        if (sum > 0) ++ended;
    }
};
FL_REGISTER(RoutineStarter)

TEST_F(SteadyFrameAllocationTest, RoutinesStartedAndEndedEveryFrameAllocateNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    std::vector<RoutineStarter*> starters;
    for (int i = 0; i < 10; ++i) starters.push_back(Make("Starter")->AddComponent<RoutineStarter>());
    Step(60, 0.02f);  // warm up: ended frames wait for the next routines of their size
    const size_t running = Engine::Get().Routines().RunningCount();

    int endedBefore = 0;
    for (RoutineStarter* s : starters) endedBefore += s->ended;
    g_Allocations = 0;
    for (int frame = 0; frame < 300; ++frame) {
        g_Counting = true;
        Engine::Get().Step(0.02f);
        g_Counting = false;
    }
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in 300 frames starting and ending routines";
    int ended = 0;
    for (RoutineStarter* s : starters) ended += s->ended;
    EXPECT_GE(ended - endedBefore, 10 * 300 * 2);  // they really came and went
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), running);
}

// A level's first events (a shake routine, a bounce, a camera move, many objects moved) come while
// the pools and lists are still as start-up left them. ctest runs each test in a process of its own,
// so there this sees a process's first events; the start-up below is what the game does before.
class FirstEvents : public Behaviour {
    FL_OBJECT(FirstEvents, Behaviour)
public:
    int shakes = 0;
    Routine Shake(int frames) {
        float samples[48] = {};  // a frame of a few hundred bytes, as the camera shake's
        for (int i = 0; i < frames; ++i) {
            samples[i % 48] = static_cast<float>(i);
            co_await WaitNextFrame{};
        }
        if (samples[0] >= 0) ++shakes;
    }
    Routine Tiny() { co_await WaitNextFrame{}; }
};
FL_REGISTER(FirstEvents)

TEST_F(SteadyFrameAllocationTest, TheFirstEventsOfAProcessAllocateNothing) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    auto* events = Make("Events")->AddComponent<FirstEvents>();
    std::vector<Transform*> movers;
    for (int i = 0; i < 300; ++i) movers.push_back(Make("Mover")->GetTransform());
    struct Small {
        int v = 1;
    };
    // Start-up: one routine, one shared operation of another size, one object placed.
    events->StartRoutine(events->Tiny());
    movers[0]->SetPosition(Vector3(0, 1, 0));
    (void)std::allocate_shared<Small>(RecyclingAllocator<Small>());
    Step(3, 0.02f);

    struct Operation {
        float state[40] = {};
    };
    g_Allocations = 0;
    g_Counting = true;
    for (int i = 0; i < 4; ++i) events->StartRoutine(events->Shake(3 + i));
    auto op = std::allocate_shared<Operation>(RecyclingAllocator<Operation>());
    Tween::LocalMove(movers[0], Vector3(1, 2, 3), 0.1f);
    for (Transform* t : movers) t->SetPosition(Vector3(1, 0, 0));
    for (int frame = 0; frame < 10; ++frame) Engine::Get().Step(0.02f);
    op.reset();
    g_Counting = false;
    EXPECT_EQ(g_Allocations.load(), 0) << "heap allocations in the first events after start-up";
    EXPECT_EQ(events->shakes, 4);
}

TEST_F(SteadyFrameAllocationTest, TheCounterSeesAllocations) {
    if (!fl::test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    g_Allocations = 0;
    g_Counting = true;
    int* volatile p = new int(3);  // kept through a volatile: clang may drop a new/delete pair otherwise
    g_Counting = false;
    delete p;
    EXPECT_EQ(g_Allocations.load(), 1);
}

}  // namespace
}  // namespace fl
