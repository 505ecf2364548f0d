#pragma once
// Values shared by the analytics services and their callers: ad and progression codes, the
// tracking-consent answers, ordered event parameters, and the text forms every parameter takes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fl {

// Codes fixed by the game-analytics service; their names are sent as text too.
enum class AdAction : int { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4, Request = 5, Loaded = 6 };
enum class AdType : int { Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6 };
enum class ProgressionStatus : int { Start = 1, Complete = 2, Fail = 3 };

// The four answers of the operating system's tracking-consent request.
enum class TrackingAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// "Show", "RewardedVideo", ...; a value outside the enumeration gives its number as text.
std::string AdActionName(AdAction action);
std::string AdTypeName(AdType type);
std::string_view ProgressionStatusName(ProgressionStatus status);
std::string_view TrackingAuthorizationStatusName(TrackingAuthorizationStatus status);

// Event parameter values are texts. Integers become their decimal digits; floats their shortest
// text that reads back as the same float, with '.' as the decimal mark whatever the locale, so
// the reports of every player compare.
std::string NumberText(int64_t value);
std::string NumberText(float value);
// The float a text stands for: optional blanks around an optional sign, digits with an optional
// '.' fraction and exponent. None for anything else, and for values that are not finite floats.
std::optional<float> ParseNumber(std::string_view text);

// A configuration secret (application id, client token, API key) in a form fit for logs and
// files: "****" and the last four characters, or "****" alone for short values, "" for none.
std::string MaskSecret(std::string_view secret);

// Parameters of one event: text values under text keys, kept in the order they were first set.
class EventParameters {
public:
    using Entry = std::pair<std::string, std::string>;

    EventParameters() = default;
    EventParameters(std::initializer_list<Entry> entries);

    // Replaces the value of a key already present, keeping its place.
    void Set(std::string_view key, std::string value);
    void Set(std::string_view key, const char* value) { Set(key, std::string(value)); }
    void Set(std::string_view key, int64_t value) { Set(key, NumberText(value)); }
    void Set(std::string_view key, int value) { Set(key, NumberText(static_cast<int64_t>(value))); }
    void Set(std::string_view key, float value) { Set(key, NumberText(value)); }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The value of a key, or none.
    const std::string* Find(std::string_view key) const;
    bool Remove(std::string_view key);
    void Clear() { m_Entries.clear(); }

    size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_Entries; }
    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }
    bool operator==(const EventParameters&) const = default;

private:
    std::vector<Entry> m_Entries;
};

}  // namespace fl
