#pragma once
// Draws a sprite as a quad in the transform's x-y plane (facing -z), tinted by Color.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace fl {

class SpriteRenderer : public Renderer {
    FL_OBJECT(SpriteRenderer, Renderer)
public:
    template <class V>
    void Fields(V& v) {
        v("Sprite", m_Sprite);
        v("Color", m_Color);
        v("FlipX", m_FlipX);
        v("FlipY", m_FlipY);
    }

    fl::Sprite* Sprite() const { return m_Sprite.Get(); }
    void SetSprite(fl::Sprite* s) { m_Sprite = s; }
    const fl::Color& Color() const { return m_Color; }
    void SetColor(const fl::Color& c) { m_Color = c; }
    bool FlipX() const { return m_FlipX; }
    void SetFlipX(bool f) { m_FlipX = f; }
    bool FlipY() const { return m_FlipY; }
    void SetFlipY(bool f) { m_FlipY = f; }

    // The quad's corners in world space: bottom left, top left, top right, bottom right (clockwise
    // seen from -z, the side it faces), and their texture coordinates.
    void GetQuad(Vector3 corners[4], Vector2 uv[4]) const;

    fl::Bounds Bounds() const override;
    bool HasContent() const override { return m_Sprite.Get() != nullptr; }
    const char* DefaultShaderName() const override { return "Sprites/Default"; }

private:
    Ref<fl::Sprite> m_Sprite;
    fl::Color m_Color = fl::Color::White();
    bool m_FlipX = false;
    bool m_FlipY = false;
};

}  // namespace fl
