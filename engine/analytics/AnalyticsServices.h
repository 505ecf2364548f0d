#pragma once
// The four analytics services the game reports to, as small interfaces, and the place where the
// running program finds them. Every call and every callback happens on the main thread: services
// that answer later (initialisation done, a consent answer) call back at the start of a later frame.
//
// Application ids, client tokens and API keys reach the services as call arguments taken from
// configuration (scene fields or data assets); services never log or store them in the clear.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/analytics/AnalyticsTypes.h"

namespace fl {

// Hears the answer to the tracking-consent request: one of the four, once.
class TrackingAuthorizationListener {
public:
    virtual ~TrackingAuthorizationListener() = default;
    virtual void OnTrackingNotDetermined() = 0;
    virtual void OnTrackingRestricted() = 0;
    virtual void OnTrackingDenied() = 0;
    virtual void OnTrackingAuthorized() = 0;
};
// Calls the listener's operation for the answer.
void AnswerTrackingListener(TrackingAuthorizationListener& listener, TrackingAuthorizationStatus status);

// Levels, design events and ads, plus the operating system's tracking-consent request.
class PlayAnalyticsService {
public:
    virtual ~PlayAnalyticsService() = default;
    virtual void Initialize() = 0;
    // Starts listening to the ad-mediation network's impression events.
    virtual void SubscribeToAdImpressions() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression, int32_t score) = 0;
    virtual void DesignEvent(std::string_view eventName) = 0;
    virtual void DesignEvent(std::string_view eventName, float value) = 0;
    virtual void AdEvent(AdAction action, AdType type, std::string_view adSdkName, std::string_view placement) = 0;
    // Asks the user for tracking consent; `answer` gets exactly one of the four answers later.
    virtual void RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> answer) = 0;
};

// Named events with text parameters, buffered until sent.
class MetricsService {
public:
    virtual ~MetricsService() = default;
    virtual void ReportEvent(std::string_view eventName) = 0;
    virtual void ReportEvent(std::string_view eventName, const EventParameters& parameters) = 0;
    virtual void SendEventsBuffer() = 0;
};

// What the social-network app-events service is started with.
struct SocialEventsOptions {
    std::string appId;        // configuration value
    std::string clientToken;  // configuration value
    bool cookie = true;
    bool logging = true;
    bool status = true;
    bool markupParsing = false;
    bool frictionlessRequests = true;
    std::string authResponse;  // empty: none
    std::string locale = "en_US";
};

class SocialEventsService {
public:
    virtual ~SocialEventsService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    // `onHide` runs when the service hides the game's view (may never run); `onInitialized` runs
    // once when the start has finished, successfully or not: ask IsInitialized() then.
    virtual void Initialize(const SocialEventsOptions& options, std::function<void(bool isGameShown)> onHide,
                            std::function<void()> onInitialized) = 0;
};

// One connection to the install-attribution service, for one API key.
class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void Connect() = 0;
    virtual void SendEvent(std::string_view eventName) = 0;
    virtual void SendEvent(std::string_view eventName, std::string_view value) = 0;
};

class InstallAttributionService {
public:
    virtual ~InstallAttributionService() = default;
    // The client for an API key; asking again for the same key gives the same client.
    virtual std::shared_ptr<AttributionClient> GetInstance(std::string_view apiKey) = 0;
};

class LocalAnalytics;

// The services in use. By default all four are the one LocalAnalytics of the process; a backend
// that talks to real services installs its own (the caller keeps them alive while installed).
class AnalyticsServices {
public:
    static PlayAnalyticsService& PlayAnalytics();
    static MetricsService& Metrics();
    static SocialEventsService& SocialEvents();
    static InstallAttributionService& Attribution();

    // nullptr puts that service back to the local one.
    static void Install(PlayAnalyticsService* playAnalytics, MetricsService* metrics,
                        SocialEventsService* socialEvents, InstallAttributionService* attribution);
    static void UseLocal() { Install(nullptr, nullptr, nullptr, nullptr); }
    static LocalAnalytics& Local();

    // Whether the platform makes apps ask the user before tracking them. False here; tests and
    // phone backends set it.
    static bool AsksTrackingConsent();
    static void SetAsksTrackingConsent(bool asks);
};

}  // namespace fl
