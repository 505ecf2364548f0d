#pragma once
// A UI image: a sprite (or plain colour without one) stretched over the rectangle, optionally filled
// only partly (horizontal, vertical or radial) by FillAmount. Sliced images keep the sprite's borders
// at their size and stretch the middle; tiled ones are drawn stretched.
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"

namespace fl {

class Sprite;

class Image final : public Graphic {
    FL_OBJECT(Image, Graphic)
public:
    fl::Sprite* Sprite() const;
    void SetSprite(fl::Sprite* sprite);
    ImageType Type() const { return m_Type; }
    void SetType(ImageType t) { m_Type = t; }
    fl::FillMethod FillMethod() const { return m_FillMethod; }
    void SetFillMethod(fl::FillMethod m) { m_FillMethod = m; }
    // 0..1; values outside are clamped, NaN counts as 0.
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    // One of the Origin* enumerations of the fill method, as an int.
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool cw) { m_FillClockwise = cw; }
    // Sizes the rectangle to the sprite (100 sprite pixels per unit: one pixel per canvas unit).
    void SetNativeSize();

    void Populate(UiDrawList& list, const Matrix4x4& toScreen, const Rect& rect, const Rect& clip) const override;

    void OnAfterLoad() override;

    template <class V>
    void Fields(V& v) {
        v("m_Sprite", m_Sprite);
        v("m_Type", m_Type);
        v("m_FillMethod", m_FillMethod);
        v("m_FillAmount", m_FillAmount);
        v("m_FillOrigin", m_FillOrigin);
        v("m_FillClockwise", m_FillClockwise);
    }

private:
    Ref<fl::Sprite> m_Sprite;
    ImageType m_Type = ImageType::Simple;
    fl::FillMethod m_FillMethod = fl::FillMethod::Radial360;
    float m_FillAmount = 1;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
};

// The fill geometry of a unit square: triangles (three points each) in 0..1 coordinates, at most
// 18 points. Shared by images and tests.
struct FillPolygon {
    Vector2 points[18];
    int count = 0;
};
void BuildFillTriangles(fl::FillMethod method, int origin, bool clockwise, float amount, FillPolygon& out);

}  // namespace fl
