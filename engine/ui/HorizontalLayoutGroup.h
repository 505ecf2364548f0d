#pragma once
// Places the active children of its rectangle side by side from left to right, with padding and
// spacing, aligned inside the rectangle by ChildAlignment. With ControlChildWidth/Height it also sets
// the children's sizes (width shared out evenly, height the inner height). Runs in the UI system's
// layout step every frame, before drawing and pointer tests.
#include "engine/core/Component.h"
#include "engine/ui/TextLayout.h"

namespace fl {

struct RectOffset {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    template <class V>
    void Fields(V& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

class HorizontalLayoutGroup final : public Behaviour {
    FL_OBJECT(HorizontalLayoutGroup, Behaviour)
public:
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float s) { m_Spacing = s; }
    const RectOffset& Padding() const { return m_Padding; }
    void SetPadding(const RectOffset& p) { m_Padding = p; }
    TextAnchor ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor a) { m_ChildAlignment = a; }
    bool ControlChildWidth() const { return m_ChildControlWidth; }
    void SetControlChildWidth(bool on) { m_ChildControlWidth = on; }
    bool ControlChildHeight() const { return m_ChildControlHeight; }
    void SetControlChildHeight(bool on) { m_ChildControlHeight = on; }

    // Places the children now.
    void ApplyLayout();

    template <class V>
    void Fields(V& v) {
        v("m_Spacing", m_Spacing);
        v("m_Padding", m_Padding);
        v("m_ChildAlignment", m_ChildAlignment);
        v("m_ChildControlWidth", m_ChildControlWidth);
        v("m_ChildControlHeight", m_ChildControlHeight);
    }

private:
    float m_Spacing = 0;
    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    bool m_ChildControlWidth = false;
    bool m_ChildControlHeight = false;
};

}  // namespace fl
