/*
 * Presses, releases and clicks a button through the input feed and checks two results: the
 * callbacks it runs and the scale it is left with. Listeners and wired methods write into one
 * shared list, so a single comparison covers both which callbacks ran and in what order. The
 * button wakes at scale 2 and shrinks to 1.8 under a press, and the tests follow that value
 * through releases outside, disabling, closed panels and two fingers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/ui/UIButton.h"
#include "game/ui/ScreensFixture.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;
using fl::Vector3;

// Shared by the listeners from MakeButton and by ButtonWatcher. It is global and outlives a test,
// so SetUp clears it.
std::vector<std::string> g_Seen;

// A target for calls wired by method name: one method takes the button, one a text of its own.
class ButtonWatcher : public fl::Behaviour {
    FL_OBJECT(ButtonWatcher, fl::Behaviour)
public:
    // Lists the methods that a wired call can find by name. A name not listed here, such as
    // "Missing" further down, cannot be resolved.
    template <class M>
    static void Methods(M& m) {
        m("Pressed", &ButtonWatcher::Pressed);
        m("Say", &ButtonWatcher::Say);
    }
    void Pressed(UIButton* i_Button) { g_Seen.push_back("wired:" + (i_Button ? i_Button->GetSceneObject()->Name() : "none")); }
    void Say(std::string i_Word) { g_Seen.push_back("say:" + i_Word); }
};
FL_REGISTER(ButtonWatcher)

class UIButtonTest : public screens::test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        g_Seen.clear();
        m_Canvas = MakeCanvas();
    }
    // A button at the canvas centre with resting scale 2 that shrinks to 0.9 of it while pressed.
    UIButton* MakeButton(bool scaleFx = true, const std::string& name = "Play") {
        fl::Image* image = MakeImage(m_Canvas->GetTransform(), name, {0, 0});
        fl::SceneObject* o = image->GetSceneObject();
        o->GetTransform()->SetLocalScale({2, 2, 2});
        // The button takes its resting scale when it wakes, so it stays inactive until scale,
        // ratio and listeners are in place.
        o->SetActive(false);
        auto* button = o->AddComponent<UIButton>();
        button->scaleFx = scaleFx;
        button->scaleRatio = 0.9f;
        for (UIButtonEvent* e : {&button->OnMouseDown, &button->OnMouseUp, &button->OnMouseClick}) {
            const char* what = e == &button->OnMouseDown ? "down" : e == &button->OnMouseUp ? "up" : "click";
            // The lambda copies the pointer to a string literal, which stays valid after the loop
            // ends.
            e->AddListener([what](UIButton* b) { g_Seen.push_back(std::string(what) + ":" + b->GetSceneObject()->Name()); });
        }
        o->SetActive(true);
        Step();
        return button;
    }
    static Vector3 Scale(UIButton* b) { return b->GetTransform()->LocalScale(); }

    fl::Canvas* m_Canvas = nullptr;
    const fl::Vector2 m_On = At({0, 0});
    // The button is 100 x 100 at scale 2, so it covers x 400 to 600 and y 300 to 500 on screen.
    // This point lies at (800, 600), well outside, while m_On is its centre at (500, 400).
    const fl::Vector2 m_Off = At({300, 200});
};

TEST_F(UIButtonTest, ATapRunsDownUpClickInOrderAndTheButtonEndsAtThePressedScale) {
    UIButton* button = MakeButton();
    EXPECT_EQ(button->RestingScale(), Vector3(2, 2, 2));
    Press(m_On);
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play"}));
    // The resting scale 2 times the ratio 0.9. The click further down gives 1.8 again and not
    // 1.62, because the ratio applies to the resting scale, not to the current one.
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));
    EXPECT_TRUE(button->IsHeld());
    Release(m_On);
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play", "up:Play", "click:Play"}));
    // The click comes after the release and scales the button down again.
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));
    EXPECT_FALSE(button->IsHeld());
    // Shown again, it is back at rest.
    button->SetEnabled(false);
    button->SetEnabled(true);
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));
}

TEST_F(UIButtonTest, ReleasingOutsideTheButtonRestoresItWithoutAClick) {
    UIButton* button = MakeButton();
    Press(m_On);
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));
    Release(m_Off);
    // The release still reports up to the button that was pressed, but without a click nothing
    // shrinks it again and it stays at 2.
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play", "up:Play"}));
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));

    // A press that begins elsewhere and ends on the button is not the button's.
    g_Seen.clear();
    Press(m_Off);
    Release(m_On);
    EXPECT_TRUE(g_Seen.empty());
}

TEST_F(UIButtonTest, AButtonThatIsNotInteractableIgnoresEverything) {
    UIButton* button = MakeButton();
    // Set before the press, so neither the callbacks nor the scaling start.
    button->interactable = false;
    Click(m_On);
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));
}

TEST_F(UIButtonTest, APressHeldWhileTheButtonStopsBeingInteractableStillSpringsBack) {
    UIButton* button = MakeButton();
    Press(m_On);
    button->interactable = false;
    Release(m_On);
    // Up and click are withheld once the button is not interactable, but the scale is still
    // restored; otherwise the button would stay shrunk.
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play"}));
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));
}

TEST_F(UIButtonTest, WithoutScaleFxTheScaleIsLeftAloneAndTurningItOnLaterUsesTheWokenScale) {
    UIButton* button = MakeButton(false);
    Press(m_On);
    // scaleFx governs the scaling alone: the callbacks below run as usual.
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));
    Release(m_On);
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play", "up:Play", "click:Play"}));

    button->scaleFx = true;
    Press(m_On);
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));  // not 0: the resting scale was taken on wake
    Release(m_On);
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));  // the click follows the release
}

TEST_F(UIButtonTest, ARatioThatIsNoPositiveNumberIsReportedOnceAndLeavesTheScale) {
    UIButton* button = MakeButton();
    LogCapture log;
    for (float ratio : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        button->scaleRatio = ratio;
        Press(m_On);
        EXPECT_EQ(Scale(button), Vector3(2, 2, 2)) << ratio;
        Release(m_On);
        // Press and Release above already make one click and this makes a second, so three ratios
        // give the six clicks counted below.
        Click(m_On);
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "UIButton 'Play': scaleRatio 0.000000 is not a positive number"), 1);
    // The report is made once per button and not per value: it names the first bad ratio, 0, and
    // the two that follow add no error.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(std::count(g_Seen.begin(), g_Seen.end(), "click:Play"), 6);  // the callbacks still run
}

TEST_F(UIButtonTest, APanelShownAgainShowsItsButtonAtRest) {
    UIButton* button = MakeButton();
    Press(m_On);
    button->GetSceneObject()->SetActive(false);  // the panel closes under the finger
    // Hiding the button does not touch its scale. It returns to rest when it is shown again, and
    // the press is forgotten by then.
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));
    Release(m_On);
    button->GetSceneObject()->SetActive(true);
    EXPECT_EQ(Scale(button), Vector3(2, 2, 2));
    EXPECT_FALSE(button->IsHeld());
}

TEST_F(UIButtonTest, TwoFingersKeepTheButtonPressedUntilBothAreLifted) {
    UIButton* button = MakeButton();
    fl::InputFeed::TouchBegin(0, m_On);
    Step();
    // The second finger lands 10 to the right of the centre, still on the shrunken button, which
    // reaches 90 to each side. Each finger delivers its own down, up and click.
    fl::InputFeed::TouchBegin(1, m_On + fl::Vector2{10, 0});
    Step();
    fl::InputFeed::TouchEnd(0, m_On);
    Step();
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));
    fl::InputFeed::TouchEnd(1, m_On + fl::Vector2{10, 0});
    Step();
    EXPECT_EQ(Scale(button), Vector3(1.8f, 1.8f, 1.8f));  // clicked last
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play", "down:Play", "up:Play", "click:Play", "up:Play", "click:Play"}));
}

TEST_F(UIButtonTest, WiredCallsGetTheButtonUnlessTheyGiveAnArgumentOfTheirOwn) {
    UIButton* button = MakeButton();
    auto* watcher = Make("Watcher")->AddComponent<ButtonWatcher>();
    button->OnMouseClick.AddPersistentCall(watcher, "Pressed");
    button->OnMouseClick.AddPersistentCall(watcher, "Say", std::string("hello"));
    // The name cannot be resolved, so this call is skipped while the others and the listener still
    // run.
    button->OnMouseClick.AddPersistentCall(watcher, "Missing");
    LogCapture log;
    Click(m_On);
    Click(m_On);
    // The wired calls come before "click:Play", although MakeButton added that listener first.
    EXPECT_EQ(g_Seen, (std::vector<std::string>{"down:Play", "up:Play", "wired:Play", "say:hello", "click:Play",
                                                "down:Play", "up:Play", "wired:Play", "say:hello", "click:Play"}));
    // The broken call is reported once, not on every click.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Button callback 'Missing' skipped"), 1);

    // A copy of the button takes the wired calls along but not the listeners added in code.
    g_Seen.clear();
    fl::Instantiate(button->GetSceneObject(), m_Canvas->GetTransform());
    // The original is the canvas's child 0, so its copy is child 1.
    UIButton* copy = m_Canvas->GetTransform()->GetChild(1)->GetSceneObject()->GetComponent<UIButton>();
    ASSERT_NE(copy, nullptr);
    // The broken call is copied as well, which makes three.
    EXPECT_EQ(copy->OnMouseClick.PersistentCalls().size(), 3u);
    EXPECT_EQ(copy->OnMouseClick.ListenerCount(), 0);
}

}  // namespace
