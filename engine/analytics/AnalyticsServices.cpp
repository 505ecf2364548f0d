/*
 * Keeps one process-wide record of the installed analytics backends and hands callers a reference
 * to the right one. Each getter looks at its own slot on every call and falls back to the single
 * LocalAnalytics object when the slot is null, so a partial installation works. The slots do not
 * own what they point to. The consent flag shares the record but is set separately from the
 * services.
 */
#include "engine/analytics/AnalyticsServices.h"

#include "engine/analytics/LocalAnalytics.h"

namespace fl {

namespace {
struct Installed {
    PlayAnalyticsService* playAnalytics = nullptr;
    MetricsService* metrics = nullptr;
    SocialEventsService* socialEvents = nullptr;
    InstallAttributionService* attribution = nullptr;
    bool asksTrackingConsent = false;
};
// Built on first use, so it is ready even when called from another file's static initialiser.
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

// The reference is chosen at call time; one kept from before an Install still names the earlier
// service.
PlayAnalyticsService& AnalyticsServices::PlayAnalytics() {
    auto* s = Current().playAnalytics;
    return s ? *s : Local();
}

MetricsService& AnalyticsServices::Metrics() {
    auto* s = Current().metrics;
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

// Overwrites all four slots, so a null argument drops the service installed there before. The
// consent flag keeps its value.
void AnalyticsServices::Install(PlayAnalyticsService* playAnalytics, MetricsService* metrics,
                                SocialEventsService* socialEvents, InstallAttributionService* attribution) {
    Installed& c = Current();
    c.playAnalytics = playAnalytics;
    c.metrics = metrics;
    c.socialEvents = socialEvents;
    c.attribution = attribution;
}

bool AnalyticsServices::AsksTrackingConsent() { return Current().asksTrackingConsent; }

void AnalyticsServices::SetAsksTrackingConsent(bool asks) { Current().asksTrackingConsent = asks; }

}  // namespace fl
