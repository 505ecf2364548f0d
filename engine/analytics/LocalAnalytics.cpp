#include "engine/analytics/LocalAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/DataPath.h"

namespace fl {

namespace {
constexpr const char* kPlayAnalytics = "game-analytics";
constexpr const char* kMetrics = "app-metrics";
constexpr const char* kSocialEvents = "social-events";
constexpr const char* kAttribution = "attribution";

const char* Flag(bool on) { return on ? "true" : "false"; }

// "2026-01-31T12:00:00Z" into `out`, without touching the heap.
void UtcNow(char (&out)[32]) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    if (std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) out[0] = '\0';
}

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut-off end).
size_t Utf8Sequence(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (s.size() < n) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

// `text` as a JSON string. Bad UTF-8 is replaced by U+FFFD rather than refused: event names come
// from game code and designers.
void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        if (c >= 0x80) {
            const size_t n = Utf8Sequence(text);
            if (n == 0) {
                out.append("\xEF\xBF\xBD");
                text.remove_prefix(1);
            } else {
                out.append(text.substr(0, n));
                text.remove_prefix(n);
            }
            continue;
        }
        text.remove_prefix(1);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (c < 0x20) {
                    const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    out.append(escaped, sizeof escaped);
                } else
                    out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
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

LocalAnalytics::~LocalAnalytics() {
    CloseJournal();
    Engine::Get().RemoveSystem(this);
}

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
    CloseJournal();
    m_JournalFailures.Succeeded();
    m_JournalLimit = kJournalLimit;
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
    // One JSON object per line, built in a buffer kept between calls so a record allocates nothing.
    char time[32];
    UtcNow(time);
    char frame[16];
    const auto frameEnd = std::to_chars(frame, frame + sizeof frame, Time::FrameCount()).ptr;
    std::string& text = m_Line;
    text.clear();
    text.append("{\"time\":");
    AppendJsonString(text, time);
    text.append(",\"frame\":");
    text.append(frame, frameEnd);
    text.append(",\"service\":");
    AppendJsonString(text, call.service);
    text.append(",\"call\":");
    AppendJsonString(text, call.operation);
    text.append(",\"args\":{");
    bool first = true;
    for (const auto& [key, value] : call.args) {
        if (!first) text.push_back(',');
        first = false;
        AppendJsonString(text, key);
        text.push_back(':');
        AppendJsonString(text, value);
    }
    text.append("}}\n");

    const std::string path = EventsFilePath();
    std::string reason;
    bool written = false;
    // A journal deleted under the open handle would swallow every line after it.
    struct stat st{};
    if (m_JournalFd >= 0 && (fstat(m_JournalFd, &st) != 0 || st.st_nlink == 0)) CloseJournal();
    if (m_JournalFd < 0 || path != m_JournalPath) {
        CloseJournal();
        m_JournalFailures.SetSubject("Analytics: writing to " + path);
        OpenJournal(path, reason);
    }
    if (m_JournalFd >= 0 && (m_JournalSize == 0 || m_JournalSize + text.size() <= m_JournalLimit ||
                             RotateJournal(reason))) {
        // Another copy of the game may append too: the end is where the file ends, not where we left it.
        const off_t end = lseek(m_JournalFd, 0, SEEK_END);
        if (end >= 0) m_JournalSize = static_cast<size_t>(end);
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = write(m_JournalFd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                reason = n < 0 ? std::strerror(errno) : "nothing was written";
                break;
            }
            rest.remove_prefix(static_cast<size_t>(n));
        }
        written = rest.empty();
        if (written) m_JournalSize += text.size();
        // Half a line would swallow the next record: take it back.
        else if (ftruncate(m_JournalFd, static_cast<off_t>(m_JournalSize)) != 0) CloseJournal();
    }
    if (written) {
        m_JournalFailures.Succeeded();
        return;
    }
    if (m_JournalFailures.Failing()) {
        m_JournalFailures.Failed(LogLevel::Warning, {});
        return;
    }
    m_JournalFailures.Failed(LogLevel::Warning,
                             "Analytics: cannot append to " + path + " (" + reason +
                                 "); this call and any that fail after it are kept in memory only (the newest " +
                                 std::to_string(kRecordLimit) + ") and never reach the file");
}

bool LocalAnalytics::OpenJournal(const std::string& path, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Read as well: a torn last line is found by reading the end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        reason = ec ? ec.message() : std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        close(fd);
        return false;
    }
    // What players did is theirs: a journal made wider by hand is narrowed again.
    if ((st.st_mode & 0777) != 0600) fchmod(fd, 0600);
    size_t size = static_cast<size_t>(st.st_size);
    // The app killed mid-write leaves a line without its end; cut it off so the next line stands alone.
    if (size > 0) {
        char last = '\n';
        if (pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last != '\n') {
            size_t keep = 0;
            char buf[4096];
            for (size_t end = size; end > 0 && keep == 0;) {
                const size_t from = end > sizeof buf ? end - sizeof buf : 0;
                const ssize_t n = pread(fd, buf, end - from, static_cast<off_t>(from));
                if (n <= 0) break;
                for (size_t i = static_cast<size_t>(n); i > 0; --i)
                    if (buf[i - 1] == '\n') {
                        keep = from + i;
                        break;
                    }
                end = from;
            }
            if (ftruncate(fd, static_cast<off_t>(keep)) == 0) {
                Log::Warning("Analytics: " + path + " ended in a torn line; dropped its last " +
                             std::to_string(size - keep) + " bytes");
                size = keep;
            }
        }
    }
    m_JournalFd = fd;
    m_JournalPath = path;
    m_JournalSize = size;
    return true;
}

bool LocalAnalytics::RotateJournal(std::string& reason) {
    const std::string path = m_JournalPath;
    CloseJournal();
    if (std::rename(path.c_str(), (path + ".1").c_str()) != 0) {
        reason = "cannot rename it to " + path + ".1: " + std::strerror(errno);
        return false;
    }
    return OpenJournal(path, reason);
}

void LocalAnalytics::CloseJournal() {
    if (m_JournalFd >= 0) close(m_JournalFd);
    m_JournalFd = -1;
    m_JournalPath.clear();
    m_JournalSize = 0;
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
