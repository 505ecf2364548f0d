/*
 * Checks the text helpers and the parameter list that analytics calls are built from. Numbers must
 * turn into short text and back under strict rules, secrets must be masked, and enum codes must
 * become names. EventParameters must behave as a list with unique keys that remembers insertion
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/analytics/AnalyticsTypes.h"

namespace fl {
namespace {

TEST(AnalyticsText, NumbersBecomeTheirShortestText) {
    EXPECT_EQ(NumberText(int64_t{0}), "0");
    EXPECT_EQ(NumberText(int64_t{-42}), "-42");
    EXPECT_EQ(NumberText(int64_t{2147483647}), "2147483647");
    // Negative zero loses its sign, a whole float drops its decimal point, and NaN and infinity
    // become words.
    const struct {
        float value;
        const char* text;
    } floats[] = {{2.5f, "2.5"}, {0.1f, "0.1"}, {-12.9f, "-12.9"}, {7.0f, "7"}, {-0.0f, "0"}, {1e-7f, "1e-07"},
                  {std::numeric_limits<float>::quiet_NaN(), "NaN"}, {-std::numeric_limits<float>::infinity(), "-Infinity"}};
    for (const auto& c : floats) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(AnalyticsText, OnlyPlainDecimalTextsReadAsNumbers) {
    // Spaces around the number and one leading sign are accepted, but the rest must be used up, so
    // 7abc fails. 1e50 is well formed yet exceeds the largest float, about 3.4e38, and gives no
    // value.
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {{"7", 7.0f},       {" 7 ", 7.0f},         {"+2.5", 2.5f},      {"-1e3", -1000.0f},  {"0.25", 0.25f},
                 {"", std::nullopt}, {"low", std::nullopt}, {"7abc", std::nullopt}, {"1,5", std::nullopt},
                 {"1e50", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt},
                 {"+-1", std::nullopt}, {"-", std::nullopt}, {" ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(AnalyticsText, SecretsKeepOnlyTheirTail) {
    // A long secret shows its last four characters behind four stars; the 11 characters of the
    // next one give stars alone.
    EXPECT_EQ(MaskSecret("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), "****2345");
    EXPECT_EQ(MaskSecret("short-token"), "****");  // too short to show any of it
    EXPECT_EQ(MaskSecret(""), "");
}

TEST(AnalyticsText, AdCodesAreSentByName) {
    EXPECT_EQ(AdActionName(AdAction::Show), "Show");
    EXPECT_EQ(AdActionName(AdAction::Loaded), "Loaded");
    EXPECT_EQ(AdTypeName(AdType::RewardedVideo), "RewardedVideo");
    EXPECT_EQ(AdTypeName(AdType::Banner), "Banner");
    // A value outside the enum falls back to its number instead of failing.
    EXPECT_EQ(AdTypeName(static_cast<AdType>(9)), "9");
    // These pin the numeric codes, so reordering the enums breaks the test.
    EXPECT_EQ(static_cast<int>(AdAction::RewardReceived), 4);
    EXPECT_EQ(static_cast<int>(AdType::OfferWall), 5);
}

TEST(EventParameters, KeepTheOrderTheyWereFirstSetIn) {
    EventParameters p{{"level", "3"}, {"result", "win"}};
    p.Set("time", 12);
    p.Set("level", "4");  // replaced in place
    EXPECT_EQ(p.Entries(), (std::vector<EventParameters::Entry>{{"level", "4"}, {"result", "win"}, {"time", "12"}}));
    EXPECT_TRUE(p.Contains("result"));
    EXPECT_TRUE(p.Remove("result"));
    EXPECT_FALSE(p.Remove("result"));
    EXPECT_EQ(p.Find("result"), nullptr);
    EXPECT_EQ(*p.Find("time"), "12");
}

}  // namespace
}  // namespace fl
