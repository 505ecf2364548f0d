#include "engine/analytics/AnalyticsServices.h"

#include "engine/analytics/LocalAnalytics.h"

namespace fl {

namespace {
struct Installed {
    GameAnalyticsService* gameAnalytics = nullptr;
    AppMetricsService* appMetrics = nullptr;
    SocialEventsService* socialEvents = nullptr;
    InstallAttributionService* attribution = nullptr;
    bool asksTrackingConsent = false;
};
Installed& Current() {
    static Installed installed;
    return installed;
}
}  // namespace

void AnswerTrackingListener(TrackingAuthorizationListener& listener, TrackingAuthorizationStatus status) {
    switch (status) {
        case TrackingAuthorizationStatus::NotDetermined: listener.OnTrackingNotDetermined(); return;
        case TrackingAuthorizationStatus::Restricted: listener.OnTrackingRestricted(); return;
        case TrackingAuthorizationStatus::Denied: listener.OnTrackingDenied(); return;
        case TrackingAuthorizationStatus::Authorized: listener.OnTrackingAuthorized(); return;
    }
    // A value outside the four is no answer the listener knows; treat it as undecided.
    listener.OnTrackingNotDetermined();
}

LocalAnalytics& AnalyticsServices::Local() {
    static LocalAnalytics local;
    return local;
}

GameAnalyticsService& AnalyticsServices::GameAnalytics() {
    auto* s = Current().gameAnalytics;
    return s ? *s : Local();
}

AppMetricsService& AnalyticsServices::AppMetrics() {
    auto* s = Current().appMetrics;
    return s ? *s : Local();
}

SocialEventsService& AnalyticsServices::SocialEvents() {
    auto* s = Current().socialEvents;
    return s ? *s : Local();
}

InstallAttributionService& AnalyticsServices::Attribution() {
    auto* s = Current().attribution;
    return s ? *s : Local();
}

void AnalyticsServices::Install(GameAnalyticsService* gameAnalytics, AppMetricsService* appMetrics,
                                SocialEventsService* socialEvents, InstallAttributionService* attribution) {
    Installed& c = Current();
    c.gameAnalytics = gameAnalytics;
    c.appMetrics = appMetrics;
    c.socialEvents = socialEvents;
    c.attribution = attribution;
}

bool AnalyticsServices::AsksTrackingConsent() { return Current().asksTrackingConsent; }

void AnalyticsServices::SetAsksTrackingConsent(bool asks) { Current().asksTrackingConsent = asks; }

}  // namespace fl
