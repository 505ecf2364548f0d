#pragma once
// The device screen in pixels. Headless defaults: 1080 x 1920 portrait at 160 dpi, safe area the
// whole screen. The window backend sets the real values; tests set what they need.
// The screen is the device, not the world: Engine::Reset leaves it alone; ResetToDefaults restores it.
#include "engine/math/Rect.h"

namespace fl {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    static ScreenOrientation Orientation();
    // Pixels, origin bottom-left. Follows the screen size until set explicitly.
    static Rect SafeArea();

    // Sizes must be 1..100000 pixels; a safe area is clipped to the screen.
    static void SetSize(int width, int height);
    static void SetSafeArea(Rect area);
    static void SetOrientation(ScreenOrientation orientation);
    static void SetDpi(float dpi);

    static void ResetToDefaults();
};

}  // namespace fl
