/*
 * Pins down how a plane flies its path and how SmoothLine fills a path with extra points. In a
 * step the plane covers the share dt * moveSpeed, at most 1, of the distance to the first
 * remaining point; a point within 0.1 is eaten, which shortens both the path and the drawn line.
 * The plane turns and banks on the way, and once the points run out it stops or, in a level
 * without finish lines, flies on. Many tests choose moveSpeed and the rotation speed so that a
 * single step of 0.02 s gives a result that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "game/gameplay/PlaneLevelFixture.h"
#include "support/Near.h"

namespace {

using gameplay::test::Access;
using gameplay::test::PlaneLevelTest;
using gameplay::test::PlaneSetup;
using fl::Vector3;

// Near-equality of vectors with a readable failure.
#define EXPECT_VEC_NEAR(a, b, eps) fl::test::ExpectNear((a), (b), (eps))

// With only one plane, flight begins as soon as that plane has a path, since planes wait until the
// whole level is drawn. The finish line at (20, 1, 20) lies off the routes used here, so touching
// it cannot end a flight early.
class PlaneFlightTest : public PlaneLevelTest {
protected:
    // One plane at (0, 1, 0) heading +z, its finish line far away.
    RaycastLineDrawer& OnePlane(bool noFinishLine = false) {
        AddPlane({.name = "A", .position = {0, 1, 0}, .finish = {20, 1, 20}});
        // Written to the template before Load, because the running level is made from it.
        m_Template->GetComponent<Level>()->LevelNoFinishLine = noFinishLine;
        Load();
        return Plane(0);
    }
    static float Roll(RaycastLineDrawer& p) {
        // Euler angles are read as 0 to 360, so a bank of -30 degrees arrives as 330. Taking 360
        // off values above 180 gives the roll its sign back.
        float z = p.GetTransform()->EulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

// The share applies to what is left, so the plane slows as it nears a point: the first step covers
// 0.1 of 10 and reaches z 1, the second covers 0.1 of the remaining 9 and reaches 1.9.
TEST_F(PlaneFlightTest, EachStepCoversTheShareDtTimesSpeedOfTheRemainingDistance) {
    RaycastLineDrawer& plane = OnePlane();
    GivePath(plane, {{0, 1, 10}, {0, 1, 20}});
    Step();  // moveSpeed 5, step 0.02 s: a tenth of the way
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), Vector3(0, 1, 1), 1e-4f);
    Step();
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), Vector3(0, 1, 1.9f), 1e-4f);
}

// Without the limit, a share of 1.2 would carry the plane past (3, 1, 4) to (3.6, 1, 4.8). Limited
// to 1 it lands on the point, which is removed at once, leaving two points in the path and in the
// line.
TEST_F(PlaneFlightTest, ShareIsLimitedToOneAndTheReachedPointIsEatenInTheSameStep) {
    RaycastLineDrawer& plane = OnePlane();
    plane.moveSpeed = 60;  // dt * speed = 1.2, limited to 1
    GivePath(plane, {{3, 1, 4}, {3, 1, 8}, {3, 1, 9}});
    Step();
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), Vector3(3, 1, 4), 1e-5f);
    ASSERT_EQ(plane.LinePoints().size(), 2u);
    EXPECT_VEC_NEAR(plane.LinePoints()[0], Vector3(3, 1, 8), 0);
    EXPECT_EQ(Access::Line(plane)->PositionCount(), 2);
}

// A first point and the number of path points expected after one step, chosen to fall on either
// side of the reach distance.
struct ReachCase {
    const char* name;
    float firstZ;  // half of it is left after one step at moveSpeed 25
    size_t pointsLeft;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.name << " (first z " << c.firstZ << ", " << c.pointsLeft << " left)";
}

class PlaneReachTest : public PlaneFlightTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(PlaneReachTest, PointIsEatenOnlyWithinATenth) {
    RaycastLineDrawer& plane = OnePlane();
    // The share is 0.02 * 25 = 0.5. A point at 0.18 leaves 0.09, within a tenth, and is eaten; one
    // at 0.22 leaves 0.11 and stays.
    plane.moveSpeed = 25;
    GivePath(plane, {{0, 1, GetParam().firstZ}, {0, 1, 5}});
    Step();
    EXPECT_EQ(plane.LinePoints().size(), GetParam().pointsLeft);
    EXPECT_EQ(Access::Line(plane)->PositionCount(), static_cast<int>(GetParam().pointsLeft));
}

INSTANTIATE_TEST_SUITE_P(Distances, PlaneReachTest,
                         ::testing::Values(ReachCase{"NineHundredthsLeftIsEaten", 0.18f, 1},
                                           ReachCase{"ElevenHundredthsLeftIsKept", 0.22f, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

// The points lie one unit above the plane, but only their x and z steer it, so its height stays at
// 1.
TEST_F(PlaneFlightTest, PathAboveThePlaneIsFlownAtThePlanesOwnHeight) {
    RaycastLineDrawer& plane = OnePlane();
    GivePath(plane, {{0, 2, 10}, {0, 2, 20}});
    Step(3);
    EXPECT_FLOAT_EQ(plane.GetTransform()->Position().y, 1.0f);
}

// The first path point of a plane starting at (0, 1, 0), and the roll in degrees expected while it
// heads there.
struct BankCase {
    const char* name;
    Vector3 target;
    float roll;
};
void PrintTo(const BankCase& c, std::ostream* os) {
    *os << c.name << " (toward " << c.target.x << ", " << c.target.y << ", " << c.target.z << "; roll " << c.roll << ")";
}

class PlaneBankTest : public PlaneFlightTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(PlaneBankTest, RollFollowsTheWorldXOfTheHeading) {
    RaycastLineDrawer& plane = OnePlane();
    Access::RotationSpeed(plane) = 100;  // reach the target rotation in one step
    // The second point is there because a plane does not turn toward its last point; with the
    // target alone there would be no bank to measure.
    GivePath(plane, {GetParam().target, GetParam().target * 2});
    Step();
    Vector3 dir = GetParam().target - Vector3(0, 1, 0);
    // Heading is taken in the horizontal plane, so a difference in height must not pitch the
    // expected rotation.
    dir.y = 0;
    // The order of the product matters: the roll is applied in the frame already turned to the
    // heading, so it is about the plane's own nose. Toward (10, 1, 0) the plane faces +x and rolls
    // by -30.
    const fl::Quaternion expected =
        fl::Quaternion::LookRotation(dir.Normalized()) * fl::Quaternion::Euler(0, 0, GetParam().roll);
    EXPECT_TRUE(plane.GetTransform()->Rotation() == expected);
    EXPECT_NEAR(Roll(plane), GetParam().roll, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Headings, PlaneBankTest,
                         ::testing::Values(BankCase{"TowardPlusXRollsMinusBank", {10, 1, 0}, -30},
                                           BankCase{"TowardMinusXRollsPlusBank", {-10, 1, 0}, 30},
                                           BankCase{"AlongZDoesNotRoll", {0, 1, 10}, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// A path of one point has only a last point, so the plane keeps its rotation even at this turning
// speed, yet still moves: a tenth of 10 brings x to 1.
TEST_F(PlaneFlightTest, NoTurnTowardTheLastPoint) {
    RaycastLineDrawer& plane = OnePlane();
    Access::RotationSpeed(plane) = 100;
    const fl::Quaternion before = plane.GetTransform()->Rotation();
    GivePath(plane, {{10, 1, 0}});
    Step();
    EXPECT_TRUE(plane.GetTransform()->Rotation() == before);
    EXPECT_GT(plane.GetTransform()->Position().x, 0.5f);
}

// Plane A has its path but must stay exactly in place until B has one too; then both cover 1 unit
// in the same step.
TEST_F(PlaneFlightTest, NothingFliesUntilEveryPlaneHasItsPath) {
    AddPlane({.name = "A", .position = {0, 1, 0}});
    AddPlane({.name = "B", .position = {6, 1, 0}});
    Load();
    GivePath(Plane(0), {{0, 1, 10}});
    Step(3);
    EXPECT_VEC_NEAR(Plane(0).GetTransform()->Position(), Vector3(0, 1, 0), 0);
    GivePath(Plane(1), {{6, 1, 10}});
    Step();
    EXPECT_GT(Plane(0).GetTransform()->Position().z, 0.5f);
    EXPECT_GT(Plane(1).GetTransform()->Position().z, 0.5f);
}

// At speed 60 a step reaches a whole point, so the two steps separate the two cases: after the
// first a point is left and the bank holds, after the second the path is empty and the plane stops
// level.
TEST_F(PlaneFlightTest, PathEndingShortStopsThePlaneResetsItsRollAndFailsTheLevel) {
    RaycastLineDrawer& plane = OnePlane();
    plane.moveSpeed = 60;
    Access::RotationSpeed(plane) = 100;
    GivePath(plane, {{5, 1, 0}, {10, 1, 0}});
    Step();  // first point reached, banked toward +x
    EXPECT_NEAR(Roll(plane), -30, 1e-3f);
    EXPECT_FALSE(plane.IsStopped);
    Step();  // last point eaten: stop
    EXPECT_TRUE(plane.IsStopped);
    EXPECT_FALSE(plane.IsOnFinishLine);
    EXPECT_NEAR(Roll(plane), 0, 1e-3f);
    EXPECT_EQ(Access::CurrentIndex(plane), -1);
    EXPECT_EQ(m_Failed, 1);
    EXPECT_EQ(Game().GameState(), GameStates::GameOver);
    // Further steps must neither move the stopped plane nor report the failure a second time.
    Step(5);
    EXPECT_EQ(m_Failed, 1);
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), Vector3(10, 1, 0), 1e-5f);
}

// The only point is also the last, so the plane never turned and its forward is still +z. From
// there it flies at a constant 18 units per second, 3.6 units in 10 steps, and is neither stopped
// nor judged by the level.
TEST_F(PlaneFlightTest, WithoutFinishLinesThePlaneFliesOnStraightAhead) {
    RaycastLineDrawer& plane = OnePlane(true);
    plane.moveSpeed = 60;
    GivePath(plane, {{0, 1, 4}});
    Step();
    EXPECT_TRUE(plane.LinePoints().empty());
    const Vector3 at = plane.GetTransform()->Position();
    Step(10);  // 0.3 * 60 units per second along the model's forward (+z)
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), at + Vector3(0, 0, 18 * 0.2f), 1e-3f);
    EXPECT_FALSE(plane.IsStopped);
    EXPECT_EQ(m_Failed + m_Completed, 0);
}

TEST_F(PlaneFlightTest, LineIsEatenFromThePlanesEndAndKeepsItsGeometry) {
    RaycastLineDrawer& plane = OnePlane();
    plane.moveSpeed = 60;
    GivePath(plane, {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    // The widths are set before the first step because flight turns the line round and swaps them;
    // different values make the swap visible.
    Access::Line(plane)->SetStartWidth(0.4f);
    Access::Line(plane)->SetEndWidth(0.2f);
    Step();
    fl::LineRenderer* line = Access::Line(plane);
    ASSERT_EQ(line->PositionCount(), 3);
    // Held from the end of the path back to the plane, the same polyline and widths.
    EXPECT_VEC_NEAR(line->GetPosition(0), Vector3(0, 1, 4), 0);
    // The line runs opposite to LinePoints: index 0 is the far end of the path and the last index
    // is the next point to reach. Eating a point therefore drops the last position and leaves the
    // other indices as they were.
    EXPECT_VEC_NEAR(line->GetPosition(2), Vector3(0, 1, 2), 0);
    EXPECT_FLOAT_EQ(line->StartWidth(), 0.2f);
    EXPECT_FLOAT_EQ(line->EndWidth(), 0.4f);
    Step();
    EXPECT_EQ(line->PositionCount(), 2);
    EXPECT_VEC_NEAR(line->GetPosition(1), Vector3(0, 1, 3), 0);
}

TEST_F(PlaneFlightTest, TextureTilingFollowsTheWidthAndTheOffsetStaysPut) {
    RaycastLineDrawer& plane = OnePlane();
    plane.moveSpeed = 60;
    // Three points leave one after the two steps below, so the plane is still on its path when the
    // tiling is checked.
    GivePath(plane, {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}});
    // Different widths at the two ends: the tiling takes the width where the path starts, which is
    // the line's end once the line is turned round for the flight.
    Access::Line(plane)->SetStartWidth(0.5f);
    Access::Line(plane)->SetEndWidth(0.25f);
    fl::Material* m = Access::Line(plane)->Material();
    // A value other than zero shows both a reset and a scrolling offset.
    m->SetMainTextureOffset({0.25f, 0});
    Step(2);
    ASSERT_FLOAT_EQ(Access::Line(plane)->EndWidth(), 0.5f) << "turned round for the flight";
    EXPECT_FLOAT_EQ(m->MainTextureScale().x, 2.0f);  // 1 / start width 0.5
    EXPECT_FLOAT_EQ(m->MainTextureScale().y, 1.0f);
    EXPECT_FLOAT_EQ(m->MainTextureOffset().x, 0.25f);
    EXPECT_FLOAT_EQ(m->MainTextureOffset().y, 0.0f);
}

// ---- SmoothLine ---------------------------------------------------------------------------------

struct SmoothCase {
    const char* name;
    // Number of points to insert between two neighbours.
    int n;
    std::vector<Vector3> in;
    std::vector<Vector3> out;
};
void PrintTo(const SmoothCase& c, std::ostream* os) {
    *os << c.name << " (between: " << c.n << ", points in: " << c.in.size() << ", out: " << c.out.size() << ")";
}

// Works on the point list alone, without any flight, so it builds on the level fixture directly.
class SmoothLineTest : public PlaneLevelTest, public ::testing::WithParamInterface<SmoothCase> {};

// Points go straight into the plane's list, and SmoothLine has to update the list and the drawn
// line together. With n = 2, three points become 3 + 2 * 2 = 7, and a segment of 3 units is split
// at 1 and 2.
TEST_P(SmoothLineTest, InsertsEvenlySpacedPointsOnTheSegments) {
    AddPlane({});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    PointList& points = Access::Points(plane);
    for (const auto& p : GetParam().in) points.Add(p);
    plane.SmoothLine(GetParam().n);
    // Stops here on a wrong count, as the loop below indexes the result by the expected size.
    ASSERT_EQ(plane.LinePoints().size(), GetParam().out.size());
    for (size_t i = 0; i < GetParam().out.size(); ++i) EXPECT_VEC_NEAR(plane.LinePoints()[i], GetParam().out[i], 1e-5f);
    fl::LineRenderer* line = Access::Line(plane);
    ASSERT_EQ(line->PositionCount(), static_cast<int>(GetParam().out.size()));
    for (int i = 0; i < line->PositionCount(); ++i) EXPECT_VEC_NEAR(line->GetPosition(i), GetParam().out[i], 1e-5f);
    EXPECT_EQ(line->Material()->MainTexture(), nullptr);
}

// The edge cases: a segment of zero length gets no points even with n = 3, and a path of one or no
// point has no segment to fill.
INSTANTIATE_TEST_SUITE_P(
    Table, SmoothLineTest,
    ::testing::Values(
        SmoothCase{"TwoBetweenEachPair", 2, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}},
                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {3, 0, 2}, {3, 0, 3}}},
        SmoothCase{"ZeroLeavesThePoints", 0, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}}, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}}},
        SmoothCase{"EqualNeighboursGetNothing", 3, {{1, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 0, 1}}},
        SmoothCase{"OnePointStaysOne", 4, {{2, 0, 2}}, {{2, 0, 2}}},
        SmoothCase{"EmptyStaysEmpty", 2, {}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// The cap holds per segment, so two points give 2 + 1000. It keeps a huge setting from filling
// memory.
TEST_F(PlaneLevelTest, SmoothLineCapsAnAbsurdFactorWithAWarning) {
    AddPlane({});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    Access::Points(plane).Add({0, 0, 0});
    Access::Points(plane).Add({1, 0, 0});
    // The capture has to exist before the call to see its warning, which must appear exactly once.
    fl::LogCapture log;
    plane.SmoothLine(2000000000);
    EXPECT_EQ(plane.LinePoints().size(), 2u + 1000u);
    EXPECT_EQ(log.Count(fl::LogLevel::Warning,
                        "SmoothLine: plane 'PlaneA' asks for 2000000000 points between two points; 1000 are used"),
              1);
}

}  // namespace
