/*
 * Exercises the Application settings and its pause, focus and quit notices through a listener
 * behaviour that appends a word to g_Heard for each callback it gets. The tests call Application
 * directly, run a frame with Step where timing matters, and compare the whole recorded sequence,
 * so order and repetition are both checked. Settings survive Engine::Reset while pause and quit
 * state do not, which is why the fixture restores the settings by hand and empties the record
 * before each test.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Register.h"
#include "engine/core/DataPath.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

std::vector<std::string> g_Heard;

class AppListener : public Behaviour {
    FL_OBJECT(AppListener, Behaviour)
public:
    bool quitInTick = false;
    void OnAppPause(bool paused) override { g_Heard.push_back(paused ? "pause" : "resume"); }
    void OnAppFocus(bool focused) override { g_Heard.push_back(focused ? "focus" : "blur"); }
    void OnAppQuit() override { g_Heard.push_back("quit"); }
    // "asked" is recorded after Quit returns, so a notice delivered inside the call would put
    // "quit" ahead of it in g_Heard.
    void Tick() override {
        if (!quitInTick) return;
        Application::Quit();
        g_Heard.push_back("asked");
    }
    void LateTick() override {
        if (quitInTick) g_Heard.push_back("late");
    }
};
FL_REGISTER(AppListener)

class ApplicationTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Heard.clear();
    }
    // These are the values the settings test expects to start from, and resetting the engine does
    // not bring them back.
    void TearDown() override {
        Application::SetTargetFrameRate(-1);
        Application::SetMobilePlatform(false);
        EngineTest::TearDown();
    }
};

TEST_F(ApplicationTest, SettingsAndTheirLimits) {
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    // Zero is stored as -1, the same value as before any call.
    Application::SetTargetFrameRate(0);
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    // A value other than -1 is set first, so that a refused call can be told from one that falls
    // back to the default.
    Application::SetTargetFrameRate(30);
    {
        LogCapture log;
        Application::SetTargetFrameRate(100000);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Application::SetTargetFrameRate: 100000"), 1);
    }
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    Engine::Get().Reset();  // settings outlive the world
    EXPECT_EQ(Application::TargetFrameRate(), 30);

    EXPECT_FALSE(Application::IsMobilePlatform());
    Application::SetMobilePlatform(true);
    EXPECT_TRUE(Application::IsMobilePlatform());
    EXPECT_EQ(Application::PersistentDataPath(), DataPath::Persistent());
}

TEST_F(ApplicationTest, PauseAndFocusReachBehavioursOncePerChange) {
    Make()->AddComponent<AppListener>();
    auto* off = Make()->AddComponent<AppListener>();
    // The disabled listener writes to the same g_Heard, so a notice that reached it would show up
    // as a doubled word.
    off->SetEnabled(false);
    Application::NotifyPause(true);
    // The state is already paused, so this repeat must add no second "pause".
    Application::NotifyPause(true);
    EXPECT_TRUE(Application::IsPaused());
    Application::NotifyFocus(false);
    Application::NotifyPause(false);
    Application::NotifyFocus(true);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"pause", "blur", "resume", "focus"}));

    // Leaves the application paused so that the reset has something to undo.
    Application::NotifyPause(true);
    Engine::Get().Reset();
    EXPECT_FALSE(Application::IsPaused());
    EXPECT_TRUE(Application::IsFocused());
}

TEST_F(ApplicationTest, QuitDuringAFrameIsHeardAtItsEndAndOnlyOnce) {
    auto* l = Make()->AddComponent<AppListener>();
    l->quitInTick = true;
    Step();
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"asked", "late", "quit"}));
    // Stops Tick from asking again; the count of 3 then tests just the two direct calls and the
    // frame after them.
    l->quitInTick = false;
    Application::Quit();
    Application::NotifyQuit();
    Step();
    EXPECT_EQ(g_Heard.size(), 3u);

    Engine::Get().Reset();
    EXPECT_FALSE(Application::QuitRequested());
}

TEST_F(ApplicationTest, QuitOutsideAFrameIsHeardAtOnce) {
    Make()->AddComponent<AppListener>();
    Application::Quit();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"quit"}));
    EXPECT_TRUE(Application::QuitRequested());
}

}  // namespace
}  // namespace fl
