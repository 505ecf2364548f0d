// Every level of the play order, played in the game scene through the real input along the route
// its source file gives: it loads without a fault, is won without a crash, and is decided briskly.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "game/core/LevelHint.h"
#include "game/levels/LevelSceneFixture.h"

namespace {

using levels::test::LevelPaths;
using levels::test::LevelSceneTest;
using levels::test::Route;
using levels::test::StemOf;

struct LevelCase {
    int index;
    std::string path;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.index << ": " << c.path; }

std::vector<LevelCase> AllLevels() {
    std::vector<LevelCase> out;
    const auto paths = LevelPaths();
    for (size_t i = 0; i < paths.size(); ++i) out.push_back({static_cast<int>(i), paths[i]});
    return out;
}

// The routes of a source's "solution": one list of [x, z] per plane.
std::vector<Route> SolutionOf(const std::string& prefabPath) {
    nlohmann::json j;
    std::string error;
    std::vector<Route> routes;
    if (!fl::AssetDatabase::ReadJson("levels/src/" + StemOf(prefabPath) + ".json", j, error)) {
        ADD_FAILURE() << error;
        return routes;
    }
    for (const auto& plane : j["solution"]) {
        Route r;
        for (const auto& p : plane) r.emplace_back(p[0].get<float>(), p[1].get<float>());
        routes.push_back(std::move(r));
    }
    return routes;
}

class LevelsPlayTest : public LevelSceneTest, public ::testing::WithParamInterface<LevelCase> {};

TEST(LevelsListTest, ThePlayOrderHoldsEnoughLevelsForACurve) {
    const auto paths = LevelPaths();
    EXPECT_GE(paths.size(), 30u);
    EXPECT_EQ(StemOf(paths.front()), "01-first-flight");
}

TEST_P(LevelsPlayTest, IsWonAlongItsRouteAndDecidedSoonAfterTheLastPath) {
    fl::LogCapture log;
    GameManager& game = LoadGame(GetParam().index);
    ASSERT_TRUE(game.CurrentLevel);
    ASSERT_EQ(game.Levels.size(), LevelPaths().size()) << "every level of the list loads";
    Play();
    ASSERT_EQ(game.GameState(), GameStates::Playing);
    Level& level = *game.CurrentLevel.Get();
    const auto routes = SolutionOf(GetParam().path);
    ASSERT_EQ(routes.size(), level.Planes.size()) << "one route per plane";
    if (level.LevelNoFinishLine) {
        const LevelHint* hint = level.GetSceneObject()->GetComponent<LevelHint>();
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->Text.empty()) << "a level without finish lines says what to do";
    }

    for (size_t i = 0; i < routes.size(); ++i) {
        Draw(*level.Planes[i], routes[i]);
        ASSERT_TRUE(level.Planes[i]->IsLineDrawn) << level.Planes[i]->GetSceneObject()->Name();
        if (i + 1 < routes.size()) {
            EXPECT_EQ(game.GameState(), GameStates::Playing) << "decided before every path was drawn";
        }
    }
    const float seconds = PlayUntilDecided(game, 30);
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    for (auto& plane : level.Planes) EXPECT_FALSE(plane->IsDead()) << plane->GetSceneObject()->Name();
    // Brisk: no level keeps the player watching for long once the last path is drawn.
    EXPECT_LE(seconds, 8.0f);
    RecordProperty("DecidedAfterSeconds", std::to_string(seconds));
    std::printf("%s decided after %.2f s\n", StemOf(GetParam().path).c_str(), seconds);
    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, fl::LogLevel::Error) << e.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsPlayTest, ::testing::ValuesIn(AllLevels()), [](const auto& i) {
    std::string name = "L" + StemOf(i.param.path);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

}  // namespace
