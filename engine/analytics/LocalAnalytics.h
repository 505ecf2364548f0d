#pragma once
// The analytics services as this machine has them: every call is kept in memory (newest
// kRecordLimit calls as far as they fit in kRecordBytes, for tests and debugging) and appended as
// one JSON line to
// <data dir>/analytics/events.jsonl, the journal. The journal is kept open, readable by its owner
// only; a torn last line (the app was killed mid-write) is cut off when it is opened, and once it
// would grow past its limit it becomes events.jsonl.1 (replacing the one before) and a new file is
// started. A call that cannot be written stays in memory only; the first failure gives a warning,
// repeats are counted. Secrets are kept and written masked only.
//
// Answers that a real service gives later (the social start finished, the tracking-consent
// answer) are delivered at the start of the next frame, on the main thread.
//
// Recording a call touches no heap once the service exists: the calls are packed into one ring of
// bytes made up front, the JSON line is built in a buffer kept between calls, and the journal's
// path is worked out again only when the data directory's override changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analytics/AnalyticsServices.h"
#include "engine/core/Engine.h"
#include "engine/storage/RepeatedFailure.h"

namespace fl {

// One call a service received. `service` is "game-analytics", "app-metrics", "social-events" or
// "attribution"; `args` holds the call's arguments as texts, in call order.
struct AnalyticsCall {
    std::string service;
    std::string operation;
    EventParameters args;
    bool operator==(const AnalyticsCall&) const = default;
};

class LocalAnalytics;

// The calls kept in memory, oldest first, as a read-only sequence; each is unpacked into an
// AnalyticsCall when read. A view: valid while the service lives and records nothing new.
class AnalyticsCallLog {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = AnalyticsCall;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = AnalyticsCall;
        iterator(const AnalyticsCallLog* log, size_t index) : m_Log(log), m_Index(index) {}
        AnalyticsCall operator*() const { return (*m_Log)[m_Index]; }
        iterator& operator++() {
            ++m_Index;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }

    private:
        const AnalyticsCallLog* m_Log;
        size_t m_Index;
    };

    explicit AnalyticsCallLog(const LocalAnalytics& owner) : m_Owner(&owner) {}
    size_t size() const;
    bool empty() const { return size() == 0; }
    AnalyticsCall operator[](size_t index) const;
    AnalyticsCall front() const { return (*this)[0]; }
    AnalyticsCall back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    const LocalAnalytics* m_Owner;
};

class LocalAnalytics final : public PlayAnalyticsService,
                             public MetricsService,
                             public SocialEventsService,
                             public InstallAttributionService,
                             private EngineSystem {
public:
    static constexpr size_t kRecordLimit = 10000;
    static constexpr size_t kRecordBytes = 2u << 20;  // the calls kept in memory, packed
    static constexpr size_t kJournalLimit = 4u << 20;  // bytes

    LocalAnalytics();
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    // Play analytics: levels, design events, ads.
    void Initialize() override;
    void SubscribeToAdImpressions() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression) override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression, int32_t score) override;
    void DesignEvent(std::string_view eventName) override;
    void DesignEvent(std::string_view eventName, float value) override;
    void AdEvent(AdAction action, AdType type, std::string_view adSdkName, std::string_view placement) override;
    void RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> answer) override;

    // Metrics.
    void ReportEvent(std::string_view eventName) override;
    void ReportEvent(std::string_view eventName, const EventParameters& parameters) override;
    void SendEventsBuffer() override;

    // Social app events. The start succeeds when both the app id and the client token are given
    // (and SetSocialStartSucceeds has not said otherwise).
    bool IsInitialized() const override { return m_SocialInitialized; }
    void ActivateApp() override;
    void Initialize(const SocialEventsOptions& options, std::function<void(bool)> onHide,
                    std::function<void()> onInitialized) override;

    // Install attribution.
    std::shared_ptr<AttributionClient> GetInstance(std::string_view apiKey) override;

    // What was received, oldest first.
    AnalyticsCallLog Calls() const { return AnalyticsCallLog(*this); }
    // The calls of one service (or of one operation of it), oldest first.
    std::vector<AnalyticsCall> CallsOf(std::string_view service, std::string_view operation = {}) const;
    // Where the JSON lines go (under the current data directory).
    static std::string EventsFilePath();

    // Test and backend settings.
    void SetSocialStartSucceeds(bool succeeds) { m_SocialStartSucceeds = succeeds; }
    void SetTrackingAnswer(TrackingAuthorizationStatus answer) { m_TrackingAnswer = answer; }
    // Answers not yet delivered (they go out at the start of the next frame).
    size_t PendingCallbacks() const { return m_Pending.size(); }
    // Forgets the calls received so far; answers still to come stay on their way.
    void ClearCalls();
    // Forgets every call, pending answer, client and setting: as at program start.
    void Clear();
    // The size past which the journal is rotated (kJournalLimit unless set).
    void SetJournalLimit(size_t bytes) { m_JournalLimit = bytes; }

private:
    class Client;
    friend class Client;
    friend class AnalyticsCallLog;

    // One argument of a call: its key (after an optional prefix) and its value.
    struct Arg {
        std::string_view key;
        std::string_view value;
        std::string_view keyPrefix = {};
    };
    // Where a packed call sits in m_Arena.
    struct Slot {
        size_t offset = 0;
        size_t size = 0;
    };

    void Record(std::string_view service, std::string_view operation, std::initializer_list<Arg> args);
    // A call in three steps, for argument lists of any length.
    void BeginCall(std::string_view service, std::string_view operation);
    void AddArg(const Arg& arg);
    void EndCall();
    void Keep(std::string_view packed);
    void DropOldest();
    AnalyticsCall Unpack(size_t index) const;
    void AppendLine(std::string_view text);
    const std::string& JournalPath();
    bool OpenJournal(const std::string& path, std::string& reason);
    bool RotateJournal(std::string& reason);
    void CloseJournal();
    void Later(std::function<void()> callback);

    void BeginFrame() override;
    void OnReset() override;

    // The ring of packed calls: m_Count slots from m_First, their bytes in m_Arena ending at m_Tail.
    std::unique_ptr<char[]> m_Arena;
    size_t m_ArenaSize = 0;
    size_t m_Tail = 0;
    std::unique_ptr<Slot[]> m_Slots;
    size_t m_First = 0;
    size_t m_Count = 0;
    std::string m_Packed;  // the call being recorded, packed; reused
    size_t m_PackedArgs = 0;
    size_t m_PackedCountAt = 0;
    std::string m_Line;  // its JSON line, reused
    std::vector<std::function<void()>> m_Pending;
    std::vector<std::function<void()>> m_Delivering;
    std::unordered_map<std::string, std::shared_ptr<Client>> m_Clients;  // by API key (memory only)
    int m_JournalFd = -1;
    std::string m_JournalPath;  // the file m_JournalFd is open on
    std::string m_EventsPath;   // EventsFilePath() as last worked out
    std::string m_EventsOverride;  // the data directory's override it was worked out for
    bool m_EventsPathKnown = false;
    bool m_EventsOverridden = false;
    size_t m_JournalSize = 0;
    size_t m_JournalLimit = kJournalLimit;
    RepeatedFailure m_JournalFailures{"Analytics: writing the journal"};
    TrackingAuthorizationStatus m_TrackingAnswer = TrackingAuthorizationStatus::Authorized;
    bool m_SocialStartSucceeds = true;
    bool m_SocialInitialized = false;
};

}  // namespace fl
