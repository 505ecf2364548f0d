/*
 * Builds the text in stack buffers and returns it as a string.
 */
#include "game/template/TemplateText.h"

#include <charconv>
#include <cstdio>

#include "engine/core/FloatChars.h"

std::string TemplateText(float i_Value) {
    char buffer[32];
    const auto result = fl::FloatToChars(buffer, buffer + sizeof buffer, i_Value);
    // The length comes from result.ptr, so no terminating zero is needed.
    return std::string(buffer, result.ptr);
}

std::string TemplateText(const fl::Vector2& i_Value) {
    char buffer[64];
    // Two decimals are always written: (1.5, -2) becomes "(1.50, -2.00)".
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", static_cast<double>(i_Value.x), static_cast<double>(i_Value.y));
    return buffer;
}

std::string TemplateText(const fl::Vector3& i_Value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(i_Value.x),
                  static_cast<double>(i_Value.y), static_cast<double>(i_Value.z));
    return buffer;
}
