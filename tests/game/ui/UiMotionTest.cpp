// The screens' motion: panels pop in and their shades fade up, clicked buttons spring back to their
// size, and the money counter counts up to the stored amount.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/core/StorageManager.h"
#include "game/ui/ButtonSpring.h"
#include "game/ui/MoneyText.h"
#include "game/ui/MoneyTicker.h"
#include "game/ui/PanelIntro.h"
#include "game/ui/ScreensFixture.h"
#include "game/ui/UIButton.h"

namespace {

using fl::Vector3;

class UiMotionTest : public screens::test::ScreensTest {};

TEST_F(UiMotionTest, APanelPopsInItsElementsAndFadesItsShadeEachTimeItIsShown) {
    fl::Canvas* canvas = MakeCanvas();
    fl::SceneObject* panel = Make("Panel");
    panel->GetTransform()->SetParent(canvas->GetTransform(), false);
    panel->AddComponent<fl::RectTransform>();
    // The panel stays inactive until its children and PanelIntro are in place, so the loop's first
    // SetActive(true) is the first show and finds every element.
    panel->SetActive(false);
    fl::Image* shade = MakeImage(panel->GetTransform(), "Shade", {0, 0});
    auto* shadeRect = shade->GetComponent<fl::RectTransform>();
    shadeRect->SetAnchorMin({0, 0});
    shadeRect->SetAnchorMax({1, 1});
    shade->SetRaycastTarget(false);
    // The resting alpha is 0.4 rather than 1, so a fade that always ended opaque would fail the
    // last check. The button's resting scale of 2 does the same for the pop.
    shade->SetColor(fl::Color(0, 0, 0, 0.4f));
    fl::Image* button = MakeImage(panel->GetTransform(), "Button", {0, -100});
    button->GetTransform()->SetLocalScale(Vector3(2, 2, 1));
    panel->AddComponent<PanelIntro>();

    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        panel->SetActive(true);
        Step(2);
        EXPECT_LT(button->GetTransform()->LocalScale().x, 2.0f) << "the element starts small";
        EXPECT_LT(shade->Color().a, 0.4f) << "the shade starts clear";
        // Hidden halfway through the first time: the second intro still ends at full size.
        if (show == 0) {
            // The cut leaves the scale below 2 and the alpha below 0.4. An intro that took those
            // as its resting values on the second show would end short and fail the final checks.
            panel->SetActive(false);
            Step();
            continue;
        }
        Step(40);
        EXPECT_NEAR(button->GetTransform()->LocalScale().x, 2.0f, 1e-4f);
        EXPECT_NEAR(shade->Color().a, 0.4f, 1e-4f);
    }
}

TEST_F(UiMotionTest, AClickedButtonOvershootsAndSettlesAtItsRestingSize) {
    fl::Canvas* canvas = MakeCanvas();
    fl::Image* image = MakeImage(canvas->GetTransform(), "Play", {0, 0});
    fl::SceneObject* o = image->GetSceneObject();
    o->SetActive(false);
    auto* button = o->AddComponent<UIButton>();
    button->scaleFx = true;
    button->scaleRatio = 0.9f;
    o->AddComponent<ButtonSpring>();
    o->SetActive(true);
    Click(At({0, 0}));
    // The peak is tracked over every frame because the last one shows only the settled size. The
    // spring must pass 1.04, more than 4% above the resting scale of 1.
    float biggest = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        biggest = std::max(biggest, o->GetTransform()->LocalScale().x);
    }
    EXPECT_GT(biggest, 1.04f);
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(UiMotionTest, TheMoneyCounterCountsUpAndEndsOnTheStoredAmount) {
    GameManager* game = StartGame();
    StorageManager::Instance()->SetPlayerMoney(10);
    fl::SceneObject* o = Make("Money");
    o->SetActive(false);
    auto* label = o->AddComponent<fl::RichTextLabel>();
    auto* text = o->AddComponent<MoneyText>();
    // MoneyText and MoneyTicker share one label, so the check right after UpdateMoney fails if
    // either of them jumps straight to 50.
    text->m_MoneyText = label;
    auto* ticker = o->AddComponent<MoneyTicker>();
    ticker->m_Label = label;
    o->SetActive(true);
    EXPECT_EQ(label->GetText(), "10");

    game->UpdateMoney(40);  // to 50
    EXPECT_EQ(label->GetText(), "10") << "the count starts from what was shown";
    Step(10);
    // stoi drops any fraction, so a label of "10.6" reads as 10 and fails the lower bound: the
    // count must have reached at least 11.
    const int midway = std::stoi(label->GetText());
    EXPECT_GT(midway, 10);
    EXPECT_LT(midway, 50);
    // The target moves from 50 to 62.5 in mid-count. The fraction also shows that the count ends
    // on the exact amount, not on a rounded one.
    StorageManager::Instance()->SetPlayerMoney(62.5f);  // another coin while counting
    GameManager::OnMoneyUpdate();
    Step(60);
    EXPECT_EQ(label->GetText(), "62.5");
}

// The count's steps call back into the ticker: a ticker removed while counting (its object, or the
// ticker alone) ends its count, and the frames after it touch neither it nor the label.
TEST_F(UiMotionTest, ATickerRemovedWhileCountingEndsItsCount) {
    GameManager* game = StartGame();
    for (const bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "its object destroyed" : "the ticker alone destroyed");
        // The first pass leaves 50 stored, so each pass sets the amount back to 10 before its
        // ticker is made.
        StorageManager::Instance()->SetPlayerMoney(10);
        fl::SceneObject* o = Make("Money");
        o->SetActive(false);
        auto* label = o->AddComponent<fl::RichTextLabel>();
        auto* ticker = o->AddComponent<MoneyTicker>();
        ticker->m_Label = label;
        o->SetActive(true);
        game->UpdateMoney(40);
        Step(5);
        const std::string shown = label->GetText();
        if (wholeObject)
            fl::Engine::Get().DestroyImmediate(o);
        else
            fl::Engine::Get().DestroyImmediate(ticker);
        // Sixty frames are enough for the count in the test above to finish, so one that outlived
        // its ticker would have changed the label by now.
        Step(60);
        // Destroying the whole object takes the label with it, so the text can be read only when
        // the ticker alone was removed.
        if (!wholeObject) {
            EXPECT_EQ(label->GetText(), shown) << "the count stopped with its ticker";
        }
    }
}

}  // namespace
