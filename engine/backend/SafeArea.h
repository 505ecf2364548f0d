#pragma once
// The screen's safe area: the emulated notch of --safe-area (the insets of a tall phone with a camera
// cut-out and a home bar, scaled to the screen, so the safe-area code can be tried on a desktop), or
// the insets a browser page reports for the phone it runs on.
#include "engine/input/Screen.h"
#include "engine/math/Rect.h"

namespace fl {

class SafeArea {
public:
    // Pixels, origin bottom-left. Portrait loses a notch at the top and a home bar at the bottom;
    // landscape loses the notch on one side, the same width on the other, and the bar at the bottom.
    static Rect WithNotch(int width, int height, ScreenOrientation orientation);
    // Pixels, origin bottom-left, from insets in pixels measured from each edge. Insets that are
    // negative or not numbers count as 0; two opposite insets that together exceed the side shrink
    // in proportion to meet, leaving an empty rect.
    static Rect FromInsets(int width, int height, float top, float right, float bottom, float left);
};

}  // namespace fl
