/*
 * Turns each analytics call into two records: a packed copy in an in-memory ring and one JSON line
 * in the journal file. The public methods gather their arguments as text and pass them through
 * BeginCall, AddArg and EndCall, which fill two reused buffers side by side; EndCall then writes
 * the line and stores the packed bytes. Those buffers are shared by the whole service, so one call
 * must be finished before another begins. Replies owed to the game are queued as callbacks and run
 * from BeginFrame. The journal opens on the first recorded call and is reopened or rotated as
 * later lines need it.
 */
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
#include <optional>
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
    // strftime returns 0 when the text does not fit and then leaves the buffer unspecified, so it
    // is made an empty string. The 20 characters of this format and their terminator fit in 32.
    if (std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) out[0] = '\0';
}

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut-off end).
size_t Utf8Sequence(std::string_view s) {
    // The bytes are read as unsigned because plain char may be signed, which would make 0xC3
    // negative and break every range test below. The caller must pass at least one byte, since
    // b(0) is read without a size check.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Only the second byte has a narrowed range. E0 A0 80 is U+0800, the first value that
        // needs three bytes, so a lower second byte is overlong; ED 9F BF is U+D7FF, the last
        // value before the surrogates.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // The same narrowing for four bytes: F0 90 80 80 is U+10000, and F4 8F BF BF is U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    // This must come before the continuation bytes are read, or a sequence cut off at the end
    // would be read past the view.
    if (s.size() < n) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

// `text` escaped for the inside of a JSON string. Bad UTF-8 is replaced by U+FFFD rather than
// refused: event names come from game code and designers.
void AppendJsonChars(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        if (c >= 0x80) {
            const size_t n = Utf8Sequence(text);
            if (n == 0) {
                out.append("\xEF\xBF\xBD");
                // Only one byte is skipped, so a valid character right after a broken one
                // survives. For E2 82 followed by a quote, E2 and 82 each become U+FFFD and the
                // quote is still escaped.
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
}

// `prefix` and `text` as one JSON string. The prefix is ASCII, so escaping the two apart is the same
// as escaping them joined.
void AppendJsonString(std::string& out, std::string_view text, std::string_view prefix = {}) {
    out.push_back('"');
    AppendJsonChars(out, prefix);
    AppendJsonChars(out, text);
    out.push_back('"');
}

// A packed call: each text as its length (4 bytes) and its bytes; the argument count after the
// operation.
void PackLength(std::string& out, size_t n) {
    // Lengths are stored in the machine's own byte order, which suffices because the packed form
    // is only read back in this process.
    const uint32_t length = static_cast<uint32_t>(n);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
}

void PackText(std::string& out, std::string_view text) {
    PackLength(out, text.size());
    out.append(text);
}

// Reads one text and moves `at` past it, so calls must follow the packing order exactly; there is
// no end marker to check against. The view points into the packed bytes and must be copied before
// they are overwritten. The length goes through memcpy because it can sit at an unaligned address.
std::string_view UnpackText(const char*& at) {
    uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
    std::string_view text(at, length);
    at += length;
    return text;
}

// Room kept for one call and its line, so that recording does not grow them.
constexpr size_t kCallReserve = 4096;
}  // namespace

// A connection for one API key; it outlives neither the key's mask nor its service.
class LocalAnalytics::Client final : public AttributionClient {
public:
    Client(LocalAnalytics& owner, std::string maskedKey) : m_Owner(owner), m_MaskedKey(std::move(maskedKey)) {}
    void Connect() override { m_Owner.Record(kAttribution, "Connect", {{"apiKey", m_MaskedKey}}); }
    void SendEvent(std::string_view eventName) override {
        m_Owner.Record(kAttribution, "SendEvent", {{"apiKey", m_MaskedKey}, {"name", eventName}});
    }
    void SendEvent(std::string_view eventName, std::string_view value) override {
        m_Owner.Record(kAttribution, "SendEvent", {{"apiKey", m_MaskedKey}, {"name", eventName}, {"value", value}});
    }

private:
    // A plain reference: the shared pointer given out by GetInstance does not keep the service
    // alive, so a client must not be used after the service is destroyed.
    LocalAnalytics& m_Owner;
    std::string m_MaskedKey;
};

// The byte ring is left uninitialised, since only ranges described by a live slot are read.
// Joining the engine is what makes BeginFrame run, and without it queued answers would not be
// delivered.
LocalAnalytics::LocalAnalytics()
    : m_Arena(new char[kRecordBytes]), m_ArenaSize(kRecordBytes), m_Slots(std::make_unique<Slot[]>(kRecordLimit)) {
    m_Packed.reserve(kCallReserve);
    m_Line.reserve(kCallReserve);
    Engine::Get().AddSystem(this);
}

LocalAnalytics::~LocalAnalytics() {
    CloseJournal();
    Engine::Get().RemoveSystem(this);
}

void LocalAnalytics::Initialize() { Record(kPlayAnalytics, "Initialize", {}); }

void LocalAnalytics::SubscribeToAdImpressions() { Record(kPlayAnalytics, "SubscribeToAdImpressions", {}); }

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    Record(kPlayAnalytics, "ProgressionEvent",
           {{"status", ProgressionStatusName(status)}, {"progression", progression}});
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression, int32_t score) {
    char digits[16];
    // The longest int32_t, -2147483648, takes 11 characters, so 16 always suffice and the error
    // code need not be looked at.
    const std::string_view scoreText(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, score).ptr - digits));
    Record(kPlayAnalytics, "ProgressionEvent",
           {{"status", ProgressionStatusName(status)}, {"progression", progression}, {"score", scoreText}});
}

void LocalAnalytics::DesignEvent(std::string_view eventName) { Record(kPlayAnalytics, "DesignEvent", {{"name", eventName}}); }

void LocalAnalytics::DesignEvent(std::string_view eventName, float value) {
    // The shortest form fits the small-string buffer: no heap.
    const std::string text = NumberText(value);
    Record(kPlayAnalytics, "DesignEvent", {{"name", eventName}, {"value", text}});
}

void LocalAnalytics::AdEvent(AdAction action, AdType type, std::string_view adSdkName, std::string_view placement) {
    // Arg holds only views, so these texts are kept in locals that live until Record returns.
    const std::string actionName = AdActionName(action);
    const std::string typeName = AdTypeName(type);
    Record(kPlayAnalytics, "AdEvent",
           {{"action", actionName}, {"type", typeName}, {"adSdkName", adSdkName}, {"placement", placement}});
}

void LocalAnalytics::RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> answer) {
    Record(kPlayAnalytics, "RequestTrackingAuthorization", {});
    if (!answer) return;
    // The answer is fixed when the question is asked; a SetTrackingAnswer call made before
    // delivery affects later requests only.
    TrackingAuthorizationStatus status = m_TrackingAnswer;
    Later([this, status, answer = std::move(answer)] {
        // Recorded before the callback runs, so calls made by the callback come after the answer
        // in the log.
        Record(kPlayAnalytics, "TrackingAuthorizationAnswer", {{"status", TrackingAuthorizationStatusName(status)}});
        answer(status);
    });
}

void LocalAnalytics::ReportEvent(std::string_view eventName) { Record(kMetrics, "ReportEvent", {{"name", eventName}}); }

void LocalAnalytics::ReportEvent(std::string_view eventName, const EventParameters& parameters) {
    // The three steps are used directly because an initializer list cannot hold a number of
    // arguments known only at run time.
    BeginCall(kMetrics, "ReportEvent");
    AddArg({"name", eventName});
    // Parameters sit after the name; a parameter called "name" would clash, so they are prefixed.
    for (const auto& [key, value] : parameters) AddArg({key, value, "param."});
    EndCall();
}

void LocalAnalytics::SendEventsBuffer() { Record(kMetrics, "SendEventsBuffer", {}); }

void LocalAnalytics::ActivateApp() { Record(kSocialEvents, "ActivateApp", {}); }

void LocalAnalytics::Initialize(const SocialEventsOptions& options, std::function<void(bool)> onHide,
                                std::function<void()> onInitialized) {
    (void)onHide;  // this machine never hides the game's view
    const std::string appId = MaskSecret(options.appId);
    const std::string clientToken = MaskSecret(options.clientToken);
    Record(kSocialEvents, "Initialize",
           {{"appId", appId},
            {"clientToken", clientToken},
            {"cookie", Flag(options.cookie)},
            {"logging", Flag(options.logging)},
            {"status", Flag(options.status)},
            {"markupParsing", Flag(options.markupParsing)},
            {"frictionlessRequests", Flag(options.frictionlessRequests)},
            {"authResponse", options.authResponse.empty() ? "" : "(given)"},
            {"locale", options.locale}});
    // The outcome is decided now, from the unmasked options, and carried into the callback;
    // changing the setting before the next frame does not alter it.
    bool succeeds = m_SocialStartSucceeds && !options.appId.empty() && !options.clientToken.empty();
    Later([this, succeeds, done = std::move(onInitialized)] {
        // The flag is set before `done` runs, so that callback already sees IsInitialized() as
        // true. A failed start does not clear it: after an earlier success the finished record
        // still says true. `done` is called for failed starts as well.
        if (succeeds) m_SocialInitialized = true;
        Record(kSocialEvents, "InitializeFinished", {{"initialized", Flag(m_SocialInitialized)}});
        if (done) done();
    });
}

std::shared_ptr<AttributionClient> LocalAnalytics::GetInstance(std::string_view apiKey) {
    std::string masked = MaskSecret(apiKey);
    Record(kAttribution, "GetInstance", {{"apiKey", masked}});
    // The map uses the full key, so two keys that happen to have the same mask still get separate
    // clients. Asking again for a known key returns the same client, but the request is recorded
    // each time.
    auto& client = m_Clients[std::string(apiKey)];
    if (!client) client = std::make_shared<Client>(*this, std::move(masked));
    return client;
}

std::vector<AnalyticsCall> LocalAnalytics::CallsOf(std::string_view service, std::string_view operation) const {
    std::vector<AnalyticsCall> out;
    // Every kept call is unpacked, matching or not, so the cost grows with the whole log. An empty
    // operation matches all operations of the service.
    for (AnalyticsCall call : Calls())
        if (call.service == service && (operation.empty() || call.operation == operation)) out.push_back(std::move(call));
    return out;
}

std::string LocalAnalytics::EventsFilePath() { return DataPath::Persistent() + "/analytics/events.jsonl"; }

const std::string& LocalAnalytics::JournalPath() {
    // Only the override moves the data directory while the program runs.
    const std::optional<std::string>& override = DataPath::OverridePath();
    // The stored override text is compared only when an override is set now; whether one was set
    // last time is tracked apart, so removing an override also causes a new path.
    if (!m_EventsPathKnown || override.has_value() != m_EventsOverridden || (override && *override != m_EventsOverride)) {
        m_EventsPath = EventsFilePath();
        m_EventsOverridden = override.has_value();
        if (override) m_EventsOverride = *override;
        m_EventsPathKnown = true;
    }
    return m_EventsPath;
}

// Only the positions are reset. The buffers stay allocated, and old bytes remain until later calls
// overwrite them.
void LocalAnalytics::ClearCalls() {
    m_First = 0;
    m_Count = 0;
    m_Tail = 0;
}

void LocalAnalytics::Clear() {
    ClearCalls();
    // This empties the queue but not a batch BeginFrame is already delivering, so the rest of that
    // batch still runs when Clear is called from a callback.
    m_Pending.clear();
    // Drops the service's own share only. A client still held by a caller keeps recording, while
    // GetInstance with the same key then makes a new one.
    m_Clients.clear();
    // The file itself is left in place; the next recorded call opens it again and appends.
    CloseJournal();
    m_EventsPathKnown = false;
    m_JournalFailures.Succeeded();
    m_JournalLimit = kJournalLimit;
    m_TrackingAnswer = TrackingAuthorizationStatus::Authorized;
    m_SocialStartSucceeds = true;
    m_SocialInitialized = false;
}

void LocalAnalytics::Record(std::string_view service, std::string_view operation, std::initializer_list<Arg> args) {
    BeginCall(service, operation);
    for (const Arg& arg : args) AddArg(arg);
    EndCall();
}

void LocalAnalytics::BeginCall(std::string_view service, std::string_view operation) {
    m_Packed.clear();
    PackText(m_Packed, service);
    PackText(m_Packed, operation);
    // Remembers where the argument count goes, as it is not known yet. For "app-metrics" and
    // "ReportEvent" that is offset 4 + 11 + 4 + 11 = 30.
    m_PackedCountAt = m_Packed.size();
    PackLength(m_Packed, 0);  // the argument count, set by EndCall
    m_PackedArgs = 0;

    // One JSON object per line.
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
    AppendJsonString(text, service);
    text.append(",\"call\":");
    AppendJsonString(text, operation);
    text.append(",\"args\":{");
}

void LocalAnalytics::AddArg(const Arg& arg) {
    // Prefix and key are packed under one length, so they read back as a single key: "param." and
    // "level" give length 11 and the text "param.level".
    PackLength(m_Packed, arg.keyPrefix.size() + arg.key.size());
    m_Packed.append(arg.keyPrefix);
    m_Packed.append(arg.key);
    PackText(m_Packed, arg.value);
    if (m_PackedArgs++ > 0) m_Line.push_back(',');
    AppendJsonString(m_Line, arg.key, arg.keyPrefix);
    m_Line.push_back(':');
    AppendJsonString(m_Line, arg.value);
}

void LocalAnalytics::EndCall() {
    const uint32_t count = static_cast<uint32_t>(m_PackedArgs);
    // Overwrites the four-byte placeholder in place, so nothing after it moves.
    std::memcpy(m_Packed.data() + m_PackedCountAt, &count, sizeof count);
    m_Line.append("}}\n");
    // A failed write does not stop the call from being kept in memory, because AppendLine deals
    // with its own failures.
    AppendLine(m_Line);
    Keep(m_Packed);
}

// Needs at least one kept call, or the unsigned count would wrap around. The slot index itself
// goes from kRecordLimit - 1 back to 0.
void LocalAnalytics::DropOldest() {
    m_First = (m_First + 1) % kRecordLimit;
    --m_Count;
}

// Stores one packed call contiguously, dropping the oldest calls in its way. In a ring of 100
// bytes holding A at 0-40 and B at 40-80, a call of 30 does not fit after 80, so it goes to 0-30
// and A is dropped. A following call of 20 takes 30-50, which drops B.
void LocalAnalytics::Keep(std::string_view packed) {
    const size_t n = packed.size();
    if (n > m_ArenaSize) {
        // One call larger than the whole ring: it alone is kept.
        ClearCalls();
        m_Arena.reset(new char[n]);
        // The larger ring is kept from here on, even after ClearCalls or Clear.
        m_ArenaSize = n;
    }
    // With every slot in use, the next slot index would equal m_First, so the oldest entry must go
    // before it is overwritten.
    if (m_Count == kRecordLimit) DropOldest();
    if (m_Count == 0) m_Tail = 0;
    // Ranges are half-open: a call that ends exactly where the next begins does not overlap it.
    const auto overlaps = [&](const Slot& slot) { return slot.offset < m_Tail + n && m_Tail < slot.offset + slot.size; };
    if (m_Tail + n > m_ArenaSize) {
        // Start again at the front; calls past the end are the oldest, and go.
        while (m_Count > 0 && m_Slots[m_First].offset >= m_Tail) DropOldest();
        m_Tail = 0;
    }
    while (m_Count > 0 && overlaps(m_Slots[m_First])) DropOldest();
    std::memcpy(m_Arena.get() + m_Tail, packed.data(), n);
    m_Slots[(m_First + m_Count) % kRecordLimit] = Slot{m_Tail, n};
    ++m_Count;
    m_Tail += n;
}

// `index` counts from the oldest call and must be below m_Count; it is not checked here.
AnalyticsCall LocalAnalytics::Unpack(size_t index) const {
    const Slot& slot = m_Slots[(m_First + index) % kRecordLimit];
    const char* at = m_Arena.get() + slot.offset;
    AnalyticsCall call;
    call.service = std::string(UnpackText(at));
    call.operation = std::string(UnpackText(at));
    uint32_t count = 0;
    std::memcpy(&count, at, sizeof count);
    at += sizeof count;
    for (uint32_t i = 0; i < count; ++i) {
        // The key is read in its own statement because argument evaluation order is unspecified,
        // and both reads move `at`.
        const std::string_view key = UnpackText(at);
        call.args.Set(key, std::string(UnpackText(at)));
    }
    return call;
}

size_t AnalyticsCallLog::size() const { return m_Owner->m_Count; }

AnalyticsCall AnalyticsCallLog::operator[](size_t index) const { return m_Owner->Unpack(index); }

void LocalAnalytics::AppendLine(std::string_view text) {
    const std::string& path = JournalPath();
    std::string reason;
    bool written = false;
    // A journal deleted under the open handle would swallow every line after it.
    struct stat st{};
    // An unlinked file stays writable through its descriptor, so the link count is what shows the
    // deletion. Closing here makes the next test open a new file.
    if (m_JournalFd >= 0 && (fstat(m_JournalFd, &st) != 0 || st.st_nlink == 0)) CloseJournal();
    if (m_JournalFd < 0 || path != m_JournalPath) {
        CloseJournal();
        m_JournalFailures.SetSubject("Analytics: writing to " + path);
        OpenJournal(path, reason);
    }
    // An empty journal accepts a line of any length, so a line larger than the limit cannot cause
    // endless rotation. With a limit of 100, a size of 90 and a line of 20, the sum 110 rotates
    // first. A failed rotation leaves the journal closed and `reason` set; the next call tries to
    // open it again.
    if (m_JournalFd >= 0 && (m_JournalSize == 0 || m_JournalSize + text.size() <= m_JournalLimit ||
                             RotateJournal(reason))) {
        // Another copy of the game may append too: the end is where the file ends, not where we left it.
        const off_t end = lseek(m_JournalFd, 0, SEEK_END);
        // From here the size is the offset where this line starts, which is also the length to cut
        // back to if the write fails halfway.
        if (end >= 0) m_JournalSize = static_cast<size_t>(end);
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = write(m_JournalFd, rest.data(), rest.size());
            // A signal may interrupt the write before any byte is taken, so it is simply tried
            // again. A short write also continues, with the part that is left.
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
    // While failures go on, they are passed on with an empty message, which avoids building the
    // long text for each call.
    if (m_JournalFailures.Failing()) {
        m_JournalFailures.Failed(LogLevel::Warning, {});
        return;
    }
    m_JournalFailures.Failed(LogLevel::Warning,
                             "Analytics: cannot append to " + path + " (" + reason +
                                 "); this call and any that fail after it are kept in memory only (the newest " +
                                 std::to_string(kRecordLimit) + ") and never reach the file");
}

// Opens or creates the journal and trims an unfinished last line. The caller closes any earlier
// descriptor first, because the members are simply overwritten on success.
bool LocalAnalytics::OpenJournal(const std::string& path, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Read as well: a torn last line is found by reading the end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        // A failed directory creation is not treated as an error by itself, as only the open
        // decides; but if the open fails too, the directory error is the more useful cause.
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
            // Searches backwards in blocks for the last newline. A file of 10000 bytes is read as
            // 5904-10000, then 1808-5904, then 0-1808, stopping at the first block that holds one.
            for (size_t end = size; end > 0 && keep == 0;) {
                const size_t from = end > sizeof buf ? end - sizeof buf : 0;
                const ssize_t n = pread(fd, buf, end - from, static_cast<off_t>(from));
                if (n <= 0) break;
                for (size_t i = static_cast<size_t>(n); i > 0; --i)
                    if (buf[i - 1] == '\n') {
                        // `i` is one past the newline, so the newline is kept. In the block from
                        // 5904, a newline at index 95 gives 5904 + 96 = 6000, and the last 4000
                        // bytes are dropped. A file with no newline at all is one torn line and is
                        // cut to nothing.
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
    // The members are set only after every check has passed, so a failed open leaves the journal
    // marked as closed.
    m_JournalFd = fd;
    m_JournalPath = path;
    m_JournalSize = size;
    return true;
}

bool LocalAnalytics::RotateJournal(std::string& reason) {
    // Copied because CloseJournal clears m_JournalPath, and the path is still needed for the
    // rename and the new file.
    const std::string path = m_JournalPath;
    CloseJournal();
    if (std::rename(path.c_str(), (path + ".1").c_str()) != 0) {
        reason = "cannot rename it to " + path + ".1: " + std::strerror(errno);
        return false;
    }
    return OpenJournal(path, reason);
}

// May be called when nothing is open. Resetting the descriptor to -1 is what tells AppendLine to
// open the journal again.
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

// Only undelivered answers are dropped; recorded calls, clients and the open journal stay as they
// are.
void LocalAnalytics::OnReset() { m_Pending.clear(); }

}  // namespace fl
