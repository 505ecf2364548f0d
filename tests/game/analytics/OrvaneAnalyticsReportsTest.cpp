/*
 * Checks the exact text and order of the service calls made by the static reporting functions of
 * OrvaneAnalytics. Most tests call those functions directly and compare Trace(), the list of
 * recorded calls, with the expected lines; ClearTrace() drops what earlier calls left there. The
 * level number lives in the level_progress preference, so level starts and ends affect each other
 * through it. Attribution lines appear only when a test has connected that service first, and the
 * tests about elapsed time need a live facade whose frames are stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "game/analytics/AnalyticsFixture.h"
#include "game/core/GameFlowCalls.h"

namespace analytics::test {
namespace {

using fl::LogLevel;
using Lines = std::vector<std::string>;

// Adds nothing to AnalyticsTest; the separate type gives these tests their own suite name.
class OrvaneAnalyticsReports : public AnalyticsTest {};

// The whole trace is compared as one list, so an extra call, a missing call or a changed order
// fails the test just as wrong text does. The flush of app-metrics has to follow its event, and
// attribution comes last.
TEST_F(OrvaneAnalyticsReports, FirstLevelStartStoresOneAndReportsItEverywhereInOrder) {
    ConnectAttribution();
    fl::LogCapture log;
    OrvaneAnalytics::OnLevelStart();

    // The fallback of -1 tells a missing key from a stored number, so a 1 here must have been
    // written by the start call.
    EXPECT_EQ(fl::Prefs::GetInt("level_progress", -1), 1);
    EXPECT_EQ(OrvaneAnalytics::LevelProgress(), 1);
    EXPECT_TRUE(OrvaneAnalytics::CountTime());
    EXPECT_EQ(Trace(), (Lines{"game-analytics.ProgressionEvent(status=Start, progression=1)",
                              "game-analytics.DesignEvent(name=level_start :1)",
                              "app-metrics.ReportEvent(name=level_start, param.level=1)",
                              "app-metrics.SendEventsBuffer()",
                              "attribution.SendEvent(name=level_start, value=1)"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Start! Level : 1"), 1);
}

// An end reports the number of the level just played and only then moves the counter. The win
// reports 1 and leaves 2 in the preference; the loss after it reports 2 and leaves 2 there.
TEST_F(OrvaneAnalyticsReports, LevelEndsReportResultTimeAndProgressInOrder) {
    ConnectAttribution();
    OrvaneAnalytics::OnLevelStart();
    // Drops the lines of the level start, so the list below holds nothing but the calls of the
    // level end.
    ClearTrace();
    fl::LogCapture log;
    OrvaneAnalytics::OnLevelComplete(true);

    EXPECT_FALSE(OrvaneAnalytics::CountTime());
    EXPECT_EQ(Trace(), (Lines{"game-analytics.ProgressionEvent(status=Complete, progression=1, score=1)",
                              "game-analytics.DesignEvent(name=level_finished :1)",
                              "app-metrics.ReportEvent(name=level_finish, param.level=1, param.result=win, param.time=0, param.progress=100%)",
                              "app-metrics.SendEventsBuffer()",
                              "attribution.SendEvent(name=level_finish, value=1)"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Win! Level : 1"), 1);
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), 2);

    ClearTrace();
    // No start comes between the two ends, so the 2 in these lines can only come from the
    // preference that the win stored.
    OrvaneAnalytics::OnLevelComplete(false);
    EXPECT_EQ(Trace(), (Lines{"game-analytics.ProgressionEvent(status=Fail, progression=2, score=2)",
                              "game-analytics.DesignEvent(name=level_finished :2)",
                              "app-metrics.ReportEvent(name=level_finish, param.level=2, param.result=lose, param.time=0, param.progress=0%)",
                              "app-metrics.SendEventsBuffer()",
                              "attribution.SendEvent(name=level_finish, value=2)"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Fail! Level : 2"), 1);
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), 2);
}

// The first start on an empty store gives level 1. A loss keeps that number, so the next start
// reports progression=1; a win stores 2, so the next start reports progression=2.
TEST_F(OrvaneAnalyticsReports, ALossRepeatsTheLevelNumberAndAWinMovesItOn) {
    const struct {
        bool win;
        const char* next;
    } cases[] = {{false, "progression=1"}, {true, "progression=2"}};
    for (const auto& c : cases) {
        // Both cases begin without a stored level, so neither result depends on the order of the
        // table.
        fl::Prefs::DeleteAll();
        OrvaneAnalytics::OnLevelStart();
        OrvaneAnalytics::OnLevelComplete(c.win);
        ClearTrace();
        OrvaneAnalytics::OnLevelStart();
        EXPECT_EQ(Trace().front(), std::string("game-analytics.ProgressionEvent(status=Start, ") + c.next + ")") << c.win;
    }
}

// A missing level_progress counts as 0 in the reports. The loss sends 0 and writes nothing; the
// win also sends 0 and then stores 0 + 1 = 1.
TEST_F(OrvaneAnalyticsReports, AnEndWithoutAStartOnAFreshInstallReportsLevelZero) {
    OrvaneAnalytics::OnLevelComplete(false);
    EXPECT_FALSE(fl::Prefs::HasKey("level_progress"));  // a loss creates no key
    // Without attribution a level end leaves the progression event at index 0, the design event at
    // 1 and the app-metrics event at 2.
    EXPECT_EQ(Trace()[2], "app-metrics.ReportEvent(name=level_finish, param.level=0, param.result=lose, param.time=0, param.progress=0%)");

    ClearTrace();
    OrvaneAnalytics::OnLevelComplete(true);
    EXPECT_EQ(Trace()[0], "game-analytics.ProgressionEvent(status=Complete, progression=0, score=0)");
    EXPECT_EQ(fl::Prefs::GetInt("level_progress", -1), 1);
}

// Adding 1 to the largest int32_t, 2147483647, would overflow, which is undefined for signed
// integers. A win at that number must leave it as it is instead of wrapping to a negative level.
TEST_F(OrvaneAnalyticsReports, TheCounterStopsAtTheTopOfItsRange) {
    fl::Prefs::SetInt("level_progress", std::numeric_limits<int32_t>::max());
    OrvaneAnalytics::OnLevelComplete(true);
    EXPECT_EQ(fl::Prefs::GetInt("level_progress"), std::numeric_limits<int32_t>::max());
}

// Goes through the callback held by GameFlowCalls rather than calling the facade, which proves
// that the two are joined. FirstLoad must send nothing. Fail is tried before Complete because a
// loss keeps the number: both then report level 1.
TEST_F(OrvaneAnalyticsReports, TheGameManagersStepsReachTheFacade) {
    auto& call = GameFlowCalls::Analytics();
    // Stops the test when no callback is registered, since the following lines invoke it.
    ASSERT_TRUE(call);
    call(LevelCycleStep::FirstLoad);
    EXPECT_TRUE(Trace().empty());
    call(LevelCycleStep::Start);
    EXPECT_EQ(Trace().front(), "game-analytics.ProgressionEvent(status=Start, progression=1)");
    ClearTrace();
    call(LevelCycleStep::Fail);
    EXPECT_EQ(Trace().front(), "game-analytics.ProgressionEvent(status=Fail, progression=1, score=1)");
    ClearTrace();
    call(LevelCycleStep::Complete);
    EXPECT_EQ(Trace().front(), "game-analytics.ProgressionEvent(status=Complete, progression=1, score=1)");
}

// Elapsed time grows only while frames run, so this test needs a facade in the scene. Step(n, dt)
// advances n frames of dt seconds each, and the expected times follow from those products.
TEST_F(OrvaneAnalyticsReports, TimeCountsScaledFrameTimeWhileALevelRuns) {
    MakeFacade([](OrvaneAnalytics& f) { f.loadScene = true; });
    Step();  // the start-up: services and the scene load
    Step(10, 0.1f);
    EXPECT_EQ(OrvaneAnalytics::TimeSpend(), 0.0f);  // no level yet
    OrvaneAnalytics::OnLevelStart();
    Step(10, 0.1f);
    OrvaneAnalytics::OnLevelComplete(true);
    // Ten frames of 0.1 s make 1.0 s. The tolerance covers the rounding of repeated float
    // additions, as 0.1 has no exact binary form.
    EXPECT_NEAR(OrvaneAnalytics::TimeSpend(), 1.0f, 1e-4f);

    // Time stops with the level and starts from 0 at the next one; half time scale halves it.
    Step(10, 0.1f);
    EXPECT_NEAR(OrvaneAnalytics::TimeSpend(), 1.0f, 1e-4f);
    OrvaneAnalytics::OnLevelStart();
    EXPECT_EQ(OrvaneAnalytics::TimeSpend(), 0.0f);
    fl::Time::SetTimeScale(0.5f);
    // These frames add 50 * 0.1 * 0.5 = 2.5 s. The 30 paused frames below would add another 1.5 s
    // if they counted, and the report would then say 4 instead of 2.
    Step(50, 0.1f);
    // Frames that run while the app is paused do not count.
    fl::Application::NotifyPause(true);
    Step(30, 0.1f);
    fl::Application::NotifyPause(false);
    ClearTrace();
    OrvaneAnalytics::OnLevelComplete(false);
    // The level is 2 because the win earlier in this test moved the counter on from 1. The 2.5 s
    // that were counted appear as 2, since the text drops the fraction.
    EXPECT_EQ(Trace()[2], "app-metrics.ReportEvent(name=level_finish, param.level=2, param.result=lose, param.time=2, param.progress=0%)");
}

// 129 frames of 0.1 s make about 12.9 s. Rounding to the nearest second would print 13, so the
// expected 12 shows that the fraction is cut off.
TEST_F(OrvaneAnalyticsReports, TheTimeTextOfTheFinishEventIsTruncated) {
    MakeFacade([](OrvaneAnalytics& f) { f.loadScene = true; });
    Step();
    OrvaneAnalytics::OnLevelStart();
    Step(129, 0.1f);
    ClearTrace();
    OrvaneAnalytics::OnLevelComplete(true);
    EXPECT_EQ(Trace()[2], "app-metrics.ReportEvent(name=level_finish, param.level=1, param.result=win, param.time=12, param.progress=100%)");
}

// A value of 0 and any other finite value take different paths. With 0, app-metrics and
// attribution get the bare event name and the dictionary is left alone. Otherwise the value is
// written into the dictionary under the event's name and app-metrics gets it all as custom_event.
TEST_F(OrvaneAnalyticsReports, NumericCustomEvents) {
    ConnectAttribution();
    fl::EventParameters fields{{"source", "shop"}};

    OrvaneAnalytics::CustomEvent("x", &fields, 0);
    EXPECT_EQ(Trace(), (Lines{"game-analytics.DesignEvent(name=x, value=0)", "app-metrics.ReportEvent(name=x)",
                              "app-metrics.SendEventsBuffer()", "attribution.SendEvent(name=x)"}));
    EXPECT_EQ(fields, (fl::EventParameters{{"source", "shop"}}));  // untouched

    ClearTrace();
    // The dictionary is passed by pointer and changed in place: the caller finds the new entry
    // x=2.5 in it afterwards. Code that reuses one dictionary for several events carries such
    // entries along.
    OrvaneAnalytics::CustomEvent("x", &fields, 2.5f);
    EXPECT_EQ(Trace(), (Lines{"game-analytics.DesignEvent(name=x, value=2.5)",
                              "app-metrics.ReportEvent(name=custom_event, param.source=shop, param.x=2.5)",
                              "app-metrics.SendEventsBuffer()", "attribution.SendEvent(name=x, value=2.5)"}));
    EXPECT_EQ(fields, (fl::EventParameters{{"source", "shop"}, {"x", "2.5"}}));

    // The key already there: its value is replaced instead of the call failing.
    ClearTrace();
    // The previous call left x=2.5 in the dictionary, so this one meets an existing key and must
    // overwrite it with -4.
    OrvaneAnalytics::CustomEvent("x", &fields, -4);
    EXPECT_EQ(Trace()[1], "app-metrics.ReportEvent(name=custom_event, param.source=shop, param.x=-4)");

    // No dictionary: the value is sent alone.
    ClearTrace();
    OrvaneAnalytics::CustomEvent("y", nullptr, 7);
    EXPECT_EQ(Trace()[1], "app-metrics.ReportEvent(name=custom_event, param.y=7)");
}

// The check comes before any service is called: no line is traced at all, and the single error
// names the event so that its caller can be found.
TEST_F(OrvaneAnalyticsReports, ACustomEventValueThatIsNotAFiniteNumberIsRefused) {
    fl::LogCapture log;
    OrvaneAnalytics::CustomEvent("x", nullptr, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "custom event 'x'"), 1);
}

// The text joins the design event's name after a colon, as in tutorial:low. The other two services
// get the plain name, so the value is not visible there.
TEST_F(OrvaneAnalyticsReports, TextCustomEventsSendTheValueToTheDesignEventOnly) {
    ConnectAttribution();
    OrvaneAnalytics::CustomEvent("tutorial", "low");
    EXPECT_EQ(Trace(), (Lines{"game-analytics.DesignEvent(name=tutorial:low)", "app-metrics.ReportEvent(name=tutorial)",
                              "app-metrics.SendEventsBuffer()", "attribution.SendEvent(name=tutorial)"}));
    ClearTrace();
    OrvaneAnalytics::CustomEvent("tutorial");
    EXPECT_EQ(Trace().front(), "game-analytics.DesignEvent(name=tutorial)");
}

// Text that reads as a finite float is sent as a number, with spaces around it ignored: " -2.5 "
// becomes -2.5. Other text is joined to the name with a colon. 1e99 is written like a number but
// exceeds the float range of about 3.4e38, so it is treated as text.
TEST_F(OrvaneAnalyticsReports, DesignEventsWithATextValue) {
    const struct {
        const char* value;
        const char* sent;
    } cases[] = {{"", "game-analytics.DesignEvent(name=level)"},
                 {"7", "game-analytics.DesignEvent(name=level, value=7)"},
                 {" -2.5 ", "game-analytics.DesignEvent(name=level, value=-2.5)"},
                 {"low", "game-analytics.DesignEvent(name=level:low)"},
                 {"1e99", "game-analytics.DesignEvent(name=level:1e99)"}};
    for (const auto& c : cases) {
        ClearTrace();
        OrvaneAnalytics::NewDesignEvent("level", c.value);
        // The quotes around the value keep spaces visible in a failure message.
        EXPECT_EQ(Trace(), (Lines{c.sent})) << '"' << c.value << '"';
    }
    ClearTrace();
    fl::EventParameters ignored{{"a", "b"}};
    // This overload accepts a dictionary, but none of its entries reaches the design event.
    OrvaneAnalytics::NewDesignEvent("level", &ignored, 3);
    EXPECT_EQ(Trace(), (Lines{"game-analytics.DesignEvent(name=level, value=3)"}));
}

// Attribution is connected on purpose: its absence from the list shows that plain ad events do not
// go there, rather than that it was off.
TEST_F(OrvaneAnalyticsReports, AdEventsWithoutACustomPlacementAreAllAdsShow) {
    ConnectAttribution();
    OrvaneAnalytics::AdsEvent(OrvaneAnalytics::AdAction::Clicked, OrvaneAnalytics::AdType::Banner, "net", "home");
    EXPECT_EQ(Trace(), (Lines{"app-metrics.ReportEvent(name=Ads_Show, param.action=Clicked, param.type=Banner, param.adSdkName=net, param.placement=home)",
                              "game-analytics.AdEvent(action=Clicked, type=Banner, adSdkName=net, placement=home)",
                              "app-metrics.SendEventsBuffer()"}));
}

// With the custom placement flag set, only Show with three of the ad types has an event name of
// its own. Other pairs send no event, yet the buffer is still flushed. The placement becomes the
// attribution value, while the design event carries 0.
TEST_F(OrvaneAnalyticsReports, AdEventsWithACustomPlacement) {
    ConnectAttribution();
    using A = OrvaneAnalytics::AdAction;
    using T = OrvaneAnalytics::AdType;
    const struct {
        A action;
        T type;
        const char* name;  // nullptr: nothing but the flush
    } cases[] = {{A::Show, T::RewardedVideo, "Reward_Show"}, {A::Show, T::Interstitial, "Interstitial_Show"},
                 {A::Show, T::Banner, "Banner_Show"},        {A::Show, T::Video, nullptr},
                 {A::Clicked, T::RewardedVideo, nullptr},    {A::RewardReceived, T::Banner, nullptr}};
    for (const auto& c : cases) {
        ClearTrace();
        OrvaneAnalytics::AdsEvent(c.action, c.type, "net", "level_end", true);
        std::string params = "param.action=" + fl::AdActionName(c.action) + ", param.type=" + fl::AdTypeName(c.type) +
                             ", param.adSdkName=net, param.placement=level_end";
        // Built in the order of sending: the three named events if the pair has a name, then the
        // flush, which is expected in both cases.
        Lines expected;
        if (c.name) {
            expected = {std::string("app-metrics.ReportEvent(name=") + c.name + ", " + params + ")",
                        std::string("game-analytics.DesignEvent(name=") + c.name + ", value=0)",
                        std::string("attribution.SendEvent(name=") + c.name + ", value=level_end)"};
        }
        expected.push_back("app-metrics.SendEventsBuffer()");
        EXPECT_EQ(Trace(), expected) << fl::AdActionName(c.action) << "/" << fl::AdTypeName(c.type);
    }
}

// Runs through all four settings of the two switches. The instance is present in each case, so a
// missing send can only be due to the switches.
TEST_F(OrvaneAnalyticsReports, AttributionGetsEventsOnlyWithBothSwitchesOn) {
    auto client = fl::AnalyticsServices::Attribution().GetInstance(kApiKey);
    const struct {
        bool use, events;
        size_t sends;
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        OrvaneAnalytics::_useAttribution = c.use;
        OrvaneAnalytics::_useAttributionEvents = c.events;
        OrvaneAnalytics::attributionInstance = client;
        ClearTrace();
        OrvaneAnalytics::CustomEvent("x");
        EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("attribution", "SendEvent").size(), c.sends) << c.use << c.events;
    }
}

// Both switches are on but no instance was set. Two events are sent and one warning is expected,
// so the warning must not repeat with each event, and the missing connection must not hold back
// the other services.
TEST_F(OrvaneAnalyticsReports, AttributionEventsBeforeTheConnectionAreDroppedWithOneWarning) {
    OrvaneAnalytics::_useAttribution = true;
    OrvaneAnalytics::_useAttributionEvents = true;
    fl::LogCapture log;
    OrvaneAnalytics::OnLevelStart();
    OrvaneAnalytics::CustomEvent("x");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "install-attribution service is not connected"), 1);
    EXPECT_TRUE(fl::AnalyticsServices::Local().CallsOf("attribution").empty());
    // The other services heard everything.
    EXPECT_EQ(fl::AnalyticsServices::Local().CallsOf("app-metrics", "ReportEvent").size(), 2u);
}

}  // namespace
}  // namespace analytics::test
