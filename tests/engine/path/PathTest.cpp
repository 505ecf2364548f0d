/*
 * Tests paths made of straight segments, first as plain Path values and then through the
 * PathHolder component. A Path is queried in two directions: from a point in space to the nearest
 * place on it, and from a distance along it to a position and heading. PathHolder keeps its points
 * in the space of its object, and GetPath returns them as a world-space Path that follows both the
 * transform and edits to the list. Broken input must still give finite answers, with an error
 * logged for points that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/path/Path.h"
#include "support/EngineTest.h"
#include "support/Near.h"

namespace fl::test {
namespace {

// Fixes the tolerance for the whole file and passes on a label, so a failure inside a loop can be
// traced to its case.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) { fl::test::ExpectNear(a, b, 1e-4f, what); }

// An L: 10 units along +x, then 10 along +z.
Path LPath() { return Path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}); }

TEST(PathTest, ClosestPointAndDistanceAlongThePath) {
    const Path path = LPath();
    EXPECT_FLOAT_EQ(path.Length(), 20);
    struct Case {
        Vector3 query, point;
        float distance;
    };
    // The distance runs along the path to the closest point. For the query (12, 0, 4) that is the
    // full first leg of 10 plus 4 on the second. Points beyond an end clamp to that end.
    const Case cases[] = {
        {{5, 3, 0}, {5, 0, 0}, 5},        // above the first leg
        {{12, 0, 4}, {10, 0, 4}, 14},     // beside the second leg
        {{-5, 0, -1}, {0, 0, 0}, 0},      // before the start
        {{20, 0, 20}, {10, 0, 10}, 20},   // past the end
        {{10, 0, 0}, {10, 0, 0}, 10},     // on the corner
    };
    for (const Case& c : cases) {
        const std::string what = "query (" + std::to_string(c.query.x) + ", " + std::to_string(c.query.z) + ")";
        ExpectNear(path.ClosestPoint(c.query), c.point, what);
        EXPECT_NEAR(path.ClosestDistance(c.query), c.distance, 1e-4f) << what;
    }
}

TEST(PathTest, PointAndHeadingAtADistanceLoopOrStop) {
    const Path path = LPath();
    struct Case {
        float distance;
        PathEndMode end;
        Vector3 point;
        // Yaw is in degrees about y: 90 faces +x and 0 faces +z.
        float yaw;
    };
    // The path is 20 long, so in Loop mode 25 becomes 5 and -5 becomes 15. In Stop mode the
    // distance is held at the nearest end and the heading is that of the segment there.
    const Case cases[] = {
        {5, PathEndMode::Loop, {5, 0, 0}, 90},
        {15, PathEndMode::Loop, {10, 0, 5}, 0},
        {25, PathEndMode::Loop, {5, 0, 0}, 90},   // wraps past the end
        {-5, PathEndMode::Loop, {10, 0, 5}, 0},   // and before the start
        {25, PathEndMode::Stop, {10, 0, 10}, 0},
        {-5, PathEndMode::Stop, {0, 0, 0}, 90},
    };
    for (const Case& c : cases) {
        const std::string what = "distance " + std::to_string(c.distance) + (c.end == PathEndMode::Loop ? " loop" : " stop");
        ExpectNear(path.PointAtDistance(c.distance, c.end), c.point, what);
        const Vector3 e = path.RotationAtDistance(c.distance, c.end).EulerAngles();
        // DeltaAngle makes 359.999 and 0 count as close, which a plain subtraction would not.
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.yaw), 0, 1e-3f) << what;
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, 0), 0, 1e-3f) << what;
    }
}

TEST(PathTest, AClosedPathRunsBackToItsFirstPoint) {
    // The flag adds a fourth side from (0, 0, 10) back to the start, so the length is 40 and not
    // 30.
    const Path square({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_FLOAT_EQ(square.Length(), 40);
    ExpectNear(square.PointAtDistance(35), {0, 0, 5}, "on the closing side");
    EXPECT_NEAR(Mathf::DeltaAngle(square.RotationAtDistance(35).EulerAngles().y, 180), 0, 1e-3f);
    // The nearest point is (0, 0, 2) on the closing side: 30 for the first three sides plus 8.
    EXPECT_NEAR(square.ClosestDistance({-1, 0, 2}), 38, 1e-4f);
}

// Paths too short to have a direction answer without NaN: the one point they have, or zero.
TEST(PathTest, ShortAndBrokenQueriesGiveNoNaN) {
    const Path empty;
    const Path single({{3, 1, 2}});
    // The first segment has zero length and so no direction of its own.
    const Path doubled({{1, 0, 0}, {1, 0, 0}, {1, 0, 4}});
    ExpectNear(empty.ClosestPoint({5, 5, 5}), Vector3::Zero(), "empty closest");
    EXPECT_EQ(empty.ClosestDistance({5, 5, 5}), 0);
    ExpectNear(empty.PointAtDistance(3), Vector3::Zero(), "empty point");
    EXPECT_EQ(empty.RotationAtDistance(3), Quaternion::Identity());
    ExpectNear(single.ClosestPoint({9, 9, 9}), {3, 1, 2}, "single closest");
    ExpectNear(single.PointAtDistance(7), {3, 1, 2}, "single point");
    EXPECT_EQ(single.RotationAtDistance(7), Quaternion::Identity());
    ExpectNear(doubled.PointAtDistance(0), {1, 0, 0}, "repeated point");
    EXPECT_NEAR(Mathf::DeltaAngle(doubled.RotationAtDistance(0).EulerAngles().y, 0), 0, 1e-3f)
        << "the heading comes from the first real segment";
    // Comparisons with NaN are false, so ordinary range checks can let it through. The test asks
    // for a finite point without saying which.
    const Vector3 p = LPath().PointAtDistance(std::nanf(""));
    EXPECT_TRUE(p.IsFinite());
}

// The fixture adds nothing of its own. EngineTest supplies Make, which creates the scene objects
// used below.
class PathHolderTest : public EngineTest {};

TEST_F(PathHolderTest, PointsFollowTheObjectThatHoldsThem) {
    SceneObject* o = Make("Road");
    auto* holder = o->AddComponent<PathHolder>();
    holder->Points = {{0, 0, 0}, {0, 0, 10}};
    ExpectNear(holder->GetPath().PointAtDistance(5), {0, 0, 5}, "at rest");
    o->GetTransform()->SetPosition({100, 0, 0});
    o->GetTransform()->SetEulerAngles({0, 90, 0});
    // A yaw of 90 turns the local point (0, 0, 5) to (5, 0, 0), and the position then adds 100 on
    // x.
    ExpectNear(holder->GetPath().PointAtDistance(5), {105, 0, 0}, "moved and turned");
    // The list is changed directly with no call to announce it, so GetPath has to notice by
    // itself.
    holder->Points.push_back({10, 0, 10});
    EXPECT_FLOAT_EQ(holder->GetPath().Length(), 20) << "an edited point list is picked up";
}

TEST_F(PathHolderTest, APointThatIsNotANumberIsLeftOutWithAnError) {
    auto* holder = Make("Road")->AddComponent<PathHolder>();
    holder->Points = {{0, 0, 0}, {0, std::nanf(""), 5}, {0, 0, 10}};
    // The capture has to exist before the first GetPath, since that call builds the path and logs
    // the error.
    LogCapture log;
    EXPECT_FLOAT_EQ(holder->GetPath().Length(), 10);
    EXPECT_EQ(holder->GetPath().PointCount(), 2);
    // The number in the message is the zero-based index in Points, so it leads straight to the bad
    // entry.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "point 1 is not finite"), 1);
    // NaN is not equal to itself, so spotting edits by comparing points with == would see a change
    // on each call, rebuild the path and log the error again.
    holder->GetPath();
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << "said when the path is built, not on every query";
}

}  // namespace
}  // namespace fl::test
