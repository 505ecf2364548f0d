// The monkey's verdicts, and whole runs on the build's scenes with and without a planted fault.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameCoreFixture.h"
#include "game/monkey/Monkey.h"

namespace {

constexpr int64_t kMB = int64_t{1} << 20;

// What the watch is told about one frame. The constructor is not explicit, so the tables can write
// {"a"} for a frame with no error and no bad transform. An rss of 0 stands for memory that could
// not be read.
struct Frame {
    Frame(std::string s, int64_t r = 0, std::string n = {}, std::string e = {})
        : state(std::move(s)), rss(r), nonFinite(std::move(n)), error(std::move(e)) {}
    std::string state;
    int64_t rss = 0;
    std::string nonFinite;
    std::string error;  // logged before the frame's verdict
};

struct WatchCase {
    const char* name;
    std::vector<Frame> frames;
    const char* fault;  // part of the fault text, or empty when the run passes
};
// Read by gtest when it lists or reports the case.
void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name << " (frames: " << c.frames.size() << (*c.fault ? std::string(", fault: ") + c.fault : std::string()) << ")";
}

std::vector<Frame> Repeat(int n, Frame f) { return std::vector<Frame>(static_cast<size_t>(n), f); }

// Takes the first list by value, so it can append to its own copy and calls can be nested.
std::vector<Frame> Then(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MonkeyWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(MonkeyWatchTest, Verdict) {
    // A short stall limit and memory baseline keep the tables small.
    MonkeyWatch watch({/*stallFrames=*/10, /*rssGrowthBytes=*/64 * kMB, /*baselineFrame=*/2});
    // Counted up before use, so the first row is frame 1 and the memory baseline at frame 2 is
    // taken from the second row of a table.
    int frame = 0;
    for (const Frame& f : GetParam().frames) {
        // The error goes in before AfterFrame, so it is already known when that frame is judged.
        if (!f.error.empty()) watch.ErrorLine(f.error);
        watch.AfterFrame(++frame, f.state, f.rss, f.nonFinite);
    }
    const std::string expected = GetParam().fault;
    if (expected.empty()) {
        EXPECT_FALSE(watch.Failed()) << watch.Fault();
    } else {
        // Stops here when no fault was found, since there would be no text to search.
        ASSERT_TRUE(watch.Failed());
        EXPECT_NE(watch.Fault().find(expected), std::string::npos) << watch.Fault();
    }
}

// The first frame of a state starts the count, so 11 equal frames are 10 repeats and pass, while
// the 12th exceeds the limit of 10. Going back to "a" after "b" starts a new count. Memory is
// compared with the 100 MB of frame 2: 160 MB is 60 MB more and within the 64 MB bound, 165 MB is
// 65 MB more and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonkeyWatchTest,
    ::testing::Values(
        WatchCase{"ChangingStatesPass", Then(Repeat(10, {"a"}), Then(Repeat(10, {"b"}), Repeat(10, {"a"}))), ""},
        WatchCase{"AStateHeldAsLongAsTheLimitPasses", Repeat(11, {"a"}), ""},
        WatchCase{"AStateHeldLongerFails", Repeat(12, {"a"}), "longer than a level can last"},
        WatchCase{"AnErrorLineFails", {{"a"}, {"b", 0, "", "Level: no planes"}}, "Level: no planes"},
        WatchCase{"ANonFiniteTransformFails", {{"a"}, {"b", 0, "Plane: rotation"}}, "Plane: rotation"},
        WatchCase{"MemoryWithinTheBoundPasses", {{"a", 100 * kMB}, {"b", 100 * kMB}, {"a", 160 * kMB}}, ""},
        WatchCase{"MemoryPastTheBoundFails", {{"a", 100 * kMB}, {"b", 100 * kMB}, {"a", 165 * kMB}}, "grew from 100 MB"},
        WatchCase{"UnknownMemoryIsNoFault", {{"a", 0}, {"b", 0}, {"a", 0}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class MonkeyRunTest : public flow::test::GameCoreTest {};

TEST_F(MonkeyRunTest, FindsATransformThatIsNotFinite) {
    fl::SceneObject* parent = Make("Parent");
    fl::SceneObject* child = Make("Child");
    child->GetTransform()->SetParent(parent->GetTransform());
    // The intact hierarchy must give an empty text first, so the text found below is due to the
    // NaN. It names the object by its path from the root, then the broken part.
    EXPECT_EQ(MonkeyWatch::FindNonFiniteTransform(), "");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    child->GetTransform()->SetLocalRotation({nan, 0, 0, 1});
    EXPECT_EQ(MonkeyWatch::FindNonFiniteTransform(), "Parent/Child: rotation");
}

TEST_F(MonkeyRunTest, ResidentMemoryIsRead) { EXPECT_GT(MonkeyWatch::ResidentBytes(), 0); }

TEST_F(MonkeyRunTest, ARunOverTheBuildsScenesPassesAndAPlantedFaultFailsIt) {
    fl::NullBackend backend;
    fl::SceneManager::LoadScene(0);
    // Run returns 0 for a pass and 1 for a fault. The intact run comes first, so the failure of
    // the second can be put down to the planted rotation.
    EXPECT_EQ(Monkey::Run(backend, {3000, 5, false}), 0);

    // A rotation that turned into NaN somewhere in the game.
    Make("Broken")->GetTransform()->SetLocalRotation({std::nanf(""), 0, 0, 1});
    EXPECT_EQ(Monkey::Run(backend, {50, 5, false}), 1);
}

TEST_F(MonkeyRunTest, TheWinsStyleAdvancesTheLevelAndSaves) {
    fl::NullBackend backend;
    fl::SceneManager::LoadScene(0);
    EXPECT_EQ(Monkey::Run(backend, {80, 1, true}), 0);
    // Both values are read from the prefs, which shows that progress was stored. They are lower
    // bounds, so a run that wins more levels passes too.
    EXPECT_GE(fl::Prefs::GetInt("CurrentLevel"), 9);
    EXPECT_GE(fl::Prefs::GetFloat("PlayerMoney"), 9.0f);
}

}  // namespace
