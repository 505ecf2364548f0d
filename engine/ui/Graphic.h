#pragma once
// Base of everything the UI draws (images, texts). A graphic needs a RectTransform and adds one when
// it wakes without. RaycastTarget graphics take pointer events (see EventSystem.h).
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"

namespace fl {

class Canvas;
class UiDrawList;

class Graphic : public Behaviour {
    FL_ABSTRACT(Graphic, Behaviour)
public:
    const fl::Color& Color() const { return m_Color; }
    void SetColor(const fl::Color& c) { m_Color = c; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool on) { m_RaycastTarget = on; }
    // A material to draw with instead of the default UI one (none: default).
    fl::Material* Material() const;
    void SetMaterial(fl::Material* m);

    RectTransform* GetRectTransform() const;
    // The nearest canvas up the hierarchy, none outside a canvas.
    Canvas* GetCanvas() const;

    // Whether the graphic takes the pointer at this screen point (pixels): inside its rectangle and
    // accepted by IsRaycastLocationValid.
    bool HitTest(Vector2 screenPoint) const;
    // A finer test inside the rectangle (shaped buttons); everything by default.
    virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) const { return true; }

    // Adds this graphic's drawing. `toScreen` maps the object's local space to pixels, `rect` is its
    // rectangle in local space and `clip` the pixel clip rectangle.
    virtual void Populate(UiDrawList& list, const Matrix4x4& toScreen, const Rect& rect, const Rect& clip) const = 0;

    void Wake() override;

    template <class V>
    void Fields(V& v) {
        v("m_Color", m_Color);
        v("m_RaycastTarget", m_RaycastTarget);
        v("m_Material", m_Material);
    }

private:
    fl::Color m_Color = fl::Color::White();
    bool m_RaycastTarget = true;
    Ref<fl::Material> m_Material;
};

}  // namespace fl
