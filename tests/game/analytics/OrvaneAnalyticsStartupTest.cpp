/*
 * Steps the facade through its start-up, from waking to the moment the Game scene is active, and
 * checks the recorded service calls at each stage. With loadScene set, the first frame starts the
 * chosen services and loads the scene, unless tracking consent has to be asked for, which moves
 * both to the next frame. With loadScene off, no service starts and the scene is preloaded and
 * held until Initialize(). Tests that loop over several cases rebuild the engine and reload scene
 * 0 each time, because the facade outlives scene loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/analytics/AnalyticsFixture.h"

namespace analytics::test {
namespace {

using fl::LogLevel;
using Lines = std::vector<std::string>;
using fl::TrackingAuthorizationStatus;

class OrvaneAnalyticsStartup : public AnalyticsTest {
protected:
    // Makes a facade in start-up mode. The attribution argument sets both the service switch and
    // its events switch, and the key can be replaced to test a bad one. The fields are filled in
    // the callback because waking already copies some of them into statics.
    static OrvaneAnalytics* StartupFacade(bool social, bool attribution, const char* key = kApiKey) {
        return MakeFacade([&](OrvaneAnalytics& f) {
            f.loadScene = true;
            f._useSocialEvents = social;
            f._socialAppId = "123456789012345";
            f._socialClientId = "0123456789abcdef0123456789abcdef";
            f.useAttribution = attribution;
            f.useAttributionEvents = attribution;
            f._attributionApiKey = key;
        });
    }
    static std::string ActiveSceneName() { return fl::SceneManager::GetActiveScene()->Name(); }
};

// No frame is stepped here, so all that is checked comes from waking alone. Being in the
// persistent scene is what keeps the facade alive when Startup is replaced by Game.
TEST_F(OrvaneAnalyticsStartup, WakingCopiesTheSwitchesAndKeepsTheFacadeAcrossLoads) {
    OrvaneAnalytics* facade = MakeFacade([](OrvaneAnalytics& f) {
        f.useAttribution = true;
        f.useAttributionEvents = false;
    });
    EXPECT_TRUE(OrvaneAnalytics::_useAttribution);
    EXPECT_FALSE(OrvaneAnalytics::_useAttributionEvents);
    EXPECT_EQ(OrvaneAnalytics::Instance(), facade);
    EXPECT_EQ(facade->GetSceneObject()->GetScene(), fl::Engine::Get().PersistentScene());
    EXPECT_TRUE(Trace().empty());  // nothing is started when it wakes
}

TEST_F(OrvaneAnalyticsStartup, StartsTheServicesInTheirOrderThenLoadsTheGameScene) {
    // Held as a Ref so that the check after the load can ask whether the facade is still there;
    // the Startup scene it was made in is gone by then.
    fl::Ref<OrvaneAnalytics> facade = StartupFacade(true, true);
    Step();
    // The identifiers are masked down to their last four characters, so 123456789012345 is
    // recorded as ****2345. The attribution lines carry no key at all.
    EXPECT_EQ(Trace(), (Lines{"game-analytics.Initialize()", "game-analytics.SubscribeToAdImpressions()",
                              "social-events.Initialize(appId=****2345, clientToken=****cdef, cookie=true, logging=true, "
                              "status=true, markupParsing=false, frictionlessRequests=true, authResponse=, locale=en_US)",
                              "attribution.GetInstance()", "attribution.Connect()"}));
    EXPECT_TRUE(OrvaneAnalytics::attributionInstance);
    EXPECT_EQ(ActiveSceneName(), "Game");
    EXPECT_TRUE(SceneHas("GameRoot"));
    EXPECT_FALSE(SceneHas("Splash"));
    EXPECT_TRUE(facade);

    // The social start finishes on the next frame and activates the app.
    ClearTrace();
    Step();
    EXPECT_EQ(Trace(), (Lines{"social-events.InitializeFinished(initialized=true)", "social-events.ActivateApp()"}));
}

// Game analytics starts even with the social and attribution switches off, and the scene load does
// not depend on either of them.
TEST_F(OrvaneAnalyticsStartup, OnlyTheChosenServicesStart) {
    StartupFacade(false, false);
    Step();
    EXPECT_EQ(Trace(), (Lines{"game-analytics.Initialize()", "game-analytics.SubscribeToAdImpressions()"}));
    EXPECT_EQ(ActiveSceneName(), "Game");
}

// Two frames let the first social start begin and finish. A further SocialEventsInit() must then
// see that the service is running and activate it without initializing it again.
TEST_F(OrvaneAnalyticsStartup, AStartedSocialServiceIsOnlyActivated) {
    OrvaneAnalytics* facade = StartupFacade(true, false);
    Step(2);
    ClearTrace();
    facade->SocialEventsInit();
    EXPECT_EQ(Trace(), (Lines{"social-events.ActivateApp()"}));
}

TEST_F(OrvaneAnalyticsStartup, ASocialStartThatFailsLogsOneLineAndTheRestGoesOn) {
    // Set before the facade is made, because the social start already begins in its first frame.
    fl::AnalyticsServices::Local().SetSocialStartSucceeds(false);
    StartupFacade(true, true);
    fl::LogCapture log;
    Step(2);
    EXPECT_EQ(log.Count(LogLevel::Info, "Failed to Initialize the social app-events service"), 1);
    EXPECT_TRUE(fl::AnalyticsServices::Local().CallsOf("social-events", "ActivateApp").empty());
    EXPECT_EQ(ActiveSceneName(), "Game");
    ClearTrace();
    // A level start must still reach attribution, which is started after the social service and so
    // would be lost if that failure ended the start-up.
    OrvaneAnalytics::OnLevelStart();
    EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("attribution", "SendEvent").size(), 1u);
}

// Among the refused keys are one in lower case, one of 31 characters and one that ends in a dash;
// the accepted key elsewhere has 32 upper-case letters and digits. A refusal means one error, no
// attribution call and no instance, while the game still loads.
TEST_F(OrvaneAnalyticsStartup, ABadApiKeyIsRefusedWithoutShowingIt) {
    const char* keys[] = {"", "abcdefghijklmnopqrstuvwxyz012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-"};
    for (const char* key : keys) {
        // Each key needs a fresh engine back in scene 0. Otherwise the check for the Game scene at
        // the end of the loop could pass on what the previous key left behind.
        Clean();
        fl::Engine::Get().Reset();
        fl::SceneManager::LoadScene(0);
        fl::LogCapture log;
        StartupFacade(false, true, key);
        Step();
        EXPECT_FALSE(OrvaneAnalytics::attributionInstance) << key;
        EXPECT_TRUE(fl::AnalyticsServices::Local().CallsOf("attribution").empty()) << key;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "_attributionApiKey is"), 1) << key;
        // A search for an empty string succeeds at position 0 of any text, so that key has to be
        // left out of the leak check.
        if (*key) {
            for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(key), std::string::npos);
        }
        EXPECT_EQ(ActiveSceneName(), "Game");  // the game goes on
    }
}

TEST_F(OrvaneAnalyticsStartup, SecretsStayOutOfTheEventsFileAndTheLog) {
    fl::LogCapture log;
    StartupFacade(true, true);
    Step(2);
    OrvaneAnalytics::OnLevelStart();
    std::string file = fl::test::TempDir::ReadBytes(fl::LocalAnalytics::EventsFilePath());
    // The searches below would pass on an empty file without proving anything, so the file must
    // have content first.
    EXPECT_FALSE(file.empty());
    for (const char* secret : {"123456789012345", "0123456789abcdef0123456789abcdef", kApiKey}) {
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
        for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(secret), std::string::npos) << secret;
    }
}

// The request goes out in the first frame and the answer arrives in the next, where the services
// start and the scene loads. The four answers lead to the same calls; only the recorded status
// differs.
TEST_F(OrvaneAnalyticsStartup, WithTrackingConsentEveryAnswerGoesOnWithTheStart) {
    const TrackingAuthorizationStatus answers[] = {TrackingAuthorizationStatus::NotDetermined, TrackingAuthorizationStatus::Restricted,
                                                   TrackingAuthorizationStatus::Denied, TrackingAuthorizationStatus::Authorized};
    for (TrackingAuthorizationStatus answer : answers) {
        Clean();
        fl::Engine::Get().Reset();
        fl::SceneManager::LoadScene(0);
        // Has to be set before the facade takes its first frame, since that is when it either asks
        // or starts the services.
        fl::AnalyticsServices::SetAsksTrackingConsent(true);
        fl::AnalyticsServices::Local().SetTrackingAnswer(answer);
        StartupFacade(false, true);
        Step();
        // Only the request so far; the scene stays.
        EXPECT_EQ(Trace(), (Lines{"game-analytics.RequestTrackingAuthorization()"}));
        EXPECT_EQ(ActiveSceneName(), "Startup");
        ClearTrace();
        Step();
        const std::string status(fl::TrackingAuthorizationStatusName(answer));
        EXPECT_EQ(Trace(), (Lines{"game-analytics.TrackingAuthorizationAnswer(status=" + status + ")", "game-analytics.Initialize()",
                                  "game-analytics.SubscribeToAdImpressions()", "attribution.GetInstance()", "attribution.Connect()"}))
            << status;
        EXPECT_EQ(ActiveSceneName(), "Game") << status;
    }
}

// The facade is destroyed between the request and its answer. The answer is still recorded, but it
// must not start services or load a scene on behalf of an object that no longer exists.
TEST_F(OrvaneAnalyticsStartup, AnAnswerForAFacadeThatIsGoneIsIgnored) {
    fl::AnalyticsServices::SetAsksTrackingConsent(true);
    OrvaneAnalytics* facade = StartupFacade(false, true);
    Step();
    fl::DestroyImmediate(facade->GetSceneObject());
    ClearTrace();
    Step();
    EXPECT_EQ(Trace(), (Lines{"game-analytics.TrackingAuthorizationAnswer(status=Authorized)"}));
    EXPECT_EQ(ActiveSceneName(), "Startup");
}

TEST_F(OrvaneAnalyticsStartup, PreloadingHoldsTheGameSceneUntilInitialize) {
    OrvaneAnalytics* facade = MakeFacade([](OrvaneAnalytics& f) { f.loadScene = false; });
    // Four frames of 0.02 s make 0.08 s, just short of the delay before the preload.
    Step(4, 0.02f);  // under 0.1 s: no load yet
    // Brings the total to 0.48 s, well past the delay, so the scene staying on Startup is due to
    // the hold and not to the wait.
    Step(20, 0.02f);
    EXPECT_EQ(ActiveSceneName(), "Startup");  // loaded in the background, held
    facade->Initialize();
    Step(2, 0.02f);
    EXPECT_EQ(ActiveSceneName(), "Game");
    EXPECT_TRUE(SceneHas("GameRoot"));
    EXPECT_TRUE(Trace().empty());  // no service is started in this mode
}

// Initialize() arrives before there is any load to release, so the facade has to remember it.
// After another 10 * 0.02 = 0.2 s the delay is over and the scene becomes active without a second
// call.
TEST_F(OrvaneAnalyticsStartup, InitializeBeforeThePreloadStartedDoesNotHoldIt) {
    OrvaneAnalytics* facade = MakeFacade([](OrvaneAnalytics& f) { f.loadScene = false; });
    Step();
    facade->Initialize();  // the routine is still waiting its 0.1 s
    Step(10, 0.02f);
    EXPECT_EQ(ActiveSceneName(), "Game");
}

// Reconnecting needs both loadScene and useAttribution. The table turns each of them off in turn
// and expects no connection then.
TEST_F(OrvaneAnalyticsStartup, ResumingReconnectsAttributionOnlyInStartupModeWithItOn) {
    const struct {
        bool loadScene, attribution;
        size_t connects;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const auto& c : cases) {
        Clean();
        fl::Engine::Get().Reset();
        fl::SceneManager::LoadScene(0);
        MakeFacade([&](OrvaneAnalytics& f) {
            f.loadScene = c.loadScene;
            f.useAttribution = c.attribution;
            f._attributionApiKey = kApiKey;
        });
        Step();
        // The start-up frame has already connected once in the first case; dropping that line
        // leaves only connections caused by resuming.
        ClearTrace();
        fl::Application::NotifyPause(true);
        // Losing and regaining focus while paused must not connect either. Only the end of the
        // pause does, which keeps a resume from connecting twice.
        fl::Application::NotifyFocus(false);
        fl::Application::NotifyFocus(true);
        EXPECT_TRUE(fl::AnalyticsServices::Local().CallsOf("attribution", "Connect").empty());  // pausing reports nothing
        fl::Application::NotifyPause(false);
        EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("attribution", "Connect").size(), c.connects)
            << c.loadScene << c.attribution;
    }
}

}  // namespace
}  // namespace analytics::test

namespace analytics::test {
namespace {

// Here the facade comes from scene data instead of MakeFacade, so the JSON names must match the
// component's fields. The Connect call at the end shows that the attribution switch and the key
// both arrived.
TEST_F(OrvaneAnalyticsStartup, AStartupSceneCarriesTheFacadeWithItsConfiguration) {
    Write("scenes/Startup.scene.json", R"({"objects": [{"name": "Analytics", "components": [
        {"type": "Transform"},
        {"type": "OrvaneAnalytics", "fields": {"loadScene": true, "_useSocialEvents": false, "_socialAppId": "",
            "_socialClientId": "", "useAttribution": true, "useAttributionEvents": true,
            "_attributionApiKey": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}}]}]})");
    // The engine is reset and scene 0 loaded again after the file is written, so that the facade
    // comes from the new contents.
    fl::Engine::Get().Reset();
    fl::SceneManager::LoadScene(0);
    Step();
    EXPECT_EQ(ActiveSceneName(), "Game");
    ASSERT_NE(OrvaneAnalytics::Instance(), nullptr);
    EXPECT_TRUE(OrvaneAnalytics::Instance()->loadScene);
    EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("attribution", "Connect").size(), 1u);
}

}  // namespace
}  // namespace analytics::test
