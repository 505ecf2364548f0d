#pragma once
// A write that fails every frame must not write a log line every frame: the first failure of a
// run of failures is logged in full, the rest are only counted, and the count is logged when the
// run ends (the next success, or when the writer goes away).
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fl {

class RepeatedFailure {
public:
    // `subject` starts the count line: "<subject> failed N more times".
    explicit RepeatedFailure(std::string subject) : m_Subject(std::move(subject)) {}
    ~RepeatedFailure() { Succeeded(); }
    RepeatedFailure(const RepeatedFailure&) = delete;
    RepeatedFailure& operator=(const RepeatedFailure&) = delete;

    // Logs `message` when this is the first failure since the last success; else counts it.
    void Failed(LogLevel level, std::string_view message);
    // Ends a run of failures, logging how many were not shown.
    void Succeeded();
    // A new subject ends the current run first.
    void SetSubject(std::string subject);

    bool Failing() const { return m_Failing; }
    long Unreported() const { return m_Unreported; }

private:
    std::string m_Subject;
    LogLevel m_Level = LogLevel::Error;
    long m_Unreported = 0;
    bool m_Failing = false;
};

}  // namespace fl
