/*
 * Builds the sprite's world-space quad from its size, pivot and transform, and derives the bounds
 * from the same corners, so culling matches what is drawn.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(SpriteRenderer)

void SpriteRenderer::GetQuad(Vector3 corners[4], Vector2 uv[4]) const {
    const fl::Sprite* s = m_Sprite.Get();
    const Vector2 size = s ? s->WorldSize() : Vector2{0, 0};
    const Vector2 pivot = s ? s->Pivot() : Vector2{0.5f, 0.5f};
    // The pivot lands on the local origin: size 2x1 with pivot (0.5, 0) spans x -1 to 1 and y 0 to
    // 1.
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
    const Vector3 local[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const Transform* t = GetTransform();
    for (int i = 0; i < 4; ++i) corners[i] = t ? t->TransformPoint(local[i]) : local[i];
    const fl::Rect r = s ? s->UvRect() : fl::Rect(0, 0, 1, 1);
    float u0 = r.XMin(), u1 = r.XMax(), v0 = r.YMin(), v1 = r.YMax();
    // Flipping swaps texture coordinates only, so corners, winding and bounds stay the same.
    if (m_FlipX) std::swap(u0, u1);
    if (m_FlipY) std::swap(v0, v1);
    uv[0] = {u0, v0};
    uv[1] = {u0, v1};
    uv[2] = {u1, v1};
    uv[3] = {u1, v0};
}

fl::Bounds SpriteRenderer::Bounds() const {
    Vector3 c[4];
    Vector2 uv[4];
    GetQuad(c, uv);
    // Starts at a real corner, so the box does not stretch to the world origin.
    fl::Bounds b = fl::Bounds::FromMinMax(c[0], c[0]);
    for (int i = 1; i < 4; ++i) b.Encapsulate(c[i]);
    return b;
}

}  // namespace fl
