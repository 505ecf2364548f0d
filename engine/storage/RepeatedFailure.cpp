/*
 * Reduces a run of failures to at most two log lines, the second written at the level of the run's
 * first failure.
 */
#include "engine/storage/RepeatedFailure.h"

namespace fl {

void RepeatedFailure::Failed(LogLevel level, std::string_view message) {
    if (m_Failing) {
        ++m_Unreported;
        return;
    }
    m_Failing = true;
    m_Level = level;
    Log::Write(level, message);
}

void RepeatedFailure::Succeeded() {
    if (m_Unreported > 0)
        Log::Write(m_Level, m_Subject + " failed " + std::to_string(m_Unreported) + " more " +
                                (m_Unreported == 1 ? "time" : "times"));
    m_Unreported = 0;
    m_Failing = false;
}

void RepeatedFailure::SetSubject(std::string subject) {
    if (subject == m_Subject) return;
    // The pending count belongs to the old subject, so it is logged before the name changes.
    Succeeded();
    m_Subject = std::move(subject);
}

}  // namespace fl
