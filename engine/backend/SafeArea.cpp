#include "engine/backend/SafeArea.h"

#include <algorithm>

namespace fl {

Rect SafeArea::WithNotch(int width, int height, ScreenOrientation orientation) {
    const float w = static_cast<float>(std::max(width, 0)), h = static_cast<float>(std::max(height, 0));
    // Proportions of a 375 x 812 point phone: 44 for the notch, 34 for the home bar (21 in landscape).
    const bool landscape =
        orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
    if (!landscape) {
        const float top = h * 44.0f / 812.0f, bottom = h * 34.0f / 812.0f;
        if (orientation == ScreenOrientation::PortraitUpsideDown) return Rect(0, top, w, h - top - bottom);
        return Rect(0, bottom, w, h - top - bottom);
    }
    const float side = w * 44.0f / 812.0f, bottom = h * 21.0f / 375.0f;
    return Rect(side, bottom, w - 2 * side, h - bottom);
}

}  // namespace fl
