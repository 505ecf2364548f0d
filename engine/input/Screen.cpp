/*
 * Keeps one process-wide description of the screen (size, density, orientation, safe area) and
 * hands it out through static getters. Each getter and setter reaches the same function-local
 * state, which has no lock. SetSize, SetSafeArea and SetDpi check their input first and, when they
 * refuse it, log an error and leave the state as it was. A safe area that was set is clipped both
 * on arrival and on each later size change.
 */
#include "engine/input/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace fl {
namespace {

constexpr int kMaxPixels = 100000;

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 160;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    Rect safeArea{0, 0, 1080, 1920};
    bool safeAreaSet = false;  // else it follows the size
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

// Expects a rectangle with no negative size. The far corner is clamped from the near one upwards,
// so the result never turns inside out: on a 1080 wide screen x 1000..1200 becomes 1000..1080, and
// 1200..1300 collapses to zero width at 1080.
Rect ClipToScreen(Rect r) {
    const ScreenState& s = State();
    const float x0 = std::clamp(r.XMin(), 0.0f, float(s.width));
    const float y0 = std::clamp(r.YMin(), 0.0f, float(s.height));
    const float x1 = std::clamp(r.XMax(), x0, float(s.width));
    const float y1 = std::clamp(r.YMax(), y0, float(s.height));
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
float Screen::Dpi() { return State().dpi; }
ScreenOrientation Screen::Orientation() { return State().orientation; }
Rect Screen::SafeArea() {
    const ScreenState& s = State();
    return s.safeAreaSet ? s.safeArea : Rect(0, 0, float(s.width), float(s.height));
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxPixels || height > kMaxPixels) {
        Log::Error("Screen::SetSize: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not a screen size (1..100000 pixels); size kept");
        return;
    }
    ScreenState& s = State();
    s.width = width;
    s.height = height;
    // Must follow the two assignments above, because ClipToScreen reads the size from the state.
    // The cut is kept: a later, larger size does not give the lost part back.
    if (s.safeAreaSet) s.safeArea = ClipToScreen(s.safeArea);
}

void Screen::SetSafeArea(Rect area) {
    // std::clamp passes NaN through, so clipping alone would not keep it out of the state.
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) || !std::isfinite(area.height) ||
        area.width < 0 || area.height < 0) {
        Log::Error("Screen::SetSafeArea: the area is not a finite rectangle with a size of 0 or more; area kept");
        return;
    }
    ScreenState& s = State();
    s.safeArea = ClipToScreen(area);
    s.safeAreaSet = true;
}

void Screen::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }

void Screen::SetDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0 || dpi > 10000) {
        Log::Error("Screen::SetDpi: " + std::to_string(dpi) + " is not a screen density; kept");
        return;
    }
    State().dpi = dpi;
}

// Also clears safeAreaSet, so the safe area follows the size again.
void Screen::ResetToDefaults() { State() = ScreenState{}; }

}  // namespace fl
