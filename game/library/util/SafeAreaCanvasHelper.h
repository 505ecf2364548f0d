#pragma once
// Keeps a canvas's direct child "SafeArea" fitted to the screen's safe area, and watches the screen
// for orientation and resolution changes on behalf of every canvas. All helpers share one set of
// class-wide state; the first running helper (in the order they woke) does the watching.
//
// Orientation is watched on mobile platforms, the resolution elsewhere; the safe area everywhere, by
// place and size. Its changes refit every helper in waking order and raise no event.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/Screen.h"
#include "engine/math/Vector2.h"

namespace fl {
class Canvas;
class RectTransform;
}  // namespace fl

namespace OrvaneLibrary::Helpers {

class CanvasHelper : public fl::Behaviour {
    FL_OBJECT(CanvasHelper, fl::Behaviour)
public:
    static fl::Event<> onOrientationChange;
    static fl::Event<> onResolutionChange;

    // Whether the screen is in landscape: recorded when the first helper wakes, then kept by the changes.
    static bool isLandscape() { return s_IsLandscape; }
    // The size delta of the first helper's canvas rectangle; zero when no helper is awake.
    static fl::Vector2 GetCanvasSize();
    // The size delta of the first "SafeArea" child among the helpers; else GetCanvasSize().
    static fl::Vector2 GetSafeAreaSize();

    // The class-wide state as at program start (a new run; tests).
    static void ResetClassState();

    void Wake() override;
    void Begin() override;
    void Tick() override;
    void OnDestroyed() override;

    fl::RectTransform* SafeAreaTransform() const { return safeAreaTransform.Get(); }

private:
    void ApplySafeArea();
    static void OrientationChanged();
    static void ResolutionChanged();
    static void SafeAreaChanged();
    // The helper that watches the screen this frame: the first live one whose object runs.
    static CanvasHelper* Watcher();

    static bool s_IsLandscape;
    static std::vector<fl::Ref<CanvasHelper>> helpers;
    static bool screenChangeVarsInitialized;
    static fl::ScreenOrientation lastOrientation;
    static fl::Vector2 lastResolution;
    static fl::Vector2 lastSafeArea;  // size in pixels
    static fl::Vector2 lastSafeAreaPosition;

    fl::Ref<fl::Canvas> canvas;
    fl::Ref<fl::RectTransform> rectTransform;
    fl::Ref<fl::RectTransform> safeAreaTransform;
    bool m_ReportedNoCanvas = false;
};

}  // namespace OrvaneLibrary::Helpers
