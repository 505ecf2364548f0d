/*
 * Finds the rectangle and canvas a graphic belongs to and decides whether it takes a pointer.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ComponentSearch.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace fl {

fl::Material* Graphic::Material() const { return m_Material.Get(); }
void Graphic::SetMaterial(fl::Material* m) { m_Material = m; }

RectTransform* Graphic::GetRectTransform() const { return RectTransform::Of(GetSceneObject()); }

Canvas* Graphic::GetCanvas() const {
    // Starts at the graphic's own object and skips disabled canvases.
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetSceneObject()->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

bool Graphic::HitTest(Vector2 screenPoint) const {
    RectTransform* rt = GetRectTransform();
    // The rectangle is tested first, so IsRaycastLocationValid overrides are asked only about
    // points inside it.
    return rt && rt->ContainsScreenPoint(screenPoint) && IsRaycastLocationValid(screenPoint);
}

void Graphic::Wake() {
    if (!RectTransform::Of(GetSceneObject())) GetSceneObject()->AddComponent<RectTransform>();
}

}  // namespace fl
