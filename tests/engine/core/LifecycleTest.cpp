/*
 * Pins down the order in which the engine calls a Behaviour's lifecycle methods, from waking
 * through the frame passes to destruction, and how copying, exceptions and timed waits fit in.
 * Recorder appends each call to the shared g_Calls list; a test builds a small tree, usually
 * clears the list, triggers one change or steps some frames, and compares the list with the
 * expected sequence. Waking can happen inside SetActive, AddComponent or Instantiate, so fields
 * that matter at that moment must be set while the object is inactive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "engine/core/Register.h"

namespace fl::test {
namespace {

// Shared by every Recorder, which is what makes the order between objects visible; SetUp empties
// it for each test.
std::vector<std::string> g_Calls;

// Records every lifecycle call as "<name>.<step>".
class Recorder : public Behaviour {
    FL_OBJECT(Recorder, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Label", Label);
        v("Order", Order);
        v("Target", Target);
    }
    std::string Label = "r";
    int Order = 0;
    Ref<SceneObject> Target;

    // Driven by a field, so Order has to be set before the component wakes for it to count in the
    // wake order.
    int ExecutionOrder() const override { return Order; }
    void Wake() override { g_Calls.push_back(Label + ".wake"); }
    void OnEnabled() override { g_Calls.push_back(Label + ".enable"); }
    void Begin() override { g_Calls.push_back(Label + ".begin"); }
    void Tick() override { g_Calls.push_back(Label + ".tick"); }
    void PhysicsTick() override { g_Calls.push_back(Label + ".physics"); }
    void LateTick() override { g_Calls.push_back(Label + ".late"); }
    void OnDisabled() override { g_Calls.push_back(Label + ".disable"); }
    void OnDestroyed() override { g_Calls.push_back(Label + ".destroy"); }
};
FL_REGISTER(Recorder)

// Takes part in no pass: must not be ticked.
class Idle : public Behaviour {
    FL_OBJECT(Idle, Behaviour)
};
FL_REGISTER(Idle)

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Calls.clear();
    }
    static Recorder* AddRecorder(SceneObject* o, const std::string& label, int order = 0) {
        // Build inactive so fields are set before the wake step.
        bool was = o->ActiveSelf();
        o->SetActive(false);
        auto* r = o->AddComponent<Recorder>();
        r->Label = label;
        r->Order = order;
        // Wakes the new component only if the object was active before. On an inactive object
        // nothing runs yet, so a test can add several recorders and wake them together.
        o->SetActive(was);
        return r;
    }
};

// Lower orders go first: b (-50), then c and d (both -30), then a (0). The tie goes to d because
// its object is the parent, although c was added earlier. Each component is woken and enabled
// before the next one wakes.
TEST_F(LifecycleTest, WakeAndEnableFollowExecutionOrderThenTreeOrder) {
    SceneObject* root = Make("root");
    root->SetActive(false);
    SceneObject* child = Make("child");
    child->GetTransform()->SetParent(root->GetTransform());
    AddRecorder(root, "a", 0);
    AddRecorder(child, "b", -50);
    AddRecorder(child, "c", -30);
    AddRecorder(root, "d", -30);
    g_Calls.clear();
    root->SetActive(true);
    std::vector<std::string> want{"b.wake", "b.enable", "d.wake", "d.enable", "c.wake",
                                  "c.enable", "a.wake", "a.enable"};
    EXPECT_EQ(g_Calls, want);
}

TEST_F(LifecycleTest, FrameOrderBeginBeforeFirstTickAndPassesInOrder) {
    SceneObject* o = Make();
    AddRecorder(o, "late", 10);
    AddRecorder(o, "early", -40);
    g_Calls.clear();
    // Every pass visits both components before the next pass starts, and "early" leads each time
    // although it was added second. The 0.02 s frame is long enough for exactly one physics step.
    Step(1, 0.02f);
    std::vector<std::string> want{"early.begin", "late.begin",   "early.physics", "late.physics",
                                  "early.tick",  "late.tick",    "early.late",    "late.late"};
    EXPECT_EQ(g_Calls, want);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
    SceneObject* o = Make();
    AddRecorder(o, "r");
    auto physics = [] { return std::count(g_Calls.begin(), g_Calls.end(), "r.physics"); };
    g_Calls.clear();
    Step(1, 0.01f);
    EXPECT_EQ(physics(), 0);
    // The first 0.01 s was carried over: 0.01 + 0.01 reaches the 0.02 s step, so physics runs once
    // here.
    Step(1, 0.01f);
    EXPECT_EQ(physics(), 1);
    g_Calls.clear();
    Step(1, 0.05f);  // two steps, 0.01 left over
    EXPECT_EQ(physics(), 2);
}

TEST_F(LifecycleTest, DisabledComponentWakesButIsNotEnabled) {
    SceneObject* o = Make();
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    // Switched off while the object is still inactive, so the activation below wakes the component
    // without enabling it.
    r->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"r.wake"}));
    Step();
    EXPECT_EQ(g_Calls.size(), 1u);
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(g_Calls[1], "r.enable");
    EXPECT_EQ(g_Calls[2], "r.begin");
}

TEST_F(LifecycleTest, DestroyAtEndOfFrameDisablesThenDestroysWholeTree) {
    SceneObject* root = Make("root");
    SceneObject* child = Make("child");
    child->GetTransform()->SetParent(root->GetTransform());
    AddRecorder(root, "p");
    AddRecorder(child, "c");
    Step();
    Ref<SceneObject> rootRef = root;
    Ref<SceneObject> childRef = child;
    g_Calls.clear();
    // Only marks the tree; the objects go during the Step below.
    Destroy(root);
    EXPECT_TRUE(rootRef);  // lives until the end of the frame
    Step();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    // The frame's ordinary calls come first in the list, so only the last four are compared. The
    // whole tree is disabled before anything in it is destroyed, parent before child in both
    // rounds.
    std::vector<std::string> tail(g_Calls.end() - 4, g_Calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"p.disable", "c.disable", "p.destroy", "c.destroy"}));
}

TEST_F(LifecycleTest, DestroyedHandleAndMisuseLogErrors) {
    SceneObject* o = Make();
    Ref<SceneObject> ref = o;
    DestroyImmediate(o);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    LogCapture log;
    // The handle already compares equal to null, and destroying through it must log one error
    // instead of crashing.
    Engine::Get().Destroy(ref.Get());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(LifecycleTest, InstantiateCopiesTreeAndRemapsInnerReferences) {
    SceneObject* outside = Make("outside");
    SceneObject* tmpl = Make("tmpl");
    // Kept inactive while the labels and targets are filled in, then activated before copying so
    // that the copy comes out active.
    tmpl->SetActive(false);
    SceneObject* child = Make("child");
    child->GetTransform()->SetParent(tmpl->GetTransform());
    child->GetTransform()->SetLocalPosition({1, 2, 3});
    auto* inner = tmpl->AddComponent<Recorder>();
    inner->Label = "inner";
    inner->Target = child;
    auto* out = child->AddComponent<Recorder>();
    out->Label = "out";
    out->Target = outside;
    tmpl->SetActive(true);
    g_Calls.clear();

    SceneObject* copy = Instantiate(tmpl, Vector3{10, 0, 0}, Quaternion::Identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, tmpl);
    EXPECT_EQ(copy->Name(), "tmpl");
    auto* r = copy->GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Label, "inner");
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    SceneObject* copiedChild = copy->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(r->Target.Get(), copiedChild);  // remapped to the copy
    EXPECT_EQ(copiedChild->GetComponent<Recorder>()->Target.Get(), outside);  // outside stays
    // The copy's root stands at {10, 0, 0} without rotation and the child keeps its local {1, 2,
    // 3}, which adds up to {11, 2, 3}.
    EXPECT_TRUE((copiedChild->GetTransform()->Position() == Vector3{11, 2, 3}));
    // No frame has been stepped: the copies wake inside Instantiate, with their labels already in
    // place.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"inner.wake", "inner.enable", "out.wake", "out.enable"}));
}

TEST_F(LifecycleTest, BehaviourWithoutCallbacksIsNotTicked) {
    SceneObject* o = Make();
    o->AddComponent<Idle>();
    // Idle overrides no callback, so its mask has no bits and no pass has a reason to visit it.
    EXPECT_EQ(o->GetComponent<Idle>()->CallbackMask(), 0u);
    EXPECT_NE(o->AddComponent<Recorder>()->CallbackMask() & kCallbackTick, 0u);
}

}  // namespace
}  // namespace fl::test

namespace fl::test {
namespace {
class Waiter : public Behaviour {
    FL_OBJECT(Waiter, Behaviour)
public:
    // Stays -1 if the wait never ends, which no frame count can match.
    int resumedAtFrame = -1;
    Routine Wait(float seconds) {
        co_await WaitSeconds{seconds};
        resumedAtFrame = Time::FrameCount();
    }
};
FL_REGISTER(Waiter)

// Keeps a cache that is not stored: rebuilt from the stored list after every load or copy.
class Cached : public Behaviour {
    FL_OBJECT(Cached, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Items", Items);
    }
    std::vector<int> Items;
    // Starts at -1 so that a skipped rebuild differs from the 0 an empty list would give.
    int sum = -1;
    int sumAtWake = -1;
    void OnAfterLoad() override {
        // Starting over from zero keeps the sum right if the step runs more than once.
        sum = 0;
        for (int i : Items) sum += i;
    }
    void Wake() override { sumAtWake = sum; }
};
FL_REGISTER(Cached)

TEST_F(LifecycleTest, CopiesRunTheAfterLoadStepBeforeTheyWake) {
    SceneObject* tmpl = Make("template");
    // The copy starts inactive as well, so its wake can be triggered separately below.
    tmpl->SetActive(false);
    auto* c = tmpl->AddComponent<Cached>();
    c->Items = {1, 2, 3};
    auto* copy = Instantiate(tmpl)->GetComponent<Cached>();
    copy->GetSceneObject()->SetActive(true);
    // 1 + 2 + 3; it would be -1 if Wake ran before OnAfterLoad.
    EXPECT_EQ(copy->sumAtWake, 6);
    // Here the target object is active, so the copied component wakes during the call and the
    // after-load step has to come first inside it.
    auto* other = static_cast<Cached*>(Engine::Get().CopyComponent(c, Make("other")));
    EXPECT_EQ(other->sum, 6);
    EXPECT_EQ(other->sumAtWake, 6);
}

// Throws from its frame update; the frame and the other behaviours go on.
class Thrower : public Behaviour {
    FL_OBJECT(Thrower, Behaviour)
public:
    int ticks = 0;
    void Tick() override {
        // Counted before the throw, so a total of 2 proves the component is ticked again after its
        // first exception.
        ++ticks;
        throw std::out_of_range("Cannot select a random element from an empty list");
    }
};
FL_REGISTER(Thrower)

TEST_F(LifecycleTest, AnExceptionLeavingACallbackIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    auto* thrower = Make("thrower")->AddComponent<Thrower>();
    AddRecorder(Make("after"), "after", 10);
    Step(2);
    EXPECT_EQ(thrower->ticks, 2);
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "after.tick"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Tick of thrower (Thrower) stopped by an exception: Cannot select a random element from an "
                        "empty list"),
              2);
    // The line's context names the object the component sits on.
    EXPECT_EQ(log.Entries().front().context, "thrower");
}

// Float frame times add up to a hair under the wait: five 0.02 s frames still make 0.1 s.
TEST_F(LifecycleTest, WaitSecondsResumesInTheFrameThatReachesTheWait) {
    auto* w = Make("waiter")->AddComponent<Waiter>();
    const int start = Time::FrameCount();
    w->StartRoutine(w->Wait(0.1f));
    // One frame more than needed, so a routine that resumes a frame late gives start + 6 and fails
    // on the number.
    Step(6, 0.02f);
    EXPECT_EQ(w->resumedAtFrame, start + 5);
}
}  // namespace
}  // namespace fl::test

namespace fl::test {
namespace {

// Made and destroyed outside a frame, before its first frame: the queued first-frame step must
// neither run nor touch the freed object.
TEST_F(LifecycleTest, ABehaviourDestroyedBeforeItsFirstFrameNeverBegins) {
    // The control: its begin call shows that the first-frame step did run, so the missing
    // "gone.begin" means something.
    SceneObject* kept = Make("Kept");
    AddRecorder(kept, "kept");
    SceneObject* gone = Make("Gone");
    AddRecorder(gone, "gone");
    DestroyImmediate(gone);
    g_Calls.clear();
    Step();
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "kept.begin"), 1);
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "gone.begin"), 0);
}

}  // namespace
}  // namespace fl::test
