#pragma once
// Logging with three levels and a swappable sink, so tests can capture what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
    std::string context;  // name of the context object, empty when none was given
};

class Log {
public:
    static void Info(std::string_view text, const Object* context = nullptr);
    static void Warning(std::string_view text, const Object* context = nullptr);
    static void Error(std::string_view text, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

    // The sink receives every entry; the default one prints to stderr.
    using Sink = std::function<void(const LogEntry&)>;
    static void SetSink(Sink sink);
    static void ResetSink();
    // Quiet mode keeps the default sink from printing (tests that expect errors).
    static void SetQuiet(bool quiet);
};

// Captures every entry written while it lives; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_Entries; }
    // Number of entries of the level whose text equals `text` exactly.
    int Count(LogLevel level, std::string_view text) const;
    // Number of entries of the level whose text contains `part`.
    int CountContaining(LogLevel level, std::string_view part) const;
    int CountLevel(LogLevel level) const;
    bool Has(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<LogEntry> m_Entries;
    Log::Sink m_Previous;
};

}  // namespace fl
