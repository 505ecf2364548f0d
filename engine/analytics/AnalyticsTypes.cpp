/*
 * Turns analytics values into the text that events carry, and reads numbers back from text.
 * Enumeration names come from tables or switches, numbers go through character conversions that
 * ignore the locale, and event parameters live in a small vector searched from the front. That
 * vector keeps keys unique because both the constructor and the setters add entries through the
 * same Set.
 */
#include "engine/analytics/AnalyticsTypes.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/FloatChars.h"

namespace fl {

namespace {
// The enumerator's value is the index, so a table must start at 0 and follow the enumeration's
// order without gaps. With the seven ad actions, 3 gives "FailedShow" and 7 gives "7".
template <class E, size_t N>
std::string NameOf(E value, const char* const (&names)[N]) {
    auto i = static_cast<int>(value);
    if (i >= 0 && static_cast<size_t>(i) < N) return names[i];
    return NumberText(static_cast<int64_t>(i));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string AdActionName(AdAction action) {
    static const char* const names[] = {"Undefined", "Clicked", "Show", "FailedShow", "RewardReceived", "Request", "Loaded"};
    return NameOf(action, names);
}

std::string AdTypeName(AdType type) {
    static const char* const names[] = {"Undefined", "Video", "RewardedVideo", "Playable", "Interstitial", "OfferWall", "Banner"};
    return NameOf(type, names);
}

// The codes start at 1, so a switch is used instead of an index. The views point at string
// literals and stay valid.
std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Undefined";
}

std::string_view TrackingAuthorizationStatusName(TrackingAuthorizationStatus status) {
    switch (status) {
        case TrackingAuthorizationStatus::NotDetermined: return "NotDetermined";
        case TrackingAuthorizationStatus::Restricted: return "Restricted";
        case TrackingAuthorizationStatus::Denied: return "Denied";
        case TrackingAuthorizationStatus::Authorized: return "Authorized";
    }
    return "Undefined";
}

std::string NumberText(int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits
    // and ec needs no check.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string NumberText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // also for -0
    char buffer[32];
    auto [end, ec] = FloatToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::optional<float> ParseNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // from_chars takes a '-' but no '+'; one sign only.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Only plain decimal forms: no "inf", "nan" or hexadecimal.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    float value = 0;
    auto [end, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
    // The end check rejects text that is only partly a number: "1.5.2" stops after "1.5".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return {};
    // Short values would be given away by their tail.
    if (secret.size() < 12) return "****";
    // At least 12 characters are needed here, so no more than a third of the secret shows:
    // "abcdefghijkl" gives "****ijkl".
    return "****" + std::string(secret.substr(secret.size() - 4));
}

// A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 becomes a=3, b=2.
EventParameters::EventParameters(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) Set(key, value);
}

void EventParameters::Set(std::string_view key, std::string value) {
    for (auto& entry : m_Entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_Entries.emplace_back(std::string(key), std::move(value));
}

// The pointer refers into the vector, so use it before the next Set, Remove or Clear.
const std::string* EventParameters::Find(std::string_view key) const {
    for (const auto& entry : m_Entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

bool EventParameters::Remove(std::string_view key) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->first == key) {
            // Erasing invalidates the iterator, hence the immediate return; unique keys mean no
            // second match is left behind.
            m_Entries.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace fl
