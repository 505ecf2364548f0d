/*
 * Runs route-walking, target-following and tilting components through engine frames and checks the
 * positions, angles, waypoint indices and warnings that come out. The route tests share a fixture
 * that builds a three-waypoint path and a walker and spends one frame of zero length on start-up;
 * each test then places the walker afresh and steps. The follower tests share a target turned by
 * 90 degrees, so that the space of the offset shows in the follower's position. The last test has
 * no fixture and resets the engine itself at both ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/template/EditorPathScript.h"
#include "game/template/LookToCamera.h"
#include "game/template/MoveOnPathScript.h"
#include "game/template/TransformFollower.h"
#include "support/EngineTest.h"
#include "support/Near.h"

namespace {

using fl::Vector3;

// Takes the label before the tolerance, so most calls can leave the tolerance at 1e-4; the Euler
// angle checks pass a looser 1e-3.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what, float tolerance = 1e-4f) {
    fl::test::ExpectNear(a, b, tolerance, what);
}

// A route "Path" with waypoints at x = 0, 10 and 20, the last one nested under the second.
class RouteTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fl::SceneObject* path = Make("Path");
        fl::Transform* a = Make("A")->GetTransform();
        fl::Transform* b = Make("B")->GetTransform();
        fl::Transform* c = Make("C")->GetTransform();
        a->SetParent(path->GetTransform());
        b->SetParent(path->GetTransform());
        c->SetParent(b);
        // These are world positions and C moves with B, so B has to be placed before C. The other
        // way round, moving B by 10 would carry C from 20 to 30.
        a->SetPosition({0, 0, 0});
        b->SetPosition({10, 0, 0});
        c->SetPosition({20, 0, 0});
        route = path->AddComponent<EditorPathScript>();
        walker = Make("Walker")->AddComponent<MoveOnPathScript>();
        // Far from all three waypoints, so standing at x = 0 after the first frame can only be the
        // component's doing.
        walker->GetTransform()->SetPosition({-50, 0, 0});
        Step(1, 0.0f);  // first frame: finds the route and stands on waypoint 0
    }
    // Puts the walker somewhere on the route and lets it go.
    void Start(const Vector3& at, int waypoint, float speed) {
        walker->GetTransform()->SetPosition(at);
        walker->CurrentWayPointID = waypoint;
        walker->speed = speed;
        walker->isStart = true;
    }
    Vector3 Position() const { return walker->GetTransform()->Position(); }
    EditorPathScript* route = nullptr;
    MoveOnPathScript* walker = nullptr;
};

TEST_F(RouteTest, FindsThePathByNameAndStandsOnTheFirstWaypoint) {
    EXPECT_EQ(walker->PathToFollow.Get(), route);
    ASSERT_EQ(route->path_objs.size(), 3u) << "waypoints gathered at any depth";
    EXPECT_EQ(route->path_objs[2]->GetSceneObject()->Name(), "C");
    ExpectNear(Position(), {0, 0, 0}, "on waypoint 0");
    // Start has not been called, so five frames of normal length must leave the walker where it
    // is.
    Step(5);
    ExpectNear(Position(), {0, 0, 0}, "still until started");
}

// Reached is judged by the distance before the frame's move.
TEST_F(RouteTest, AWaypointCountsAsReachedByTheDistanceBeforeTheMove) {
    struct Case {
        const char* what;
        Vector3 at;
        int waypoint;
        float speed;  // frames are 0.02 s
        Vector3 after;
        int idAfter;
    };
    // The step is speed times 0.02 s. Speed 100 gives 2, which from 8.5 would overshoot to 10.5
    // but is cut off at the waypoint. The third row shows that the move still uses the old index:
    // the walker goes on from 19.5 to 19.7, toward waypoint 2, in the same frame that sets the
    // index back to 0.
    const Case cases[] = {
        {"1.5 left, step of 2: lands, index stays", {8.5f, 0, 0}, 1, 100, {10, 0, 0}, 1},
        {"0.8 left, step of 0.2: index moves on", {9.2f, 0, 0}, 1, 10, {9.4f, 0, 0}, 2},
        {"last waypoint within 1: back to 0", {19.5f, 0, 0}, 2, 10, {19.7f, 0, 0}, 0},
        {"far away", {3, 0, 0}, 1, 10, {3.2f, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        Start(c.at, c.waypoint, c.speed);
        Step();
        ExpectNear(Position(), c.after, c.what);
        EXPECT_EQ(walker->CurrentWayPointID, c.idAfter) << c.what;
    }
    // The first case's landing advances the index one frame later.
    Start({8.5f, 0, 0}, 1, 100);
    // The first frame starts 1.5 away and lands without advancing; the second starts at distance 0
    // and moves the index to 2.
    Step(2);
    EXPECT_EQ(walker->CurrentWayPointID, 2);
}

TEST_F(RouteTest, WalksTheRouteAsARingAndTurnsTowardItsWaypoint) {
    walker->rotationSpeed = 50;  // turns fully within a frame
    Start({0, 0, 0}, 0, 10);
    std::string visits;
    int last = -1;
    // A lap is about 40 units long and a step is 10 * 0.02 = 0.2, so a lap takes about 200 frames
    // and 600 frames give nearly three. Only the first seven index changes are compared.
    for (int frame = 0; frame < 600; ++frame) {
        Step();
        // The assignment inside the call records the index as it is appended, so a waypoint is
        // written once per change. Starting from -1 makes the first frame's index count as a
        // change.
        if (walker->CurrentWayPointID != last) visits += std::to_string(last = walker->CurrentWayPointID);
    }
    EXPECT_EQ(visits.substr(0, 7), "1201201");
    Start({5, 0, 0}, 1, 10);
    Step();
    // DeltaAngle measures the short way round, so a yaw reported as 270 also passes where -90 is
    // expected.
    EXPECT_NEAR(fl::Mathf::DeltaAngle(walker->GetTransform()->EulerAngles().y, 90), 0, 1e-2f) << "faces +x";
    Start({15, 0, 0}, 0, 10);
    Step();
    EXPECT_NEAR(fl::Mathf::DeltaAngle(walker->GetTransform()->EulerAngles().y, -90), 0, 1e-2f) << "faces back to 0";
}

TEST_F(RouteTest, ABrokenRouteLeavesTheWalkerStillAndSaysSoOnce) {
    fl::LogCapture log;
    Start({5, 0, 0}, 7, 10);  // no waypoint 7
    Step();
    EXPECT_EQ(walker->CurrentWayPointID, 0) << "starts again from the first waypoint";
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Warning), 1);

    route->path_objs.clear();
    // Placed again because the frame above may have moved the walker once its index was back at 0.
    walker->GetTransform()->SetPosition({5, 0, 0});
    Step(3);
    ExpectNear(Position(), {5, 0, 0}, "empty route");

    fl::SceneObject* lone = Make("Lone");
    lone->GetTransform()->SetPosition({1, 2, 3});
    auto* stray = lone->AddComponent<MoveOnPathScript>();
    stray->isStart = true;
    stray->speed = 10;
    // The stray looks for its route by name on its first frame, so renaming the path before the
    // Step leaves it with nothing to walk.
    route->GetSceneObject()->SetName("Elsewhere");
    Step(3);
    ExpectNear(lone->GetTransform()->Position(), {1, 2, 3}, "no \"Path\" to walk");
}

TEST_F(RouteTest, ADestroyedWaypointIsPassedOver) {
    fl::DestroyImmediate(route->path_objs[1]->GetSceneObject());  // takes C, its child, too
    // Only C's entry is removed. The list is then A followed by the destroyed B, so waypoint 1 is
    // a dead entry at the end and passing over it wraps the index to 0.
    route->path_objs.erase(route->path_objs.begin() + 2);
    Start({0, 0, 0}, 1, 10);
    Step();
    EXPECT_EQ(walker->CurrentWayPointID, 0);
}

// ---- TransformFollower ----

class FollowerTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        target = Make("Target")->GetTransform();
        target->SetPosition({5, 0, 0});
        target->SetEulerAngles({0, 90, 0});
        follower = Make("Follower")->AddComponent<TransformFollower>();
        follower->SetTarget(target);
        follower->SetOffsetPosition({0, 1, -2});
    }
    fl::Transform* target = nullptr;
    TransformFollower* follower = nullptr;
};

TEST_F(FollowerTest, TheOffsetTurnsWithTheTargetOrKeepsItsDirection) {
    struct Case {
        fl::Space space;
        Vector3 at;
    };
    // The target's 90 degree yaw turns its local +z to world +x. In Self space the offset (0, 1,
    // -2) therefore becomes (-2, 1, 0), and 5 - 2 gives (3, 1, 0). In World space it is added
    // unturned, giving (5, 1, -2).
    const Case cases[] = {{fl::Space::Self, {3, 1, 0}}, {fl::Space::World, {5, 1, -2}}};
    // With look-at off the follower takes over the target's rotation, in either offset space.
    follower->SetLookAt(false);
    for (const Case& c : cases) {
        follower->SetOffsetPositionSpace(c.space);
        Step();
        const std::string what = c.space == fl::Space::Self ? "self" : "world";
        ExpectNear(follower->GetTransform()->Position(), c.at, what);
        EXPECT_LT(fl::Quaternion::Angle(follower->GetTransform()->Rotation(), target->Rotation()), 1e-2f) << what;
    }
}

TEST_F(FollowerTest, LooksAtTheLookAtPointPlusItsOffset) {
    fl::Transform* look = Make("Look")->GetTransform();
    look->SetPosition({3, 1, 10});
    follower->SetTargetLookAt(look);
    follower->SetOffsetRotation({0, 0, 0});
    Step();  // at (3, 1, 0): looks along +z
    EXPECT_NEAR(fl::Mathf::DeltaAngle(follower->GetTransform()->EulerAngles().y, 0), 0, 1e-2f);
    // The rotation offset is added to the look-at point as a position, not as angles: (3, 1, 10) +
    // (10, 0, -10) = (13, 1, 0).
    follower->SetOffsetRotation({10, 0, -10});
    // Refresh applies the new offset at once, without a frame in between.
    follower->Refresh();  // now looks at (13, 1, 0): along +x
    EXPECT_NEAR(fl::Mathf::DeltaAngle(follower->GetTransform()->EulerAngles().y, 90), 0, 1e-2f);
}

TEST_F(FollowerTest, MissingReferences) {
    fl::LogCapture log;
    follower->SetTargetLookAt(nullptr);
    Step(2);
    ExpectNear(follower->GetTransform()->Position(), {3, 1, 0}, "follows without a look-at target");
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Warning), 1) << "said once";
    log.Clear();
    // A missing look-at target is reported once and following goes on; a missing target is
    // reported on each frame and the follower is no longer placed.
    follower->SetTarget(nullptr);
    follower->GetTransform()->SetPosition({7, 7, 7});
    Step(3);
    EXPECT_EQ(log.Count(fl::LogLevel::Warning, "Missing target ref !"), 3) << "every frame";
    ExpectNear(follower->GetTransform()->Position(), {7, 7, 7}, "left where it is");
}

// ---- LookToCamera ----

TEST(LookToCameraTest, TiltsOnceAndCentresOnTheParentsAxis) {
    fl::Engine::Get().Reset();
    fl::Transform* parent = fl::SceneObject::Create("Holder")->GetTransform();
    parent->SetPosition({4, 0, 4});
    parent->SetEulerAngles({0, 45, 0});
    fl::SceneObject* o = fl::SceneObject::Create("Label");
    // Inactive until the angle is set, so the component starts up with 30 and not with its
    // default.
    o->SetActive(false);
    o->GetTransform()->SetParent(parent, false);
    o->GetTransform()->SetLocalPosition({3, 2, 5});
    o->AddComponent<LookToCamera>()->angle = 30;
    o->SetActive(true);
    fl::Engine::Get().Step(0.02f);
    // The local x and z offsets are cleared and the height of 2 is kept. The tilt is set in world
    // terms, so the parent's 45 degree yaw does not show in the angles.
    ExpectNear(o->GetTransform()->LocalPosition(), {0, 2, 0}, "centred");
    ExpectNear(o->GetTransform()->EulerAngles(), {30, 0, 0}, "tilted in world terms", 1e-3f);
    // Turned by hand after the first frame: a tilt applied on every frame would overwrite these
    // angles.
    o->GetTransform()->SetEulerAngles({0, 10, 0});
    fl::Engine::Get().Step(0.02f);
    ExpectNear(o->GetTransform()->EulerAngles(), {0, 10, 0}, "only once", 1e-3f);
    fl::Engine::Get().Reset();
}

}  // namespace
