/*
 * Fans each game report out to up to three analytics services and keeps the level counter and play
 * clock those reports need. Start-up runs from Begin() through an optional consent answer to
 * Initialize(), or through a held preload that Initialize() releases. A level start zeroes the
 * clock, Tick() feeds it, and the level end stops it, reports, and raises the stored counter on a
 * win. Reporting is static and shares class-wide state, so level reports also work before an
 * instance exists; attribution events are dropped until a client is connected.
 */
#include "game/analytics/OrvaneAnalytics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameFlowCalls.h"

FL_REGISTER(OrvaneAnalytics)

namespace {
// The game manager reports each level start and end here.
const bool s_Installed = [] {
    // Runs during static initialisation, so the hook does not depend on an instance of the facade.
    // FirstLoad is accepted and reports nothing.
    GameFlowCalls::Analytics() = [](LevelCycleStep step) {
        switch (step) {
            case LevelCycleStep::Start: OrvaneAnalytics::OnLevelStart(); break;
            case LevelCycleStep::Complete: OrvaneAnalytics::OnLevelComplete(true); break;
            case LevelCycleStep::Fail: OrvaneAnalytics::OnLevelComplete(false); break;
            case LevelCycleStep::FirstLoad: break;
        }
    };
    return true;
}();

std::string LevelText(int32_t level) { return fl::NumberText(static_cast<int64_t>(level)); }

// The decimal digits of a number, written into the caller's buffer (a level end touches no heap).
std::string_view Digits(int64_t value, char (&buffer)[24]) {
    // An int64 needs at most 20 characters with its sign, so 24 suffice. The view points into the
    // caller's buffer, has no terminating zero and must not outlive that buffer.
    return {buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer)};
}

// `head` followed by `tail`, in the caller's buffer; cut short only past its size.
template <size_t N>
std::string_view Joined(std::string_view head, std::string_view tail, char (&buffer)[N]) {
    // h is capped at N first, so N - h cannot wrap below zero. With the 48-byte buffers used here
    // nothing is cut: the longest head has 16 characters and an int32 at most 11.
    const size_t h = std::min(head.size(), N);
    const size_t t = std::min(tail.size(), N - h);
    std::memcpy(buffer, head.data(), h);
    std::memcpy(buffer + h, tail.data(), t);
    return {buffer, h + t};
}

// Whole seconds, truncated toward zero; a count beyond the int range stays at its end.
std::string WholeSecondsText(float seconds) {
    double whole = std::trunc(static_cast<double>(seconds));
    // The negated comparison also catches NaN, for which every ordering test is false, and turns
    // it into the int maximum. The cast below therefore gets a value it can represent; 59.9
    // seconds gives 59.
    if (!(whole < static_cast<double>(std::numeric_limits<int32_t>::max()))) whole = std::numeric_limits<int32_t>::max();
    if (!(whole > static_cast<double>(std::numeric_limits<int32_t>::min()))) whole = std::numeric_limits<int32_t>::min();
    return fl::NumberText(static_cast<int64_t>(whole));
}

// The level end's parameters, made once with their keys in order; each level end sets the values,
// which are short enough to stay off the heap.
fl::EventParameters& LevelEndParameters() {
    // One object is shared by all level ends and keeps its values between them, so
    // OnLevelComplete() must set all four keys before sending, or an older level's value would go
    // out.
    static fl::EventParameters parameters{{"level", ""}, {"result", ""}, {"time", ""}, {"progress", ""}};
    return parameters;
}

bool IsAttributionKey(const std::string& key) {
    if (key.size() != 32) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A null pointer means an event without parameters. The buffer is sent after each event instead of
// being left to fill.
void SendMetrics(std::string_view eventName, const fl::EventParameters* parameters) {
    auto& metrics = fl::AnalyticsServices::Metrics();
    if (parameters)
        metrics.ReportEvent(eventName, *parameters);
    else
        metrics.ReportEvent(eventName);
    metrics.SendEventsBuffer();
}
}  // namespace

void OrvaneAnalytics::Init() {
    // The object must outlast the change to the game scene, because its Tick() goes on timing
    // levels there. The switches are copied to class-wide fields since the static senders have no
    // instance to read.
    fl::SurviveSceneLoads(GetSceneObject());
    _useAttribution = useAttribution;
    _useAttributionEvents = useAttributionEvents;
}

void OrvaneAnalytics::Begin() {
    if (!loadScene) {
        StartRoutine(LoadSceneAsyncProcess());
        return;
    }
    if (fl::AnalyticsServices::AsksTrackingConsent()) {
        // The answer comes on a later frame; the facade may be gone by then.
        fl::Ref<OrvaneAnalytics> self(this);
        // Start-up stops here until the answer arrives; every answer, a refusal included, leads to
        // Initialize(), so the game scene loads either way.
        fl::AnalyticsServices::PlayAnalytics().RequestTrackingAuthorization([self](fl::TrackingAuthorizationStatus status) {
            if (OrvaneAnalytics* facade = self.Get()) fl::AnswerTrackingListener(*facade, status);
        });
        return;
    }
    Initialize();
}

void OrvaneAnalytics::Initialize() {
    if (!loadScene) {
        // In preloading mode this only releases the scene. A call during the routine's 0.1 s wait
        // finds no operation yet and leaves m_ReleaseAsked for the routine to pick up, so either
        // order ends with the scene allowed to activate.
        if (_asyncOperation)
            _asyncOperation->SetAllowSceneActivation(true);
        else
            m_ReleaseAsked = true;
        return;
    }
    auto& playAnalytics = fl::AnalyticsServices::PlayAnalytics();
    playAnalytics.Initialize();
    playAnalytics.SubscribeToAdImpressions();
    if (_useSocialEvents) SocialEventsInit();
    if (_useAttribution) AttributionConnect();
    // The load is requested last, after the services have been started, so that the attribution
    // client can already exist when the first level start is reported.
    fl::SceneManager::LoadScene(kGameSceneIndex);
}

void OrvaneAnalytics::SocialEventsInit() {
    auto& social = fl::AnalyticsServices::SocialEvents();
    // A service that is already up is only activated; otherwise InitCallback() does the activation
    // once the initialisation has reported back.
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    fl::SocialEventsOptions options;
    options.appId = _socialAppId;
    options.clientToken = _socialClientId;
    options.cookie = true;
    options.logging = true;
    options.status = true;
    options.markupParsing = false;
    options.frictionlessRequests = true;
    options.locale = "en_US";
    social.Initialize(options, [](bool) {}, &OrvaneAnalytics::InitCallback);
}

void OrvaneAnalytics::InitCallback() {
    auto& social = fl::AnalyticsServices::SocialEvents();
    // The callback asks the service for its state, since being called does not by itself mean
    // success. A failure is logged and not retried.
    if (social.IsInitialized())
        social.ActivateApp();
    else
        fl::Log::Info("Failed to Initialize the social app-events service");
}

void OrvaneAnalytics::AttributionConnect() {
    // The key itself never goes into a log line.
    if (!IsAttributionKey(_attributionApiKey)) {
        fl::Log::Error(std::string("OrvaneAnalytics on '") + GetSceneObject()->Name() +
                           "': _attributionApiKey is " + (_attributionApiKey.empty() ? "empty" : "not 32 upper-case letters and digits") +
                           "; the install-attribution service is not connected",
                       this);
        return;
    }
    // Reached again on each return to the foreground, so this may replace the stored client. A
    // null client is not connected, and SendAttribution() then drops events.
    attributionInstance = fl::AnalyticsServices::Attribution().GetInstance(_attributionApiKey);
    if (attributionInstance) attributionInstance->Connect();
}

fl::Routine OrvaneAnalytics::LoadSceneAsyncProcess() {
    co_await fl::WaitSeconds{0.1};
    _asyncOperation = fl::SceneManager::LoadSceneAsync(kGameSceneIndex);
    // False holds the loaded scene back until Initialize(); true means Initialize() has already
    // come, during the wait above.
    _asyncOperation->SetAllowSceneActivation(m_ReleaseAsked);
    while (!_asyncOperation->IsDone()) co_await fl::WaitNextFrame{};
}

// Time is added only between a level start and its end, so menus and result screens do not count
// toward the reported time.
void OrvaneAnalytics::Tick() {
    // The runner may go on stepping frames while the app is in the background; that is not play.
    if (countTime && !fl::Application::IsPaused()) timeSpend += fl::Time::DeltaTime();
}

void OrvaneAnalytics::OnAppPause(bool paused) {
    // Returning to the foreground connects again. Preloading mode is left out because Initialize()
    // does not connect there either.
    if (!paused && loadScene && _useAttribution) AttributionConnect();
}

void OrvaneAnalytics::OnLevelStart() {
    timeSpend = 0;
    countTime = true;

    level_progress = fl::Prefs::GetInt(kLevelProgressKey, 0);
    // The test is on the key, not the value: a first run stores and reports level 1, while a
    // stored 0 stays 0.
    if (!fl::Prefs::HasKey(kLevelProgressKey)) {
        level_progress = 1;
        fl::Prefs::SetInt(kLevelProgressKey, 1);
    }
    const std::string level = LevelText(level_progress);

    auto& playAnalytics = fl::AnalyticsServices::PlayAnalytics();
    playAnalytics.ProgressionEvent(fl::ProgressionStatus::Start, level);
    playAnalytics.DesignEvent("level_start :" + level);

    fl::EventParameters parameters{{"level", level}};
    SendMetrics("level_start", &parameters);

    // The view borrows from the local string, which lives until the function returns. It is passed
    // by pointer so that null can stand for no value.
    const std::string_view levelView = level;
    SendAttribution("level_start", &levelView);

    fl::Log::Info("Start! Level : " + LevelText(fl::Prefs::GetInt(kLevelProgressKey, 0)));
    LevelEndParameters();  // made here, at the level's load, rather than at its end
}

void OrvaneAnalytics::OnLevelComplete(bool win) {
    countTime = false;

    // The number is read afresh from the preferences, so the report follows what is stored even if
    // no level start came before; a missing key reports 0.
    level_progress = fl::Prefs::GetInt(kLevelProgressKey, 0);
    char digits[24];
    const std::string_view level = Digits(level_progress, digits);

    char line[48];
    fl::Log::Info(Joined(win ? "Win! Level : " : "Fail! Level : ", level, line));

    auto& playAnalytics = fl::AnalyticsServices::PlayAnalytics();
    playAnalytics.ProgressionEvent(win ? fl::ProgressionStatus::Complete : fl::ProgressionStatus::Fail, level, level_progress);
    char designName[48];
    playAnalytics.DesignEvent(Joined("level_finished :", level, designName));

    fl::EventParameters& parameters = LevelEndParameters();
    parameters.Set("level", std::string(level));
    parameters.Set("result", win ? "win" : "lose");
    parameters.Set("time", WholeSecondsText(timeSpend));
    parameters.Set("progress", win ? "100%" : "0%");
    SendMetrics("level_finish", &parameters);

    SendAttribution("level_finish", &level);

    // The raise follows all the reports, so they name the level just played: winning level 3
    // reports 3 and stores 4, while losing it leaves 3 for the next start.
    if (win) {
        // The counter stops at the top of its range instead of wrapping round.
        if (level_progress < std::numeric_limits<int32_t>::max()) ++level_progress;
        fl::Prefs::SetInt(kLevelProgressKey, level_progress);
    }
}

void OrvaneAnalytics::CustomEvent(const std::string& eventName, fl::EventParameters* customFields, float value) {
    // Checked before anything is sent, so NaN or an infinity reaches none of the services.
    if (!std::isfinite(value)) {
        fl::Log::Error("OrvaneAnalytics: custom event '" + eventName + "' has the value " + fl::NumberText(value) +
                       ", which is not a finite number; nothing is reported");
        return;
    }
    NewDesignEvent(eventName, customFields, value);
    // Zero is the default argument and counts as no value: metrics and attribution get the bare
    // name, and customFields is not read.
    if (value == 0) {
        SendMetrics(eventName, nullptr);
        SendAttribution(eventName, nullptr);
        return;
    }
    const std::string text = fl::NumberText(value);
    fl::EventParameters own;
    // A caller's dictionary is changed in place and still holds the added entry after the call.
    // Metrics files the event under "custom_event" with the name as a field, whereas attribution
    // gets it under its own name.
    fl::EventParameters& fields = customFields ? *customFields : own;
    fields.Set(eventName, text);
    SendMetrics("custom_event", &fields);
    const std::string_view textView = text;
    SendAttribution(eventName, &textView);
}

void OrvaneAnalytics::CustomEvent(const std::string& eventName, const std::string& value) {
    NewDesignEvent(eventName, value);
    SendMetrics(eventName, nullptr);
    SendAttribution(eventName, nullptr);
}

void OrvaneAnalytics::NewDesignEvent(const std::string& eventId, const std::string& eventValue) {
    auto& playAnalytics = fl::AnalyticsServices::PlayAnalytics();
    // The empty value is handled first so that the id does not end in a bare ":". A text such as
    // "gold" for the id "shop" falls through to the last line and gives "shop:gold".
    if (eventValue.empty()) {
        playAnalytics.DesignEvent(eventId);
        return;
    }
    if (std::optional<float> number = fl::ParseNumber(eventValue)) {
        playAnalytics.DesignEvent(eventId, *number);
        return;
    }
    playAnalytics.DesignEvent(eventId + ":" + eventValue);
}

void OrvaneAnalytics::NewDesignEvent(const std::string& eventId, const fl::EventParameters* /*customFields*/, float eventValue) {
    fl::AnalyticsServices::PlayAnalytics().DesignEvent(eventId, eventValue);
}

void OrvaneAnalytics::AdsEvent(AdAction action, AdType type, const std::string& adSdkName, const std::string& placement,
                               bool customPlacement) {
    fl::EventParameters parameters{{"action", fl::AdActionName(action)},
                                   {"type", fl::AdTypeName(type)},
                                   {"adSdkName", adSdkName},
                                   {"placement", placement}};
    auto& metrics = fl::AnalyticsServices::Metrics();
    // The ordinary path uses one metrics event name for every action and tells them apart by the
    // "action" parameter. A custom placement reports only a Show of the three listed types; for
    // anything else name stays null or is not reached, and just the buffer is sent.
    if (!customPlacement) {
        metrics.ReportEvent("Ads_Show", parameters);
        fl::AnalyticsServices::PlayAnalytics().AdEvent(action, type, adSdkName, placement);
    } else if (action == AdAction::Show) {
        const char* name = nullptr;
        switch (type) {
            case AdType::RewardedVideo: name = "Reward_Show"; break;
            case AdType::Interstitial: name = "Interstitial_Show"; break;
            case AdType::Banner: name = "Banner_Show"; break;
            default: break;
        }
        if (name) {
            metrics.ReportEvent(name, parameters);
            fl::AnalyticsServices::PlayAnalytics().DesignEvent(name, 0.0f);
            const std::string_view placementView = placement;
            SendAttribution(name, &placementView);
        }
    }
    metrics.SendEventsBuffer();
}

void OrvaneAnalytics::SendAttribution(std::string_view eventName, const std::string_view* value) {
    if (!_useAttribution || !_useAttributionEvents) return;
    if (!attributionInstance) {
        // Before the connection (on a phone that asks for tracking consent, until the answer)
        // there is nowhere to send to: the event is dropped, and said so once.
        if (!s_WarnedNoAttribution) {
            s_WarnedNoAttribution = true;
            fl::Log::Warning("OrvaneAnalytics: the install-attribution service is not connected yet; event '" + std::string(eventName) +
                             "' and any later ones before the connection are not sent there");
        }
        return;
    }
    // Null sends the name alone, which differs from a pointer to an empty view: an ad without a
    // placement sends an empty value.
    if (value)
        attributionInstance->SendEvent(eventName, *value);
    else
        attributionInstance->SendEvent(eventName);
}

// The hook set by s_Installed stays in place, because its initialiser runs only once per process.
// The parameters kept by LevelEndParameters() also stay and are overwritten at the next level end.
void OrvaneAnalytics::ResetClassState() {
    timeSpend = 0;
    countTime = false;
    level_progress = 0;
    _useAttribution = false;
    _useAttributionEvents = false;
    attributionInstance.reset();
    s_WarnedNoAttribution = false;
}
