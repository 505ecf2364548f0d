/*
 * Drives the game manager through losses, a retry and a win, and reads from the local analytics
 * services what was reported and in which order. The fixture builds a manager with a single level
 * and detaches the camera callback, which is shared state and is put back afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/Prefs.h"
#include "game/analytics/AnalyticsFixture.h"
#include "game/core/GameFlowCalls.h"
#include "game/core/GameManager.h"

namespace analytics::test {
namespace {

// The game manager's level cycle as the analytics services hear it.
class GameManagerReports : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // The camera side is not under test here.
        m_Camera = GameFlowCalls::CameraState();
        GameFlowCalls::CameraState() = nullptr;
        fl::SceneObject* t = fl::Engine::Get().CreateObject("Level0", fl::Engine::Get().TemplateScene());
        fl::Ref<Level> level = t->AddComponent<Level>();
        fl::SceneObject* o = Make("GameManager");
        // Kept inactive until Levels is filled, so the manager does not wake with an empty list.
        o->SetActive(false);
        o->AddComponent<GameManager>()->Levels = {level};
        o->SetActive(true);
    }
    void TearDown() override {
        // The events are static and outlive the test, while the handler refers to a local of the
        // test body, so it must not stay registered.
        for (auto& [event, token] : m_Tokens) event->Remove(token);
        GameFlowCalls::CameraState() = m_Camera;
        AnalyticsTest::TearDown();
    }
    // Finish events of the app-metrics service so far: "lose 1", "win 1", ...
    static std::vector<std::string> Finishes() {
        std::vector<std::string> out;
        for (const auto& call : fl::AnalyticsServices::Local().CallsOf("app-metrics", "ReportEvent"))
            if (*call.args.Find("name") == "level_finish")
                out.push_back(*call.args.Find("param.result") + " " + *call.args.Find("param.level"));
        return out;
    }

    std::function<void(LevelCycleStep)> m_Camera;
    std::vector<std::pair<fl::Event<>*, fl::HandlerToken>> m_Tokens;
};

TEST_F(GameManagerReports, EveryStartAndEveryEndIsReportedAfterItsEvent) {
    GameManager* gm = GameManager::Instance();
    EXPECT_TRUE(fl::AnalyticsServices::Local().Calls().empty());  // the first load reports nothing

    size_t callsWhenRaised = 0;
    // Notes how many service calls existed at the moment the event was raised.
    m_Tokens.emplace_back(&GameManager::OnLevelFailed, GameManager::OnLevelFailed.Add([&] {
        callsWhenRaised = fl::AnalyticsServices::Local().Calls().size();
    }));
    gm->StartLevel();
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), 1);
    EXPECT_TRUE(OrvaneAnalytics::CountTime());

    // Two planes crash: two losses.
    gm->LevelFailed();
    // Saved now, because the second loss overwrites callsWhenRaised.
    size_t before = callsWhenRaised;
    gm->LevelFailed();
    EXPECT_EQ(Finishes(), (std::vector<std::string>{"lose 1", "lose 1"}));
    EXPECT_LT(before, fl::AnalyticsServices::Local().Calls().size());
    // A count of calls is also the index of the next one, so this is the first call made after the
    // handler ran for the first loss.
    EXPECT_EQ(fl::AnalyticsServices::Local().Calls()[before].operation, "ProgressionEvent");  // the report came after the event

    gm->Retry();  // starts at once
    gm->LevelCompleted();
    gm->LoadLevel();
    EXPECT_EQ(Finishes(), (std::vector<std::string>{"lose 1", "lose 1", "win 1"}));
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), 2);
    auto starts = fl::AnalyticsServices::Local().CallsOf("app-metrics", "ReportEvent");
    // The finishes listed above all carry level 1, so a last event with level 2 belongs to the
    // level loaded after the win.
    EXPECT_EQ(*starts.back().args.Find("param.level"), "2");
}

}  // namespace
}  // namespace analytics::test
