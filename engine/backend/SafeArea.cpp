/*
 * Turns a screen size into the rectangle that content may use, from fixed phone proportions or
 * from insets given per edge. A negative size counts as 0, and y grows upwards, so the bottom
 * inset becomes the rect's y.
 */
#include "engine/backend/SafeArea.h"

#include <algorithm>
#include <cmath>

namespace fl {

Rect SafeArea::WithNotch(int width, int height, ScreenOrientation orientation) {
    const float w = static_cast<float>(std::max(width, 0)), h = static_cast<float>(std::max(height, 0));
    // Proportions of a 375 x 812 point phone: 44 for the notch, 34 for the home bar (21 in landscape).
    const bool landscape =
        orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
    if (!landscape) {
        const float top = h * 44.0f / 812.0f, bottom = h * 34.0f / 812.0f;
        // Upside down, the notch inset is the one at the bottom: 375 x 812 gives y 44 here and y
        // 34 upright, both 734 high.
        if (orientation == ScreenOrientation::PortraitUpsideDown) return Rect(0, top, w, h - top - bottom);
        return Rect(0, bottom, w, h - top - bottom);
    }
    const float side = w * 44.0f / 812.0f, bottom = h * 21.0f / 375.0f;
    return Rect(side, bottom, w - 2 * side, h - bottom);
}

Rect SafeArea::FromInsets(int width, int height, float top, float right, float bottom, float left) {
    const float w = static_cast<float>(std::max(width, 0)), h = static_cast<float>(std::max(height, 0));
    auto inset = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    top = inset(top), right = inset(right), bottom = inset(bottom), left = inset(left);
    // Opposite insets wider than the screen meet, in proportion.
    auto fit = [](float& a, float& b, float side) {
        if (a + b <= side) return;
        // Left 300 and right 100 on a width of 200 become 150 and 50.
        const float at = side * a / (a + b);
        a = at;
        b = side - at;
    };
    fit(left, right, w);
    fit(bottom, top, h);
    return Rect(left, bottom, w - left - right, h - bottom - top);
}

}  // namespace fl
