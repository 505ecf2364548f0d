#pragma once
// The emulated notch of --safe-area: the insets of a tall phone with a camera cut-out and a home bar,
// scaled to the screen, so the safe-area code can be tried on a desktop.
#include "engine/input/Screen.h"
#include "engine/math/Rect.h"

namespace fl {

class SafeArea {
public:
    // Pixels, origin bottom-left. Portrait loses a notch at the top and a home bar at the bottom;
    // landscape loses the notch on one side, the same width on the other, and the bar at the bottom.
    static Rect WithNotch(int width, int height, ScreenOrientation orientation);
};

}  // namespace fl
