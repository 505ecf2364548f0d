/*
 * Plays a panel's entrance from values recorded once. Wake stores the end scale or shade colour of
 * each direct child, and every OnEnabled starts tweens towards those stored ends. Children added
 * after Wake are not in the list and get no tween.
 */
#include "game/ui/PanelIntro.h"

#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneTools.h"
#include "game/ui/OrientationLayout.h"

FL_REGISTER(PanelIntro)

using OrvaneLibrary::Core::OrvaneTools;
using OrvaneLibrary::Core::EasingTools::Easing;

namespace {
// A picture stretched over the whole panel that takes no touches: a shade behind the elements.
bool IsShade(fl::Transform* t) {
    auto* image = t->GetComponent<fl::Image>();
    auto* rect = t->GetComponent<fl::RectTransform>();
    return image && rect && !image->RaycastTarget() && rect->AnchorMin() == fl::Vector2(0, 0) &&
           rect->AnchorMax() == fl::Vector2(1, 1);
}
}  // namespace

void PanelIntro::Wake() {
    fl::Transform* root = GetTransform();
    m_Elements.clear();
    for (int i = 0; i < root->ChildCount(); ++i) {
        fl::Transform* child = root->GetChild(i);
        // White only fills the colour slot; the next line replaces it for a shade, and other
        // elements never read it.
        Element e{child, child->LocalScale(), fl::Color::White(), IsShade(child)};
        if (e.isShade) e.shade = child->GetComponent<fl::Image>()->Color();
        m_Elements.push_back(e);
    }
}

void PanelIntro::OnEnabled() {
    // Zero, negative, infinite or NaN settings fall back to the defaults.
    const float duration = std::isfinite(Duration) && Duration > 0 ? Duration : 0.35f;
    const float from = std::isfinite(StartScale) && StartScale > 0 ? StartScale : 0.6f;
    int step = 0;
    for (const Element& e : m_Elements) {
        fl::Transform* child = e.transform.Get();
        if (!child || !child->GetSceneObject()->ActiveSelf()) continue;
        if (e.isShade) {
            const fl::Color clear(e.shade.r, e.shade.g, e.shade.b, 0);
            OrvaneTools::ColorImageUI(child, clear, e.shade, duration);
            continue;
        }
        // An element placed per screen shape ends where its layout puts it for this screen.
        fl::Vector3 size = e.scale;
        // The scale stored in Wake may belong to the other screen shape, so the layout is applied
        // first and its result read back.
        if (auto* layout = child->GetComponent<OrientationLayout>()) {
            layout->Apply();
            size = child->LocalScale();
        }
        // Only popping elements advance the step: with a shade, A, an inactive child and C, A
        // starts at 0 s and C at 0.06 s.
        OrvaneTools::Scale(child, size * from, size, duration, Stagger * static_cast<float>(step++), &Easing::EaseOutBack);
    }
}
