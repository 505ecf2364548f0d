#pragma once
// std::to_chars / std::from_chars for float. The C++ library of the web compiler has them for
// integers only; there the portable versions below stand in (desktop libraries use their own).
#include <charconv>
#include <version>

namespace fl {

namespace detail {
// The stand-ins, built everywhere so the desktop tests can hold them to the standard library's.
// They read and write through the C library, which must use the "C" numeric locale (the web's
// always does).
std::to_chars_result PortableFloatToChars(char* first, char* last, float value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value);
}  // namespace detail

// FloatToChars is std::to_chars(first, last, value): the shortest text that reads back as the same
// float, fixed or scientific, whichever is shorter (fixed on a tie). FloatFromChars is
// std::from_chars(first, last, value, std::chars_format::general).
#ifdef __cpp_lib_to_chars
inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}
#else
inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return detail::PortableFloatToChars(first, last, value);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return detail::PortableFloatFromChars(first, last, value);
}
#endif

}  // namespace fl
