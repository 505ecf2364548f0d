#pragma once
// Places a UI rectangle one way on a tall screen and another way on a wide one: a phone held
// upright stacks the panels above and below the board, a wide screen puts them beside it. It follows
// the safe-area helper's screen events, and looks once before its first frame.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

class RectPlacement {
public:
    fl::Vector2 AnchorMin{0.5f, 0.5f};
    fl::Vector2 AnchorMax{0.5f, 0.5f};
    fl::Vector2 AnchoredPosition{0, 0};
    fl::Vector2 SizeDelta{100, 100};
    fl::Vector2 Pivot{0.5f, 0.5f};
    float Scale = 1;  // a long caption shrinks to fit a side panel

    template <class V>
    void Fields(V& v) {
        v("AnchorMin", AnchorMin);
        v("AnchorMax", AnchorMax);
        v("AnchoredPosition", AnchoredPosition);
        v("SizeDelta", SizeDelta);
        v("Pivot", Pivot);
        v("Scale", Scale);
    }
};

class OrientationLayout : public fl::Behaviour {
    FL_OBJECT(OrientationLayout, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Portrait", Portrait);
        v("Landscape", Landscape);
    }

    void OnEnabled() override;
    void OnDisabled() override;
    void Begin() override;

    // Puts the rectangle where the screen's current shape wants it.
    void Apply();
    static bool ScreenIsWide();

    RectPlacement Portrait;
    RectPlacement Landscape;
};
