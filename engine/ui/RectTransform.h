#pragma once
// A UI rectangle. It sits next to the object's Transform and drives the Transform's local x and y:
// the pivot point of the rectangle lies at the anchor reference point plus AnchoredPosition.
//
// Anchors are fractions (0..1) of the parent rectangle; the rectangle's size is the size the anchors
// span plus SizeDelta. The parent rectangle is the parent object's RectTransform; at the root of a
// canvas it is the canvas (screen size divided by the scale factor). Under a screen-space canvas world
// space is screen pixels, origin bottom-left, so Transform::Position() of a UI object is its pivot in
// pixels and code may move UI objects through their Transform: the rectangle follows and keeps the new
// place as its anchored position.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace fl {

class Canvas;

class RectTransform final : public Component {
    FL_OBJECT(RectTransform, Component)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 v);
    // Position of the pivot relative to the anchor reference point, in canvas units.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    // Size minus the size the anchors span.
    Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Corners relative to the anchor corners.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Current size in canvas units.
    Vector2 Size() const;
    // The rectangle in the object's own space: its minimum corner is -Pivot * Size.
    Rect GetRect() const;
    // Bottom-left, top-left, top-right, bottom-right in world space (pixels under a screen-space canvas).
    void GetWorldCorners(Vector3 corners[4]);
    // Whether a screen point (pixels) lies inside the rectangle, rotation and scale considered.
    bool ContainsScreenPoint(Vector2 screenPoint);

    RectTransform* ParentRect() const;
    // The RectTransform of an object, or none (a quick lookup by exact type).
    static RectTransform* Of(const SceneObject* o);
    // Moves the Transform to where anchors and anchored position say (parents first). The UI system
    // does this every frame; the setters above do it at once.
    void ApplyLayout();

    // A canvas at the root of a UI tree drives its own rectangle (screen size); set by the canvas.
    void SetDrivenByCanvas(Canvas* canvas);

    void Wake() override;

    template <class V>
    void Fields(V& v) {
        v("m_AnchorMin", m_AnchorMin);
        v("m_AnchorMax", m_AnchorMax);
        v("m_AnchoredPosition", m_AnchoredPosition);
        v("m_SizeDelta", m_SizeDelta);
        v("m_Pivot", m_Pivot);
    }

private:
    friend class UiSystem;
    friend class Canvas;
    // Picks up moves made through the Transform since the last layout.
    void Sync() const;
    Vector2 AnchorReference() const;
    Vector2 AnchorReferenceIn(Vector2 parentSize, Vector2 parentPivot) const;
    void Apply();
    // The UI system's walk: parents are laid out already and their size is known. Returns this size.
    Vector2 LayoutIn(bool hasParentRect, Vector2 parentSize, Vector2 parentPivot);
    void PlaceAt(Vector2 reference);

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    mutable Vector2 m_AnchoredPosition;
    Vector2 m_SizeDelta{100, 100};
    Vector2 m_Pivot{0.5f, 0.5f};

    // What the last layout wrote into the Transform, to tell moves made by others.
    mutable Vector2 m_AppliedLocal;
    mutable Vector2 m_AppliedReference;
    mutable int m_AppliedParent = 0;  // instance id of the parent it was laid out in (0: none)
    mutable bool m_Applied = false;
    Ref<Canvas> m_DrivingCanvas;
};

}  // namespace fl
