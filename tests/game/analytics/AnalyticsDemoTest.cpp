/*
 * Checks the analytics demo component through its level number, its label and the stored "level"
 * preference. The demo reads that preference while it starts up, so a test that wants another
 * level stores it before the object is made and stepped.
 */
#include <gtest/gtest.h>

#include "engine/storage/Prefs.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticsDemo.h"
#include "game/analytics/AnalyticsFixture.h"

namespace analytics::test {
namespace {

class AnalyticsDemoTest : public AnalyticsTest {
protected:
    // The label is assigned before Step, because the demo looks for it and writes the level text
    // during that first frame.
    AnalyticsDemo* MakeDemo() {
        fl::SceneObject* label = fl::SceneObject::Create("LevelText");
        m_Text = label->AddComponent<fl::Text>();
        auto* demo = fl::SceneObject::Create("Demo")->AddComponent<AnalyticsDemo>();
        demo->LevelText = m_Text.Get();
        Step();
        return demo;
    }
    fl::Ref<fl::Text> m_Text;
};

TEST_F(AnalyticsDemoTest, AFreshInstallShowsLevelOne) {
    AnalyticsDemo* demo = MakeDemo();
    EXPECT_EQ(demo->level, 1);
    EXPECT_EQ(fl::Prefs::GetInt("level", -1), 1);
    EXPECT_EQ(m_Text->GetText(), "Level 1");
}

TEST_F(AnalyticsDemoTest, AWinMovesItsOwnLevelOnApartFromTheFacadesCounter) {
    fl::Prefs::SetInt("level", 4);
    AnalyticsDemo* demo = MakeDemo();
    EXPECT_EQ(m_Text->GetText(), "Level 4");

    demo->StartGame();
    demo->FinishGame(false);
    // A lost game leaves level and label as they were.
    EXPECT_EQ(demo->level, 4);
    EXPECT_EQ(m_Text->GetText(), "Level 4");

    demo->StartGame();
    demo->FinishGame(true);
    EXPECT_EQ(demo->level, 5);
    EXPECT_EQ(fl::Prefs::GetInt("level"), 5);
    EXPECT_EQ(m_Text->GetText(), "Level 5");
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), 2);  // the facade's own counter
    // Two games, each with one start and one finish, make four events.
    EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("game-analytics", "ProgressionEvent").size(), 4u);
}

TEST_F(AnalyticsDemoTest, WithoutALabelItWarnsAndGoesOn) {
    fl::LogCapture log;
    auto* demo = fl::SceneObject::Create("Demo")->AddComponent<AnalyticsDemo>();
    Step();
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Warning, "LevelText is not set"), 1);
    demo->FinishGame(true);
    // Without a label the win still counts, from level 1 to 2.
    EXPECT_EQ(demo->level, 2);
}

}  // namespace
}  // namespace analytics::test
