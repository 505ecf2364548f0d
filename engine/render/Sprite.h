#pragma once
// A rectangle of a texture shown as a flat picture: the rect in texture pixels, the pivot as a
// fraction of the rect (0.5, 0.5 = centre) and how many texture pixels make one world unit.
#include "engine/assets/Asset.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture2D.h"

namespace fl {

class Sprite : public Asset {
    FL_OBJECT(Sprite, Asset)
public:
    Sprite() = default;

    template <class V>
    void Fields(V& v) {
        v("Texture", m_Texture);
        v("Rect", m_Rect);
        v("Pivot", m_Pivot);
        v("PixelsPerUnit", m_PixelsPerUnit);
        v("Border", m_Border);
    }

    // A sprite over `rect` of `texture` (pixels); a rect of zero size means the whole texture.
    // Owned by the caller.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, fl::Rect rect = {}, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);

    Texture2D* Texture() const { return m_Texture.Get(); }
    void SetTexture(Texture2D* t) { m_Texture = t; }
    // In texture pixels; the whole texture when the stored rect has zero size.
    fl::Rect Rect() const;
    void SetRect(const fl::Rect& r) { m_Rect = r; }
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 p) { m_Pivot = p; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    void SetPixelsPerUnit(float ppu);
    // Nine-slice borders in pixels (left, bottom, right, top), for UI images.
    const Vector4& Border() const { return m_Border; }
    void SetBorder(const Vector4& b) { m_Border = b; }

    // Size in world units (rect / pixels per unit).
    Vector2 WorldSize() const;
    // The rect in texture coordinates (0..1); the full square without a texture.
    fl::Rect UvRect() const;

private:
    Ref<Texture2D> m_Texture;
    fl::Rect m_Rect;
    Vector2 m_Pivot{0.5f, 0.5f};
    float m_PixelsPerUnit = 100.0f;
    Vector4 m_Border;
};

}  // namespace fl
