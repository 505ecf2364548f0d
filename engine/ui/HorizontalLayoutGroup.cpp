/*
 * Lays out children in two passes: the first counts them and adds up their widths, the second uses
 * those totals to align the row and place each child.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"

namespace fl {

FL_REGISTER(HorizontalLayoutGroup)

void HorizontalLayoutGroup::ApplyLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    const Vector2 size = self->Size();
    const float innerW = size.x - m_Padding.left - m_Padding.right;
    const float innerH = size.y - m_Padding.top - m_Padding.bottom;

    const auto& children = GetTransform()->Children();
    int count = 0;
    float fixedWidth = 0;
    for (Transform* c : children) {
        SceneObject* o = c->GetSceneObject();
        // Both passes must skip the same children, or the count and total would not match what is
        // placed.
        RectTransform* rt = o->ActiveSelf() ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        ++count;
        fixedWidth += rt->Size().x;
    }
    // Also keeps the division by count below from dividing by zero.
    if (count == 0) return;

    const float spacingTotal = m_Spacing * static_cast<float>(count - 1);
    // An inner width of 300 with three children and spacing 15 leaves (300 - 30) / 3 = 90 for
    // each.
    const float sharedWidth = (innerW - spacingTotal) / static_cast<float>(count);
    const float total = m_ChildControlWidth ? innerW : fixedWidth + spacingTotal;
    const int a = static_cast<int>(m_ChildAlignment);
    // Column 0, 1 or 2 becomes 0, 0.5 or 1 of the free width; value 5 gives hAlign 1 and row 1.
    const float hAlign = (a % 3) * 0.5f;
    const int row = a / 3;  // 0 upper, 1 middle, 2 lower

    // Children are placed from the parent's bottom-left corner.
    float x = m_Padding.left + (innerW - total) * hAlign;
    for (Transform* c : children) {
        SceneObject* o = c->GetSceneObject();
        RectTransform* rt = o->ActiveSelf() ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        const Vector2 current = rt->Size();
        const float w = m_ChildControlWidth ? sharedWidth : current.x;
        const float h = m_ChildControlHeight ? innerH : current.y;
        float y = m_Padding.bottom;
        if (row == 0) y = size.y - m_Padding.top - h;
        else if (row == 1) y = m_Padding.bottom + (innerH - h) * 0.5f;
        // With both anchors in one corner, the size delta is the child's full size.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetSizeDelta({w, h});
        // The position refers to the pivot: a child 100 wide with pivot 0.5 and left edge at 20
        // goes to 70.
        rt->SetAnchoredPosition({x + rt->Pivot().x * w, y + rt->Pivot().y * h});
        x += w + m_Spacing;
    }
}

}  // namespace fl
