// The level bot on levels built in code: it plans routes around obstacles and other planes' timing,
// draws them through the input feed, and the real game decides the level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/InputFeed.h"
#include "engine/physics/Collider.h"
#include "game/bot/LevelBot.h"
#include "game/bot/LevelSurvey.h"
#include "game/gameplay/PlaneLevelFixture.h"

namespace {

using fl::Vector3;
using gameplay::test::PlaneSetup;
using gameplay::test::kFlightHeight;

// Shortens the level tables below. With finish set to false the plane gets no finish line, and
// callers then pass {} as the target.
PlaneSetup At(const char* name, Vector3 from, Vector3 to, bool finish = true) {
    PlaneSetup s;
    s.name = name;
    s.position = from;
    s.finish = to;
    s.withFinish = finish;
    return s;
}

// A box uses all three sizes and the yaw. A sphere takes size.x as its diameter and ignores the
// other sizes and the yaw, so {1.5, 1.5, 1.5} gives a radius of 0.75.
struct Obstacle {
    Vector3 position;
    Vector3 size;
    bool sphere = false;
    eTags tag = eTags::Obstacle;
    float yaw = 0;  // degrees about the vertical
};

// One level as data. noFinishLine is the level's own switch and does not follow from the planes,
// so a case that sets it must also create its planes without finish lines.
struct BotLevelCase {
    const char* name;
    std::vector<PlaneSetup> planes;
    std::vector<Obstacle> obstacles;
    bool noFinishLine = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of BotLevelCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const BotLevelCase& c, std::ostream* os) { *os << c.name; }

class LevelBotTest : public gameplay::test::PlaneLevelTest {
protected:
    // Puts planes, obstacles and the finish-line switch into m_Template and calls Load() last, so
    // that the loaded level has all of them. Anything added to the template must come before that
    // call.
    void Build(const BotLevelCase& c) {
        for (const PlaneSetup& p : c.planes) AddPlane(p);
        int n = 0;
        for (const Obstacle& o : c.obstacles) {
            // The counter is raised before use, so the names run Obstacle1, Obstacle2 and so on,
            // and no two obstacles share one.
            const std::string name = "Obstacle" + std::to_string(++n);
            if (o.sphere) {
                fl::SceneObject* s = Child(m_Template, name, o.position);
                s->SetTag(std::string(TagName(o.tag)));
                auto* ball = s->AddComponent<fl::SphereCollider>();
                ball->SetRadius(o.size.x / 2);
                ball->SetIsTrigger(true);
            } else {
                AddTrigger(o.tag, name, o.position, o.size)->GetTransform()->SetEulerAngles({0, o.yaw, 0});
            }
        }
        m_Template->GetComponent<Level>()->LevelNoFinishLine = c.noFinishLine;
        Load();
    }

    // Frames of 1/60 s with the bot feeding input, until it is done or the bound is reached.
    static void Play(bot::LevelBot& player, int maxFrames = 60 * 200) {
        for (int i = 0; i < maxFrames && !player.Done(); ++i) {
            // The bot's input has to be fed before the frame that reads it. The default bound of
            // 60 * 200 frames is 200 s of play, which ends the loop if the bot never finishes.
            player.BeforeFrame();
            Step(1, 1.0f / 60.0f);
        }
    }

};

constexpr float H = kFlightHeight;

// Each case blocks or disturbs the straight way. In AWallWithAGap the boxes cover x from -5.5 to
// -1.5 and from 1.5 to 5.5, so both planes, at x = -2 and 2, must bend through a gap 3 wide, with
// a ball behind it. In StartsInANarrowCorridor the inner faces lie at -3.95 and -2.05, which
// leaves 1.9 around plane A from its start at z = -7 until z = -4.75.
const BotLevelCase kSolvable[] = {
    {"TwoPlanesSwapSides", {At("A", {-3, H, -7}, {3, H, 7}), At("B", {3, H, -7}, {-3, H, 7})}, {}},
    {"AWallWithAGap",
     {At("A", {-2, H, -7}, {-2, H, 7}), At("B", {2, H, -7}, {2, H, 7})},
     {{{-3.5f, H, 0}, {4, 2, 1}}, {{3.5f, H, 0}, {4, 2, 1}}, {{0, H, 4}, {1.5f, 1.5f, 1.5f}, true}}},
    {"ThreePlanesCrossingLanes",
     {At("A", {-4, H, -7}, {4, H, 7}), At("B", {0, H, -7}, {0, H, 7}), At("C", {4, H, -7}, {-4, H, 7})},
     {{{0, H, 2}, {1.2f, 1.2f, 1.2f}}}},
    {"SixPlanes",
     {At("A", {-4.5f, H, -7}, {-4.5f, H, 7}), At("B", {-2.7f, H, -7}, {-2.7f, H, 7}),
      At("C", {-0.9f, H, -7}, {0.9f, H, 7}), At("D", {0.9f, H, -7}, {-0.9f, H, 7}),
      At("E", {2.7f, H, -7}, {2.7f, H, 7}), At("F", {4.5f, H, -7}, {4.5f, H, 7})},
     {}},
    {"AStopPointAndARockInTheWay",
     {At("A", {-3, H, -7}, {-3, H, 7}), At("B", {3, H, -7}, {3, H, 7})},
     {{{-3, H, 0}, {1, 1, 1}, false, eTags::StopPoint}, {{3, H, 1}, {2.5f, 2, 0.6f}}}},
    {"StartsInANarrowCorridor",
     {At("A", {-3, H, -7}, {-3, H, 7}), At("B", {3, H, -7}, {3, H, 7})},
     {{{-1.55f, H, -6}, {1, 1, 2.5f}}, {{-4.45f, H, -6}, {1, 1, 2.5f}}}},
    {"CoinsAndKeysAreNoObstacles",
     {At("A", {-3, H, -7}, {-3, H, 7}), At("B", {3, H, -7}, {3, H, 7})},
     {{{-3, H, -2}, {1, 1, 1}, false, eTags::Coin}, {{3, H, 2}, {1, 1, 1}, false, eTags::Key},
      {{0, H, 0}, {5, 2, 0.8f}, false, eTags::Obstacle, 45}}},
    {"NoFinishLines",
     {At("A", {-2, H, -3}, {}, false), At("B", {2, H, -3}, {}, false), At("C", {0, H, 3}, {}, false)},
     {{{0, H, 0}, {1.2f, 1.2f, 1.2f}}},
     true},
};

// Joins the fixture with the parameter interface, so a TEST_P can use Build() and Play() as well
// as GetParam().
class SolvableLevelTest : public LevelBotTest, public ::testing::WithParamInterface<BotLevelCase> {};

TEST_P(SolvableLevelTest, TheBotPlansADrawingThatTheGameWins) {
    Build(GetParam());
    bot::LevelBot player;
    Play(player);
    // Must be an ASSERT, because front() on an empty list is undefined. Stopped() goes into the
    // message to tell why the bot gave no outcome.
    ASSERT_EQ(player.Outcomes().size(), 1u) << player.Stopped();
    const bot::LevelOutcome& o = player.Outcomes().front();
    EXPECT_TRUE(o.planned) << o.reason;
    EXPECT_TRUE(o.won) << o.reason;
    // The outcome above is the bot's own account; this asks the game itself whether the level was
    // won.
    EXPECT_EQ(Game().GameState(), GameStates::GameComplete);
    for (const auto& p : CurrentLevel().Planes) EXPECT_FALSE(p->IsDead()) << p->GetSceneObject()->Name();
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores, with no spaces.
INSTANTIATE_TEST_SUITE_P(Levels, SolvableLevelTest, ::testing::ValuesIn(kSolvable),
                         [](const auto& info) { return std::string(info.param.name); });

// When planning fails the bot draws nothing, so the plane has no line and the game is still in the
// Playing state afterwards. The reason must name the plane that has no route.
TEST_F(LevelBotTest, ALevelWithoutARouteIsReportedWithTheReasonAndNotDrawn) {
    // A wall across the whole view between the plane and its finish line.
    Build({"Walled", {At("A", {0, H, -7}, {0, H, 7})}, {{{0, H, 0}, {40, 2, 1}}}});
    bot::LevelBot player;
    Play(player);
    ASSERT_EQ(player.Outcomes().size(), 1u);
    const bot::LevelOutcome& o = player.Outcomes().front();
    EXPECT_FALSE(o.planned);
    EXPECT_FALSE(o.won);
    EXPECT_NE(o.reason.find("no route for A to its finish line"), std::string::npos) << o.reason;
    EXPECT_FALSE(Plane(0).IsLineDrawn) << "nothing is drawn for a level the bot cannot solve";
    EXPECT_EQ(Game().GameState(), GameStates::Playing);
}

// The inner faces of the walls lie at x = -1.25 and 1.25, a lane 2.5 wide that runs from z = -12
// to 12. Both planes have to cover the stretch between z = -5.5 and 5.5 in opposite directions, so
// a detour has no room and the report must say where they meet.
TEST_F(LevelBotTest, PlanesThatCannotPassInALaneAreReportedWithWhereTheyMeet) {
    // One lane between two walls across the view, a plane at each end, each bound for the other end.
    Build({"HeadOn",
           {At("A", {0, H, -8}, {0, H, 5.5f}), At("B", {0, H, 8}, {0, H, -5.5f})},
           {{{-1.85f, H, 0}, {1.2f, 2, 24}}, {{1.85f, H, 0}, {1.2f, 2, 24}}}});
    bot::LevelBot player;
    Play(player);
    ASSERT_EQ(player.Outcomes().size(), 1u) << player.Stopped();
    const bot::LevelOutcome& o = player.Outcomes().front();
    EXPECT_FALSE(o.planned);
    EXPECT_NE(o.reason.find("A meets B at "), std::string::npos) << o.reason;
    EXPECT_GT(o.forecasts, 1) << "other timings and detours were tried first";
    EXPECT_FALSE(Plane(0).IsLineDrawn);
}

// Plane A starts at z = -7 and B's finish line is at z = -6.5 on the same x, so the two overlap on
// the screen. A drawing begins with a press on the plane, which makes the level unsolvable however
// free the routes are. The planner is called directly, so nothing is drawn.
TEST_F(LevelBotTest, APlaneUnderAnotherPlanesFinishLineCannotBePressedAndIsReported) {
    Build({"Covered", {At("A", {0, H, -7}, {0, H, 6}), At("B", {3, H, 6}, {0, H, -6.5f})}, {}});
    const bot::LevelPlan plan = bot::PlanCurrentLevel();
    EXPECT_FALSE(plan.solved);
    EXPECT_EQ(plan.reason, "A cannot be pressed: another collider covers it on the screen");
}

// First the forecast is made from hand-built routes, without the planner that would avoid the
// meeting. Then the same routes are drawn in the real game, and the crash there has to confirm the
// forecast.
TEST_F(LevelBotTest, RoutesThatCrossAtTheSameMomentAreForecastToMeetAndCrashBothPlanes) {
    // Mirror images: each plane straight to the other side, so both reach the middle together.
    Build({"Cross", {At("A", {-3, H, -6}, {3, H, 6}), At("B", {3, H, -6}, {-3, H, 6})}, {}});
    bot::LevelSurvey survey = bot::SurveyLevel(CurrentLevel());
    const bot::ScreenModel screen = bot::LiveScreenModel(survey);
    std::vector<bot::PlaneRoute> routes;
    std::vector<bot::DrawnPath> paths;
    for (int i = 0; i < 2; ++i) {
        const bot::PlaneSurvey& p = survey.planes[static_cast<size_t>(i)];
        // Two waypoints at height 0, from the start straight to the snap point of the finish. No
        // detour is given, so neither plane makes way for the other.
        routes.push_back(bot::DragAlong(survey, screen, i, {{p.start.x, 0, p.start.z}, {p.snapPoint.x, 0, p.snapPoint.z}}, 0.5f));
        ASSERT_FALSE(routes.back().screens.empty());
        // A path that stops short of its finish might never reach the middle, so the forecast
        // below would prove nothing.
        ASSERT_TRUE(routes.back().predicted.reachedFinish);
        paths.push_back(routes.back().predicted);
    }
    bot::ForecastOptions fo;
    const bot::Forecast forecast = bot::FlyAll(survey, paths, fo);
    ASSERT_FALSE(forecast.Clear());
    const bot::Conflict& meet = forecast.conflicts.front();
    EXPECT_EQ(meet.kind, bot::Conflict::Kind::Planes);
    EXPECT_EQ(meet.a, 0);
    EXPECT_EQ(meet.b, 1);
    EXPECT_NEAR(meet.where.x, 0.0f, 0.3f) << "they meet in the middle";

    // DrawRoute calls the lambda to let frames pass while it draws. Both routes go through the
    // same input feed and are therefore drawn one after the other.
    for (const bot::PlaneRoute& r : routes) bot::DrawRoute(r, [] { Step(1, 1.0f / 60.0f); });
    ASSERT_TRUE(CurrentLevel().AllLinesDrawn());
    // Runs until both planes are dead, for at most 60 * 30 frames or 30 s. Waiting for both
    // matters because the failure count below expects one for each plane.
    for (int i = 0; i < 60 * 30 && !(Plane(0).IsDead() && Plane(1).IsDead()); ++i) Step(1, 1.0f / 60.0f);
    EXPECT_TRUE(Plane(0).IsDead());
    EXPECT_TRUE(Plane(1).IsDead());
    EXPECT_EQ(Game().GameState(), GameStates::GameOver);
    EXPECT_EQ(m_Failed, 2) << "each crashed plane fails the level once";
}

// Compares the planner's prediction with the game twice: the points of the recorded line, then the
// time until the level is decided.
TEST_F(LevelBotTest, TheForecastFollowsTheRealFlight) {
    Build({"Bend", {At("A", {-3, H, -7}, {3, H, 7})}, {{{0, H, 0}, {4, 2, 1}}}});
    bot::LevelSurvey survey;
    const bot::LevelPlan plan = bot::PlanCurrentLevel(&survey);
    ASSERT_TRUE(plan.solved) << plan.reason;
    bot::DrawRoute(plan.routes.front(), [] { Step(1, 1.0f / 60.0f); });
    // The recorded path is the one predicted, point for point (the plane, alone in its level, has
    // already started to eat the front of it).
    const auto real = Plane(0).LinePoints();
    const auto& predicted = plan.routes.front().predicted.points;
    // Also protects the subtraction below: both sizes are unsigned, so a longer real line would
    // wrap to a huge offset. The next check allows at most three points to be gone already.
    ASSERT_LE(real.size(), predicted.size());
    ASSERT_GE(real.size() + 3, predicted.size());
    // Points vanish from the front, so the rest is compared with this shift. With 100 predicted
    // and 98 real points, eaten is 2 and real[0] belongs to predicted[2].
    const size_t eaten = predicted.size() - real.size();
    for (size_t i = 0; i < real.size(); ++i) EXPECT_LT(Vector3::Distance(real[i], predicted[i + eaten]), 1e-3f) << i;
    // The level is decided when the forecast says the plane has arrived, within a few steps.
    int steps = 0;
    // The step bound equals 400 s of game time and ends the loop if the level is never decided.
    while (Game().GameState() == GameStates::Playing && steps < 20000) {
        Step(1, 0.02f);
        ++steps;
    }
    EXPECT_EQ(Game().GameState(), GameStates::GameComplete);
    // The tolerance of 0.2 s is ten of these steps. Frames that passed during the drawing are not
    // counted in steps.
    EXPECT_NEAR(steps * 0.02f, plan.forecast.seconds, 0.2f);
}

// Feeds coordinates that are not finite, far too large or outside the window, then several fingers
// at once. Afterwards no plane may be selected and no press or touch may remain, or the next real
// input would continue a drag that nobody holds.
TEST_F(LevelBotTest, AbsurdPointersTapsOutsideAndManyFingersLeaveNothingStuck) {
    Build({"Plain", {At("A", {-3, H, -7}, {-3, H, 7}), At("B", {3, H, -7}, {3, H, 7})}, {}});
    const fl::Vector2 plane = Pixel(Plane(0).GetTransform()->Position());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const fl::Vector2 absurd[] = {{nan, 10}, {10, inf}, {-inf, nan}, {1e30f, -1e30f}, {-50, -50}, {1e6f, 1e6f}};
    {
        fl::LogCapture quiet;
        for (const fl::Vector2& p : absurd) {
            fl::InputFeed::PointerDown(p);
            fl::InputFeed::PointerMove(p);
            fl::InputFeed::PointerUp(p);
            // The touch begins and ends before a frame is stepped, so both events, like the
            // pointer's down and up, fall into the same frame.
            fl::InputFeed::TouchBegin(3, p);
            fl::InputFeed::TouchEnd(3, p);
            Step(2, 1.0f / 60.0f);
        }
        // A tap outside the window, and five fingers at once, one of them on a plane.
        fl::InputFeed::PointerDown({-20, 5000});
        Step(1, 1.0f / 60.0f);
        fl::InputFeed::PointerUp({-20, 5000});
        // Only finger 2 lands on the plane. The others start at y = 900 with x = 0, 40, 120 and
        // 160, and all five then move to y = 100, so one drag on a plane competes with four that
        // are not.
        for (int f = 0; f < 5; ++f) fl::InputFeed::TouchBegin(f, f == 2 ? plane : fl::Vector2(40.0f * f, 900));
        Step(1, 1.0f / 60.0f);
        for (int f = 0; f < 5; ++f) fl::InputFeed::TouchMove(f, fl::Vector2(40.0f * f + 5, 100));
        Step(1, 1.0f / 60.0f);
        for (int f = 0; f < 5; ++f) fl::InputFeed::TouchEnd(f, fl::Vector2(40.0f * f + 5, 100));
        Step(3, 1.0f / 60.0f);
    }
    EXPECT_FALSE(CurrentLevel().CurrentPlane) << "no plane stays selected";
    EXPECT_FALSE(fl::Input::GetMouseButton(0)) << "no press stays held";
    EXPECT_EQ(fl::Input::TouchCount(), 0);
    EXPECT_EQ(Game().GameState(), GameStates::Playing);
    // Whatever the fingers drew is flown with the rest; the level is still playable to its end.
    bot::LevelBot player;
    Play(player);
    ASSERT_EQ(player.Outcomes().size(), 1u) << player.Stopped();
    // A win and a loss are both accepted, as the fingers may have left a line that the bot did not
    // choose. What counts is that the level can still end.
    EXPECT_NE(Game().GameState(), GameStates::Playing) << "the level reached a result";
}

}  // namespace
