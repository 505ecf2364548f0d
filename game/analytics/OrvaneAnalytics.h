#pragma once
// The one place the game reports to its analytics services. On the start-up scene it starts the
// services in a fixed order and then loads the game scene (or preloads it and holds it until
// Initialize()); from then on it reports level starts and ends, design and ad events. It keeps its
// own level counter in the preference key "level_progress" and times each level itself.
//
// The reporting operations are class-wide, so game code calls them without a reference.
#include <memory>
#include <string>
#include <string_view>

#include "engine/analytics/AnalyticsServices.h"
#include "engine/scene/SceneManager.h"
#include "game/core/MonoSingleton.h"

class OrvaneAnalytics : public OrvaneLibrary::Core::MonoSingleton<OrvaneAnalytics>,
                        public fl::TrackingAuthorizationListener {
    FL_OBJECT(OrvaneAnalytics, OrvaneLibrary::Core::MonoSingleton<OrvaneAnalytics>)
public:
    using AdAction = fl::AdAction;
    using AdType = fl::AdType;

    static constexpr int kGameSceneIndex = 1;
    static constexpr const char* kLevelProgressKey = "level_progress";

    template <class V>
    void Fields(V& v) {
        v("loadScene", loadScene);
        v("_useSocialEvents", _useSocialEvents);
        v("_socialAppId", _socialAppId);
        v("_socialClientId", _socialClientId);
        v("useAttribution", useAttribution);
        v("useAttributionEvents", useAttributionEvents);
        v("_attributionApiKey", _attributionApiKey);
    }
    template <class M>
    static void Methods(M& m) {
        m("Initialize", &OrvaneAnalytics::Initialize);
        m("SocialEventsInit", &OrvaneAnalytics::SocialEventsInit);
        m("AttributionConnect", &OrvaneAnalytics::AttributionConnect);
    }

    // Editor data. true: start the services, then load the game scene; false: preload the game
    // scene and hold it until Initialize() releases it.
    bool loadScene = false;
    bool _useSocialEvents = false;
    std::string _socialAppId;     // configuration value; never logged in the clear
    std::string _socialClientId;  // configuration value; never logged in the clear
    bool useAttribution = false;
    bool useAttributionEvents = false;
    // The install-attribution API key: 32 upper-case letters and digits. Configuration value,
    // never logged in the clear.
    std::string _attributionApiKey;

    // Copies of the two attribution switches, taken when the facade wakes.
    static inline bool _useAttribution = false;
    static inline bool _useAttributionEvents = false;
    // Set by AttributionConnect().
    static inline std::shared_ptr<fl::AttributionClient> attributionInstance;

    // Level reports.
    static void OnLevelStart();
    static void OnLevelComplete(bool win);
    // A custom event with a numeric value. A non-zero value is added to `customFields` under
    // eventName (replacing an entry of that name) and sent with them; with no dictionary (nullptr)
    // it is sent alone.
    static void CustomEvent(const std::string& eventName, fl::EventParameters* customFields, float value = 0);
    // A custom event with a text value (the value goes to the game-analytics design event only).
    static void CustomEvent(const std::string& eventName, const std::string& value = {});
    // Design events: a text value that reads as a number is sent as the value, any other text is
    // joined to the id with ":".
    static void NewDesignEvent(const std::string& eventId, const std::string& eventValue = {});
    static void NewDesignEvent(const std::string& eventId, const fl::EventParameters* customFields, float eventValue = 0);
    static void AdsEvent(AdAction action, AdType type, const std::string& adSdkName = {}, const std::string& placement = {},
                         bool customPlacement = false);

    // Starts the services and loads the game scene, or (preloading) releases the held scene.
    void Initialize();
    void SocialEventsInit();
    void AttributionConnect();

    void Begin() override;
    void Tick() override;
    void OnAppPause(bool paused) override;

    // The tracking-consent answers: each one goes on with Initialize().
    void OnTrackingNotDetermined() override { Initialize(); }
    void OnTrackingRestricted() override { Initialize(); }
    void OnTrackingDenied() override { Initialize(); }
    void OnTrackingAuthorized() override { Initialize(); }

    // Class-wide state, read-only from outside.
    static float TimeSpend() { return timeSpend; }
    static bool CountTime() { return countTime; }
    static int32_t LevelProgress() { return level_progress; }
    // Puts the class-wide state back as at program start (tests run many programs in one).
    static void ResetClassState();

protected:
    void Init() override;

private:
    static void InitCallback();
    // Attribution send, when both switches are on and a client is connected.
    static void SendAttribution(std::string_view eventName, const std::string_view* value);
    fl::Routine LoadSceneAsyncProcess();

    std::shared_ptr<fl::AsyncOperation> _asyncOperation;
    // Initialize() came in preloading mode before the held load had started: do not hold it.
    bool m_ReleaseAsked = false;

    static inline float timeSpend = 0;
    static inline bool countTime = false;
    static inline int32_t level_progress = 0;
    static inline bool s_WarnedNoAttribution = false;
};
