#pragma once
// The root of a UI tree. Screen-space overlay: drawn over the 3D scene, world space of its tree is
// screen pixels, and its own rectangle covers the screen divided by the scale factor. Canvases draw
// in ascending sort order (higher on top); a canvas nested under another one is part of that one.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace fl {


enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Behaviour {
    FL_OBJECT(Canvas, Behaviour)
public:
    // Only the overlay mode is drawn; the others are treated as overlay.
    RenderMode Mode() const { return m_RenderMode; }
    void SetMode(RenderMode mode) { m_RenderMode = mode; }
    // Canvas units per pixel divisor: 2 makes every UI unit two pixels. Always above 0.
    float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float scale);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // The screen in pixels: (0, 0, width, height).
    Rect PixelRect() const;
    // The canvas rectangle in canvas units: screen size / scale factor.
    Vector2 Size() const;
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    RectTransform* GetRectTransform() const;

    // Places the canvas object over the screen (centre of the screen, scaled by the scale factor).
    void FitToScreen();

    void Wake() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    template <class V>
    void Fields(V& v) {
        v("m_RenderMode", m_RenderMode);
        v("m_ScaleFactor", m_ScaleFactor);
        v("m_SortingOrder", m_SortingOrder);
    }

private:
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    float m_ScaleFactor = 1;
    int m_SortingOrder = 0;
};

// Sets the canvas scale from the screen size every frame.
enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler final : public Behaviour {
    FL_OBJECT(CanvasScaler, Behaviour)
public:
    ScaleMode Mode() const { return m_UiScaleMode; }
    void SetMode(ScaleMode mode) { m_UiScaleMode = mode; }
    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 r) { m_ReferenceResolution = r; }
    // 0 follows the width, 1 the height, in between a blend (on a log scale).
    float MatchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m);
    float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float s) { m_ScaleFactor = s; }

    // The scale the canvas should have on a screen of this size.
    float ComputeScale(Vector2 screenSize) const;

    template <class V>
    void Fields(V& v) {
        v("m_UiScaleMode", m_UiScaleMode);
        v("m_ReferenceResolution", m_ReferenceResolution);
        v("m_MatchWidthOrHeight", m_MatchWidthOrHeight);
        v("m_ScaleFactor", m_ScaleFactor);
    }

private:
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 m_ReferenceResolution{1080, 1920};
    float m_MatchWidthOrHeight = 0;
    float m_ScaleFactor = 1;
};

}  // namespace fl
