#include "engine/core/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace fl {

namespace detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with word, ignoring case.
bool StartsWith(const char* p, const char* last, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(last - p) < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(p[i]) != word[i]) return false;
    return true;
}

// The end of the longest prefix that from_chars' general format reads, or nullptr if there is none.
// Unlike strtof: no leading blanks, no '+', no hexadecimal.
const char* ScanNumber(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (StartsWith(p, last, "infinity")) return p + 8;
    if (StartsWith(p, last, "inf")) return p + 3;
    if (StartsWith(p, last, "nan")) {
        p += 3;
        // nan(chars): taken whole only when closed.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    size_t digits = 0;
    while (p != last && IsDigit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && IsDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) return nullptr;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value) {
    const char* end = ScanNumber(first, last);
    if (!end) return {first, std::errc::invalid_argument};
    const std::string text(first, end);  // strtof needs the terminating zero
    errno = 0;
    char* stop = nullptr;
    const float v = std::strtof(text.c_str(), &stop);
    if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    // Too large, or too small to be anything but zero: out of range, and value stays as it was.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

std::to_chars_result PortableFloatToChars(char* first, char* last, float value) {
    std::string out;
    if (std::signbit(value)) out = "-";
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += "0";
    } else {
        // The fewest significant digits that read back as the same float (at most 9 do).
        char buf[32];
        int precision = 1;
        for (; precision < 9; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(std::fabs(value)));
            if (std::strtof(buf, nullptr) == std::fabs(value)) break;
        }
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(std::fabs(value)));
        // buf is d[.ddd]e±XX: split into the digits and the decimal exponent of the first one.
        std::string digits;
        const char* p = buf;
        for (; *p && *p != 'e'; ++p)
            if (IsDigit(*p)) digits += *p;
        const int exponent = std::atoi(p + 1);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

        std::string scientific = digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += exp;

        std::string fixed;
        const int n = static_cast<int>(digits.size());
        if (exponent >= 0) {
            // A whole number is written exactly, as the standard library does, not padded with zeros:
            // the same length, other digits once the float's value has more than its shortest ones.
            if (n <= exponent + 1) {
                char whole[64];  // FLT_MAX has 39 digits
                std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
                fixed = whole;
            } else {
                fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                        digits.substr(static_cast<size_t>(exponent + 1));
            }
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
        out += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace detail
}  // namespace fl
