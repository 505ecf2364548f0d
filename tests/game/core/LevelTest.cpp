/*
 * Checks how a Level judges the state of its planes and when it announces a result. The tests load
 * a level and set the planes' flags by hand instead of flying them, then call the checks directly.
 * The fixture's m_Failed and m_Completed count the announced results, which shows that a decided
 * level announces nothing more.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "game/gameplay/PlaneLevelFixture.h"

namespace {

using gameplay::test::PlaneLevelTest;
using gameplay::test::PlaneSetup;

class LevelTest : public PlaneLevelTest {
protected:
    // A level of three planes far apart, started.
    Level& ThreePlanes(bool noFinishLine = false) {
        AddPlane({.name = "A", .position = {-6, 1, -6}, .finish = {-6, 1, 6}});
        AddPlane({.name = "B", .position = {0, 1, -6}, .finish = {0, 1, 6}});
        AddPlane({.name = "C", .position = {6, 1, -6}, .finish = {6, 1, 6}});
        // Set on the template before Load, because the level that runs is a copy of it.
        m_Template->GetComponent<Level>()->LevelNoFinishLine = noFinishLine;
        return *Load();
    }
};

struct ResultCase {
    const char* name;
    bool noFinishLine;
    // Planes 0 and 1 stop on their finish lines in each case. Plane 2 is never on its line, and
    // this says only whether it has stopped.
    bool thirdStopped;
    int failed;
    int completed;
    bool checked;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class LevelResultTest : public LevelTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LevelResultTest, DecidesOnceWhenEveryPlaneHasStopped) {
    const ResultCase& c = GetParam();
    Level& level = ThreePlanes(c.noFinishLine);
    for (int i = 0; i < 2; ++i) {
        Plane(i).IsOnFinishLine = true;
        Plane(i).IsStopped = true;
    }
    Plane(2).IsStopped = c.thirdStopped;
    level.CheckWonLevel();
    EXPECT_EQ(m_Failed, c.failed);
    EXPECT_EQ(m_Completed, c.completed);
    EXPECT_EQ(level.CheckedLevel(), c.checked);
    level.CheckWonLevel();  // a decided level stays decided
    EXPECT_EQ(m_Failed, c.failed);
    EXPECT_EQ(m_Completed, c.completed);
}

// With all three stopped and one short of its line the level fails, while the same flags win when
// finish lines do not count. With one plane still moving there is no result yet. The names become
// part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelResultTest,
    ::testing::Values(ResultCase{"TwoOnFinishOneAtStopPointFails", false, true, 1, 0, true},
                      ResultCase{"SameWithoutFinishLinesWins", true, true, 0, 1, true},
                      ResultCase{"TwoOfThreeStoppedLeavesItOpen", false, false, 0, 0, false}),
    [](const ::testing::TestParamInfo<ResultCase>& i) { return std::string(i.param.name); });

TEST_F(LevelTest, ChecksVisitThePlanesInOrder) {
    Level& level = ThreePlanes();
    EXPECT_FALSE(level.AllLinesDrawn());
    Plane(0).IsLineDrawn = Plane(1).IsLineDrawn = Plane(2).IsLineDrawn = true;
    EXPECT_TRUE(level.AllLinesDrawn());
    Plane(1).IsOnFinishLine = true;
    EXPECT_FALSE(level.AllPlaneAreOnFinishLine());
    Plane(0).IsOnFinishLine = Plane(2).IsOnFinishLine = true;
    EXPECT_TRUE(level.AllPlaneAreOnFinishLine());
    // Being on the finish line does not count as having stopped: IsStopped was never set.
    EXPECT_FALSE(level.AllPlaneFinishFollowing());
}

TEST_F(LevelTest, EmptyLevelCountsAsDrawnAndStopped) {
    Level& level = *Load();
    EXPECT_TRUE(level.Planes.empty());
    // Each check holds when there is no plane to speak against it.
    EXPECT_TRUE(level.AllLinesDrawn());
    EXPECT_TRUE(level.AllPlaneFinishFollowing());
    EXPECT_TRUE(level.AllPlaneAreOnFinishLine());
    Step(5);
    EXPECT_EQ(m_Failed + m_Completed, 0);  // no plane ever asks for the result
    EXPECT_FALSE(level.CheckedLevel());
}

TEST_F(LevelTest, EachLevelCopyStartsFresh) {
    ThreePlanes();
    for (int i = 0; i < 3; ++i) Plane(i).IsStopped = true;
    // The planes have stopped away from their finish lines, so this decides the level as failed.
    CurrentLevel().CheckWonLevel();
    EXPECT_TRUE(CurrentLevel().CheckedLevel());
    Game().LoadLevel();  // after the failure: the same level again
    Step();
    // CurrentLevel() and Plane() are asked again after the reload; a reference kept from before
    // would mean the old copy.
    EXPECT_FALSE(CurrentLevel().CheckedLevel());
    EXPECT_FALSE(Plane(0).IsStopped);
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
}

}  // namespace
