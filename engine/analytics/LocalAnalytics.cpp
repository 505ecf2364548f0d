#include "engine/analytics/LocalAnalytics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/DataPath.h"

namespace fl {

namespace {
constexpr const char* kPlayAnalytics = "game-analytics";
constexpr const char* kMetrics = "app-metrics";
constexpr const char* kSocialEvents = "social-events";
constexpr const char* kAttribution = "attribution";

const char* Flag(bool on) { return on ? "true" : "false"; }

std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}
}  // namespace

// A connection for one API key; it outlives neither the key's mask nor its service.
class LocalAnalytics::Client final : public AttributionClient {
public:
    Client(LocalAnalytics& owner, std::string maskedKey) : m_Owner(owner), m_MaskedKey(std::move(maskedKey)) {}
    void Connect() override { m_Owner.Record(kAttribution, "Connect", {{"apiKey", m_MaskedKey}}); }
    void SendEvent(std::string_view eventName) override {
        m_Owner.Record(kAttribution, "SendEvent", {{"apiKey", m_MaskedKey}, {"name", std::string(eventName)}});
    }
    void SendEvent(std::string_view eventName, std::string_view value) override {
        m_Owner.Record(kAttribution, "SendEvent",
                       {{"apiKey", m_MaskedKey}, {"name", std::string(eventName)}, {"value", std::string(value)}});
    }

private:
    LocalAnalytics& m_Owner;
    std::string m_MaskedKey;
};

LocalAnalytics::LocalAnalytics() { Engine::Get().AddSystem(this); }

LocalAnalytics::~LocalAnalytics() { Engine::Get().RemoveSystem(this); }

void LocalAnalytics::Initialize() { Record(kPlayAnalytics, "Initialize", {}); }

void LocalAnalytics::SubscribeToAdImpressions() { Record(kPlayAnalytics, "SubscribeToAdImpressions", {}); }

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    Record(kPlayAnalytics, "ProgressionEvent",
           {{"status", std::string(ProgressionStatusName(status))}, {"progression", std::string(progression)}});
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression, int32_t score) {
    Record(kPlayAnalytics, "ProgressionEvent",
           {{"status", std::string(ProgressionStatusName(status))},
            {"progression", std::string(progression)},
            {"score", NumberText(static_cast<int64_t>(score))}});
}

void LocalAnalytics::DesignEvent(std::string_view eventName) {
    Record(kPlayAnalytics, "DesignEvent", {{"name", std::string(eventName)}});
}

void LocalAnalytics::DesignEvent(std::string_view eventName, float value) {
    Record(kPlayAnalytics, "DesignEvent", {{"name", std::string(eventName)}, {"value", NumberText(value)}});
}

void LocalAnalytics::AdEvent(AdAction action, AdType type, std::string_view adSdkName, std::string_view placement) {
    Record(kPlayAnalytics, "AdEvent",
           {{"action", AdActionName(action)},
            {"type", AdTypeName(type)},
            {"adSdkName", std::string(adSdkName)},
            {"placement", std::string(placement)}});
}

void LocalAnalytics::RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> answer) {
    Record(kPlayAnalytics, "RequestTrackingAuthorization", {});
    if (!answer) return;
    TrackingAuthorizationStatus status = m_TrackingAnswer;
    Later([this, status, answer = std::move(answer)] {
        Record(kPlayAnalytics, "TrackingAuthorizationAnswer", {{"status", std::string(TrackingAuthorizationStatusName(status))}});
        answer(status);
    });
}

void LocalAnalytics::ReportEvent(std::string_view eventName) {
    Record(kMetrics, "ReportEvent", {{"name", std::string(eventName)}});
}

void LocalAnalytics::ReportEvent(std::string_view eventName, const EventParameters& parameters) {
    EventParameters args{{"name", std::string(eventName)}};
    // Parameters sit after the name; a parameter called "name" would clash, so they are prefixed.
    for (const auto& [key, value] : parameters) args.Set("param." + key, value);
    Record(kMetrics, "ReportEvent", std::move(args));
}

void LocalAnalytics::SendEventsBuffer() { Record(kMetrics, "SendEventsBuffer", {}); }

void LocalAnalytics::ActivateApp() { Record(kSocialEvents, "ActivateApp", {}); }

void LocalAnalytics::Initialize(const SocialEventsOptions& options, std::function<void(bool)> onHide,
                                std::function<void()> onInitialized) {
    (void)onHide;  // this machine never hides the game's view
    Record(kSocialEvents, "Initialize",
           {{"appId", MaskSecret(options.appId)},
            {"clientToken", MaskSecret(options.clientToken)},
            {"cookie", Flag(options.cookie)},
            {"logging", Flag(options.logging)},
            {"status", Flag(options.status)},
            {"markupParsing", Flag(options.markupParsing)},
            {"frictionlessRequests", Flag(options.frictionlessRequests)},
            {"authResponse", options.authResponse.empty() ? "" : "(given)"},
            {"locale", options.locale}});
    bool succeeds = m_SocialStartSucceeds && !options.appId.empty() && !options.clientToken.empty();
    Later([this, succeeds, done = std::move(onInitialized)] {
        if (succeeds) m_SocialInitialized = true;
        Record(kSocialEvents, "InitializeFinished", {{"initialized", Flag(m_SocialInitialized)}});
        if (done) done();
    });
}

std::shared_ptr<AttributionClient> LocalAnalytics::GetInstance(std::string_view apiKey) {
    std::string masked = MaskSecret(apiKey);
    Record(kAttribution, "GetInstance", {{"apiKey", masked}});
    auto& client = m_Clients[std::string(apiKey)];
    if (!client) client = std::make_shared<Client>(*this, std::move(masked));
    return client;
}

std::vector<AnalyticsCall> LocalAnalytics::CallsOf(std::string_view service, std::string_view operation) const {
    std::vector<AnalyticsCall> out;
    for (const auto& call : m_Calls)
        if (call.service == service && (operation.empty() || call.operation == operation)) out.push_back(call);
    return out;
}

std::string LocalAnalytics::EventsFilePath() { return DataPath::Persistent() + "/analytics/events.jsonl"; }

void LocalAnalytics::Clear() {
    m_Calls.clear();
    m_Pending.clear();
    m_Clients.clear();
    m_FailedPath.clear();
    m_TrackingAnswer = TrackingAuthorizationStatus::Authorized;
    m_SocialStartSucceeds = true;
    m_SocialInitialized = false;
}

void LocalAnalytics::Record(std::string_view service, std::string_view operation, EventParameters args) {
    AnalyticsCall call{std::string(service), std::string(operation), std::move(args)};
    AppendLine(call);
    if (m_Calls.size() >= kRecordLimit) m_Calls.pop_front();
    m_Calls.push_back(std::move(call));
}

void LocalAnalytics::AppendLine(const AnalyticsCall& call) {
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["frame"] = Time::FrameCount();
    line["service"] = call.service;
    line["call"] = call.operation;
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    for (const auto& [key, value] : call.args) args[key] = value;
    line["args"] = std::move(args);
    // Replace bad UTF-8 rather than throw: event names come from game code and designers.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::string path = EventsFilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string reason;
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (!written) reason = std::strerror(errno);
        if (std::fclose(file) != 0 && written) {
            written = false;
            reason = std::strerror(errno);
        }
        if (written) {
            if (m_FailedPath == path) m_FailedPath.clear();
            return;
        }
    } else {
        reason = ec ? ec.message() : std::strerror(errno);
    }
    if (m_FailedPath == path) return;
    m_FailedPath = path;
    Log::Warning("Analytics: cannot append to " + path + " (" + reason +
                 "); events are kept in memory only until the file can be written");
}

void LocalAnalytics::Later(std::function<void()> callback) { m_Pending.push_back(std::move(callback)); }

void LocalAnalytics::BeginFrame() {
    if (m_Pending.empty()) return;
    // Answers may ask for more answers: those wait for the next frame.
    m_Delivering.swap(m_Pending);
    for (auto& callback : m_Delivering) callback();
    m_Delivering.clear();
}

void LocalAnalytics::OnReset() { m_Pending.clear(); }

}  // namespace fl
