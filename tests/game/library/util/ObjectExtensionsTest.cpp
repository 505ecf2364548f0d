/*
 * Runs the helpers for transforms, scene objects, components, layer masks and vectors against a
 * live engine and checks the outcome through the engine's own getters. Most tests build a small
 * hierarchy with Make and Child, call one helper and compare positions, pointers or copied fields.
 * The tables whose cases build objects reset the engine at the top of each pass, so a pointer from
 * one pass must not be used in the next. Delayed actions advance only through Step, and the error
 * tests open a LogCapture before the calls whose messages they count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "game/library/util/ObjectExtensions.h"
#include "support/EngineTest.h"
#include "support/Near.h"

namespace {

using fl::SceneObject;
using fl::Transform;
using fl::Vector3;

class ObjectExtensionsTest : public fl::test::EngineTest {
protected:
    // Children take their index from the order of these calls under one parent: the first gets 0,
    // the second 1. The path tests and the search-order test depend on that, so reordering calls
    // changes what they prove.
    static Transform* Child(Transform* parent, const std::string& name) {
        SceneObject* o = Make(name);
        o->GetTransform()->SetParent(parent, false);
        return o->GetTransform();
    }
};

// The default tolerance absorbs the rounding of world-to-local and Euler conversions; exact
// comparison would fail on values that are right.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) { fl::test::ExpectNear(a, b, eps); }

// ---- per-axis setters ----

struct AxisCase {
    const char* name;
    void (*set)(Transform*, float);
    // Must read the same space the setter writes. With the parent at x = 10, setPosX(7) gives
    // world x = 7 but local x = -3, so pairing it with LocPos would fail a correct setter.
    Vector3 (*read)(const Transform&);
    float value;  // never the component already there, so a setter that writes nothing fails
    Vector3 expected;
};

// Free functions give all the getters one plain pointer type that fits the read column of the
// table.
Vector3 Pos(const Transform& t) { return t.Position(); }
Vector3 LocPos(const Transform& t) { return t.LocalPosition(); }
Vector3 Rot(const Transform& t) { return t.EulerAngles(); }
Vector3 LocRot(const Transform& t) { return t.LocalEulerAngles(); }
Vector3 Scale(const Transform& t) { return t.LocalScale(); }

TEST_F(ObjectExtensionsTest, EachAxisSetterReplacesOneComponentAndKeepsTheOtherTwo) {
    // Start: local position (1, 2, 3) under a parent at (10, 0, 0) → world (11, 2, 3); Euler (10, 20, 30)
    // both local and world (the parent is not rotated); local scale (2, 3, 4).
    const AxisCase cases[] = {
        {"setPosX", TransformExtensions::setPosX, Pos, 7, {7, 2, 3}},
        {"setPosY", TransformExtensions::setPosY, Pos, 7, {11, 7, 3}},
        {"setPosZ", TransformExtensions::setPosZ, Pos, 7, {11, 2, 7}},
        {"setPosLocX", TransformExtensions::setPosLocX, LocPos, 7, {7, 2, 3}},
        {"setPosLocY", TransformExtensions::setPosLocY, LocPos, 7, {1, 7, 3}},
        {"setPosLocZ", TransformExtensions::setPosLocZ, LocPos, 7, {1, 2, 7}},
        {"setRotX", TransformExtensions::setRotX, Rot, 30, {30, 20, 30}},
        {"setRotY", TransformExtensions::setRotY, Rot, 30, {10, 30, 30}},
        {"setRotZ", TransformExtensions::setRotZ, Rot, 50, {10, 20, 50}},
        {"setRotLocX", TransformExtensions::setRotLocX, LocRot, 30, {30, 20, 30}},
        {"setRotLocY", TransformExtensions::setRotLocY, LocRot, 30, {10, 30, 30}},
        {"setRotLocZ", TransformExtensions::setRotLocZ, LocRot, 50, {10, 20, 50}},
        {"setScaleX", TransformExtensions::setScaleX, Scale, 7, {7, 3, 4}},
        {"setScaleY", TransformExtensions::setScaleY, Scale, 7, {2, 7, 4}},
        {"setScaleZ", TransformExtensions::setScaleZ, Scale, 7, {2, 3, 7}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case keeps a value written by one setter from satisfying the check of
        // a later one.
        fl::Engine::Get().Reset();
        Transform* parent = Make("Parent")->GetTransform();
        parent->SetPosition({10, 0, 0});
        Transform* t = Child(parent, "T");
        t->SetLocalPosition({1, 2, 3});
        t->SetLocalEulerAngles({10, 20, 30});
        t->SetLocalScale({2, 3, 4});
        // Guards the table itself. The smallest real change is setScaleZ, from 4 to 7, a distance
        // of 3; a case whose expected value equals the start would pass even if the setter did
        // nothing.
        ASSERT_GT(Vector3::Distance(c.read(*t), c.expected), 1.0f) << "the case must change something";
        c.set(t, c.value);
        ExpectNear(c.read(*t), c.expected);
    }
}

TEST_F(ObjectExtensionsTest, ResetTransformationPutsAChildOfAMovedParentAtTheWorldOrigin) {
    Transform* parent = Make("Parent")->GetTransform();
    parent->SetPosition({5, -2, 3});
    parent->SetLocalScale({2, 2, 2});
    Transform* t = Child(parent, "T");
    t->SetLocalPosition({1, 1, 1});
    t->SetLocalEulerAngles({0, 45, 0});
    t->SetLocalScale({3, 3, 3});

    // Position is reset in world space, rotation and scale in local space. The parent's scale of 2
    // therefore still acts on the child afterwards, and the local position has to be non-zero to
    // cancel the parent's offset.
    TransformExtensions::ResetTransformation(t);

    ExpectNear(t->Position(), {0, 0, 0});
    // Per axis this is (0 - parent position) / parent scale: (0 - 5) / 2 = -2.5, (0 + 2) / 2 = 1,
    // (0 - 3) / 2 = -1.5.
    ExpectNear(t->LocalPosition(), {-2.5f, 1, -1.5f});  // the parent's scale halves the local offset
    EXPECT_EQ(t->LocalRotation(), fl::Quaternion::Identity());
    ExpectNear(t->LocalScale(), {1, 1, 1});
}

TEST_F(ObjectExtensionsTest, ANoneTransformLogsAnErrorAndChangesNothing) {
    fl::LogCapture log;
    TransformExtensions::setPosX(nullptr, 1);
    TransformExtensions::ResetTransformation(nullptr);
    // An empty path normally returns its start, so a null result alone would prove little; the
    // third error counted below shows that the start is checked even when there is no index to
    // follow.
    EXPECT_EQ(TransformExtensions::GetChild(nullptr, {}), nullptr);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 3);
}

// ---- child paths ----

TEST_F(ObjectExtensionsTest, GetChildFollowsAPathOfIndices) {
    SceneObject* root = Make("Root");
    Transform* a = Child(root->GetTransform(), "A");
    Transform* b = Child(root->GetTransform(), "B");
    // B0 takes index 0 so that B1 is reached through a non-zero index. The path {1, 1, 0} then
    // goes Root to B, B to B1, B1 to B10.
    Child(b, "B0");
    Transform* b1 = Child(b, "B1");
    Transform* b10 = Child(b1, "B10");

    struct Case {
        std::vector<int> path;
        Transform* expected;
    };
    const Case cases[] = {
        {{}, root->GetTransform()},  // an empty path is the start itself
        {{0}, a},
        {{1, 1}, b1},
        {{1, 1, 0}, b10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransformExtensions::GetChild(root->GetTransform(), c.path), c.expected);
        EXPECT_EQ(SceneObjectExtensions::GetChild(root, c.path), c.expected);
    }
    // The overload with a plain integer goes down a single level, the same as a path with one
    // index.
    EXPECT_EQ(SceneObjectExtensions::GetChild(root, 1), b);
}

TEST_F(ObjectExtensionsTest, AnIndexOutsideTheChildListLogsAnErrorAndGivesNone) {
    SceneObject* root = Make("Root");
    Child(root->GetTransform(), "A");
    fl::LogCapture log;
    // The first index is valid and leads to A; the second fails because A has no children. A walk
    // that breaks off halfway must give null, not the last transform it reached.
    EXPECT_EQ(TransformExtensions::GetChild(root->GetTransform(), {0, 0}), nullptr);
    EXPECT_EQ(SceneObjectExtensions::GetChild(root, 3), nullptr);
    EXPECT_EQ(TransformExtensions::GetChild(root->GetTransform(), {-1}), nullptr);
    // One error per failed call, whether the index is too large, negative or fails on the second
    // level.
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 3);
}

// ---- deep child search ----

TEST_F(ObjectExtensionsTest, BreadthFirstFindsTheShallowestMatchDepthFirstTheFirstInPreOrder) {
    // A has the children B and C; B has the child D; C and D bear the searched name.
    Transform* a = Make("A")->GetTransform();
    // B must be created before C. Pre-order then visits B, D, C and meets D first, while level
    // order visits A, B, C, D and meets C first. With C created first both searches would return C
    // and the test could not tell them apart.
    Transform* b = Child(a, "B");
    Transform* c = Child(a, "C");
    Transform* d = Child(b, "D");
    c->GetSceneObject()->SetName("Target");
    d->GetSceneObject()->SetName("Target");

    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(a, "Target"), c);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(a, "Target"), d);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(a, "target"), nullptr);  // case counts
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(a, "Nobody"), nullptr);
}

TEST_F(ObjectExtensionsTest, OnlyTheBreadthFirstSearchTestsTheParentItself) {
    Transform* parent = Make("Fill")->GetTransform();
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(parent, "Fill"), parent);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(parent, "Fill"), nullptr);
    // The same name now sits two levels down. Breadth-first still stops at the parent, which it
    // tests before any child; depth-first starts below the parent and so finds this one.
    Transform* inner = Child(Child(parent, "Box"), "Fill");
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(parent, "Fill"), parent);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(parent, "Fill"), inner);
}

TEST_F(ObjectExtensionsTest, DeepSearchesWalkAVeryDeepChainWithoutRecursion) {
    Transform* root = Make("Root")->GetTransform();
    Transform* t = root;
    // Each new link hangs under the previous one, giving 3000 levels with the match at the very
    // bottom. Both searches must go through the whole chain, where a call stack growing with depth
    // could run out.
    for (int i = 0; i < 3000; ++i) t = Child(t, "Link");
    t->GetSceneObject()->SetName("End");
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(root, "End"), t);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(root, "End"), t);
}

// ---- layer masks ----

TEST_F(ObjectExtensionsTest, LayerMaskContainsTestsTheLayerModulo32) {
    const fl::LayerMask mask{(1u << 1) | (1u << 31)};
    struct Case {
        int layer;
        bool expected;
    };
    // The index wraps into 0 to 31 before the bit is tested: 33 and 65 become 1, 63 becomes 31, 32
    // becomes 0. The -1 case must become 31, which the C++ remainder does not give, since -1 % 32
    // is -1. Shifting a 32-bit value by an unwrapped index outside that range would be undefined.
    const Case cases[] = {{1, true}, {33, true}, {65, true}, {0, false}, {32, false},
                          {31, true}, {63, true}, {-1, true}, {2, false}};
    for (const Case& c : cases) EXPECT_EQ(LayerMaskExtensions::Contains(mask, c.layer), c.expected) << c.layer;
    // Compiles only while Contains and Everything can both be evaluated at compile time.
    static_assert(LayerMaskExtensions::Contains(fl::LayerMask::Everything(), 7));
}

// ---- random vectors ----

TEST_F(ObjectExtensionsTest, RandomVector3StaysInItsBoxesAndDrawsXThenYThenZ) {
    fl::Random::InitState(7);
    for (int i = 0; i < 500; ++i) {
        // The three numbers are half extents around zero: 1 gives x from -1 to 1, and 0 pins y to
        // exactly 0. The leading vector does not shift the box, or the results would lie near 100.
        const Vector3 v = VectorExtensions::RandomVector3({100, 100, 100}, 1, 0, 2);
        EXPECT_GE(v.x, -1);
        EXPECT_LE(v.x, 1);
        EXPECT_EQ(v.y, 0);
        EXPECT_GE(v.z, -2);
        EXPECT_LE(v.z, 2);
    }
    fl::Random::InitState(11);
    const float x = fl::Random::Range(-1.0f, 2.0f);
    const float y = fl::Random::Range(3.0f, 4.0f);
    const float z = fl::Random::Range(-6.0f, -5.0f);
    // Seeding again with 11 replays the same sequence, so the three draws inside the helper must
    // equal those above bit for bit. Drawing the axes in another order would hand each range a
    // different random number.
    fl::Random::InitState(11);
    const Vector3 v = VectorExtensions::RandomVector3(Vector3::Zero(), -1, 2, 3, 4, -6, -5);
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// ---- copying a component ----

class Tuned : public fl::Behaviour {
    FL_OBJECT(Tuned, fl::Behaviour)
public:
    // CopyComponent carries the members named here, whatever their access. NotStored is left out
    // on purpose, so a copy keeps its initial 0 although the original holds 9.
    template <class V>
    void Fields(V& v) {
        v("Speed", Speed);
        v("m_Label", m_Label);
    }
    float Speed = 1;
    int NotStored = 0;
    void SetLabel(std::string s) { m_Label = std::move(s); }
    const std::string& Label() const { return m_Label; }

private:
    std::string m_Label;
};
FL_REGISTER(Tuned)

TEST_F(ObjectExtensionsTest, CopyComponentCopiesTheStoredFieldsPublicOrNotAndNothingElse) {
    SceneObject* source = Make("Source");
    auto* original = source->AddComponent<Tuned>();
    original->Speed = 4.5f;
    original->SetLabel("fast");
    original->NotStored = 9;
    SceneObject* destination = Make("Destination");

    Tuned* copy = SceneObjectExtensions::CopyComponent(destination, original);

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSceneObject(), destination);
    EXPECT_EQ(copy->Speed, 4.5f);
    EXPECT_EQ(copy->Label(), "fast");
    EXPECT_EQ(copy->NotStored, 0);
    EXPECT_EQ(destination->GetComponent<Tuned>(), copy);
    // Through the base type the copy is still of the concrete type.
    fl::Component* asBase = SceneObjectExtensions::CopyComponent(destination, static_cast<fl::Component*>(original));
    EXPECT_NE(dynamic_cast<Tuned*>(asBase), nullptr);
}

// ---- delayed actions ----

class Host : public fl::Behaviour {
    // Empty on purpose: it only gives Invoke a behaviour to tie the routine to.
    FL_OBJECT(Host, fl::Behaviour)
};
FL_REGISTER(Host)

TEST_F(ObjectExtensionsTest, InvokeRunsTheActionOnceAfterItsDelayInGameTime) {
    struct Case {
        float delay;
        int framesBefore;  // frames of 0.1 s in which the action has not run yet
    };
    // Started before the first frame: a delay of 0 still waits for it; 0.1 s has passed after it, 0.15 s
    // after the second frame, 0.25 s after the third.
    const Case cases[] = {{0, 0}, {0.1f, 0}, {0.15f, 1}, {0.25f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        fl::Engine::Get().Reset();
        Host* host = Make("Host")->AddComponent<Host>();
        int calls = 0;
        // The action holds calls by reference, so it must have run or been dropped before this
        // pass ends and calls goes out of scope.
        fl::RoutineHandle h = ComponentExtensions::Invoke(host, [&] { ++calls; }, c.delay);
        EXPECT_TRUE(h.IsRunning());
        EXPECT_EQ(calls, 0);  // never inside the call
        for (int i = 0; i < c.framesBefore; ++i) {
            Step(1, 0.1f);
            EXPECT_EQ(calls, 0) << "frame " << i + 1;
        }
        // The frame that reaches the delay. For 0.15 the loop above ran one frame (0.1 s, too
        // early) and this one brings the time to 0.2 s.
        Step(1, 0.1f);
        EXPECT_EQ(calls, 1);
        Step(5, 0.1f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ObjectExtensionsTest, InvokeFollowsTheTimeScale) {
    Host* host = Make("Host")->AddComponent<Host>();
    int calls = 0;
    fl::Time::SetTimeScale(0.5f);
    ComponentExtensions::Invoke(host, [&] { ++calls; }, 0.2f);
    // At scale 0.5 a frame of 0.1 s adds 0.05 s, so the delay of 0.2 s is reached on the fourth
    // frame; in unscaled time it would have been the second.
    Step(3, 0.1f);  // 0.15 s of game time
    EXPECT_EQ(calls, 0);
    Step(1, 0.1f);
    EXPECT_EQ(calls, 1);
    // The scale is set through a static call, not on the host, so it is put back by hand.
    fl::Time::SetTimeScale(1);
}

TEST_F(ObjectExtensionsTest, TheDelayedActionIsDroppedWithItsBehaviour) {
    struct Case {
        const char* how;
        void (*end)(Host*);
    };
    const Case cases[] = {
        {"destroyed", [](Host* h) { fl::DestroyImmediate(h); }},
        {"object destroyed", [](Host* h) { fl::Destroy(h->GetSceneObject()); }},
        {"object deactivated", [](Host* h) { h->GetSceneObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fl::Engine::Get().Reset();
        Host* host = Make("Host")->AddComponent<Host>();
        int calls = 0;
        // The delay outlasts the single frame before c.end, so the action is still pending when
        // its host goes. The ten frames after that add 1 s, well past the 0.3 s.
        ComponentExtensions::Invoke(host, [&] { ++calls; }, 0.3f);
        Step(1, 0.1f);
        c.end(host);
        Step(10, 0.1f);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(ObjectExtensionsTest, InvokeWithoutAnActionOrARunningBehaviourStartsNothing) {
    Host* host = Make("Host")->AddComponent<Host>();
    fl::LogCapture log;
    EXPECT_FALSE(ComponentExtensions::Invoke(host, nullptr, 1));
    EXPECT_FALSE(ComponentExtensions::Invoke(nullptr, [] {}, 1));
    // Comparisons with NaN are false, so a wait on such a delay has no meaningful end; it is
    // refused before a routine starts.
    EXPECT_FALSE(ComponentExtensions::Invoke(host, [] {}, std::numeric_limits<float>::quiet_NaN()));
    // Comes last because an inactive host is itself a reason for refusal and would hide what the
    // calls above test.
    host->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(ComponentExtensions::Invoke(host, [] {}, 1));
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 4);
}

}  // namespace
