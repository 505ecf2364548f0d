/*
 * Compares the portable float conversions with std::to_chars and std::from_chars, and sends floats
 * through FloatToChars and FloatFromChars and back. Inputs are hand-picked edge cases plus bit
 * patterns from a fixed-seed generator, so a failure repeats on the next run. Results are compared
 * by text, error code, end pointer or bits, since float equality would miss the sign of zero.
 */
#include "engine/core/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace fl {
namespace {

// The portable stand-ins (used where the C++ library lacks float charconv) must read and write
// exactly what the standard library does; the desktop library is the reference.

std::string StdText(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero; the end of the text is known only from r.ptr.
    return std::string(buf, r.ptr);
}

std::string PortableText(float v) {
    char buf[64];
    auto r = detail::PortableFloatToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(FloatCharsTest, WritesWhatTheStandardLibraryWrites) {
    const float cases[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 1.0f / 3.0f, 100000.0f, 123456.0f, 1234567.0f,
                           1e10f, 1e-4f, 1.5e-5f, 0.001f, 3.14159265f, 16777216.0f, 1e38f, 1e-38f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : cases) EXPECT_EQ(PortableText(v), StdText(v)) << "bits " << std::bit_cast<uint32_t>(v);
    // A spread of bit patterns over every exponent.
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        // The unsigned product wraps modulo 2^32, which is well defined and makes x range over
        // whole float patterns, sign and exponent included.
        x = x * 1664525u + 1013904223u;
        const float v = std::bit_cast<float>(x);
        if (std::isnan(v)) continue;
        ASSERT_EQ(PortableText(v), StdText(v)) << "bits " << x;
    }
}

TEST(FloatCharsTest, ReportsAShortBuffer) {
    // One character too few: 1.25 needs four.
    char buf[3];
    auto r = detail::PortableFloatToChars(buf, buf + sizeof buf, 1.25f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    // As with std::to_chars, a failed write reports the end of the buffer, not the place it had
    // reached.
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(FloatCharsTest, ReadsWhatTheStandardLibraryReads) {
    // Many of these are only partly numbers, and the end pointer matters as much as the value:
    // "12abc" stops after two characters, and "1e+" reads as 1 and stops before the e.
    const char* cases[] = {"0", "-0", "1", "1.", ".5", "-.5", "0.1", "3.14159", "1e10", "1E-5", "1e+3", "1e", "1e+",
                           "1.5e-x", "12abc", "  1", "+1", "-", ".", "", "abc", "0x1p3", "inf", "-Infinity", "nan",
                           "1e39", "-1e39", "1e-50", "1e-40", "340282346638528859811704183484516925440", "00012",
                           "1.000000059604644775390625", "7.006492321624085e-46", "--1"};
    for (const char* text : cases) {
        const std::string_view t(text);
        // Both start from the same odd value, so when the library fails and leaves its output
        // alone, the comparison below requires the portable reader to do so too.
        float a = 42.0f, b = 42.0f;
        const auto ra = std::from_chars(t.data(), t.data() + t.size(), a, std::chars_format::general);
        const auto rb = detail::PortableFloatFromChars(t.data(), t.data() + t.size(), b);
        EXPECT_EQ(rb.ec, ra.ec) << '"' << text << '"';
        EXPECT_EQ(rb.ptr - t.data(), ra.ptr - t.data()) << '"' << text << '"';
        // NaN has many bit patterns, so only being NaN is required; other values must match bit
        // for bit.
        if (std::isnan(a)) EXPECT_TRUE(std::isnan(b)) << '"' << text << '"';
        else EXPECT_EQ(std::bit_cast<uint32_t>(b), std::bit_cast<uint32_t>(a)) << '"' << text << '"';
    }
}

TEST(FloatCharsTest, RoundTrips) {
    uint32_t x = 777;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1664525u + 1013904223u;
        const float v = std::bit_cast<float>(x);
        if (!std::isfinite(v)) continue;
        char buf[64];
        auto w = FloatToChars(buf, buf + sizeof buf, v);
        float back = 0;
        auto r = FloatFromChars(buf, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc()) << std::string(buf, w.ptr);
        // x is still the pattern v was made from, so this demands the exact float back, including
        // the sign of zero.
        ASSERT_EQ(std::bit_cast<uint32_t>(back), x) << std::string(buf, w.ptr);
    }
}

}  // namespace
}  // namespace fl
