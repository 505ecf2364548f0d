/*
 * Turns each message into an entry with its level, text and context name, and hands it to the one
 * current sink. A capture saves that sink and installs its own, which stores entries in the
 * capture until its destructor puts the saved one back. Nested captures must therefore end in
 * reverse order.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Component.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Object.h"

namespace fl {
namespace {

bool g_Quiet = false;

void DefaultSink(const LogEntry& e) {
    if (g_Quiet) return;
    const char* tag = e.level == LogLevel::Info ? "info" : e.level == LogLevel::Warning ? "warning" : "error";
    if (e.context.empty())
        std::fprintf(stderr, "[%s] %s\n", tag, e.text.c_str());
    else
        std::fprintf(stderr, "[%s] %s (%s)\n", tag, e.text.c_str(), e.context.c_str());
}

// Built on first use, so a static initializer in another file can already log.
Log::Sink& CurrentSink() {
    static Log::Sink sink = DefaultSink;
    return sink;
}

}  // namespace

void Log::Info(std::string_view text, const Object* context) { Write(LogLevel::Info, text, context); }
void Log::Warning(std::string_view text, const Object* context) { Write(LogLevel::Warning, text, context); }
void Log::Error(std::string_view text, const Object* context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
    // Components have no name of their own: they are known by their object's.
    std::string where;
    // Casting a null context gives null, so without a context both branches are skipped and the
    // name stays empty.
    if (auto* c = dynamic_cast<const Component*>(context); c && c->GetSceneObject())
        where = c->GetSceneObject()->Name();
    else if (context)
        where = context->Name();
    LogEntry e{level, std::string(text), std::move(where)};
    auto& sink = CurrentSink();
    // An empty sink drops the entry; calling it would throw std::bad_function_call.
    if (sink) sink(e);
}

void Log::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
void Log::ResetSink() { CurrentSink() = DefaultSink; }
void Log::SetQuiet(bool quiet) { g_Quiet = quiet; }

// The saved sink gets no entries during the capture. The new one holds this object's address, so
// it must not stay installed after the capture ends.
LogCapture::LogCapture() : m_Previous(CurrentSink()) {
    Log::SetSink([this](const LogEntry& e) { m_Entries.push_back(e); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(m_Previous)); }

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (auto& e : m_Entries)
        if (e.level == level && e.text == text) ++n;
    return n;
}

int LogCapture::CountContaining(LogLevel level, std::string_view part) const {
    int n = 0;
    for (auto& e : m_Entries)
        if (e.level == level && e.text.find(part) != std::string::npos) ++n;
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    int n = 0;
    for (auto& e : m_Entries)
        if (e.level == level) ++n;
    return n;
}

}  // namespace fl
