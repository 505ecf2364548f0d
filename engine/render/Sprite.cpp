/*
 * Describes a cut-out of a texture and derives its size in world units and its texture
 * coordinates, both through Rect().
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(Sprite)

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, fl::Rect rect, Vector2 pivot, float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    s->m_Texture = texture;
    s->m_Rect = rect;
    s->m_Pivot = pivot;
    // Goes through the setter, so an invalid value is logged and the default of 100 stays.
    s->SetPixelsPerUnit(pixelsPerUnit);
    if (texture) s->SetName(texture->Name());
    return s;
}

fl::Rect Sprite::Rect() const {
    // One side at or below zero is enough to select the whole texture.
    if (m_Rect.width > 0 && m_Rect.height > 0) return m_Rect;
    const Texture2D* t = m_Texture.Get();
    return t ? fl::Rect(0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())) : fl::Rect();
}

void Sprite::SetPixelsPerUnit(float ppu) {
    if (!std::isfinite(ppu) || ppu <= 0) {
        Log::Error("Sprite.PixelsPerUnit: " + std::to_string(ppu) + " must be above 0", this);
        return;
    }
    m_PixelsPerUnit = ppu;
}

Vector2 Sprite::WorldSize() const {
    const fl::Rect r = Rect();
    return {r.width / m_PixelsPerUnit, r.height / m_PixelsPerUnit};
}

fl::Rect Sprite::UvRect() const {
    const Texture2D* t = m_Texture.Get();
    // Also keeps the divisions below away from a zero-sized texture.
    if (!t || t->Width() == 0 || t->Height() == 0) return fl::Rect(0, 0, 1, 1);
    const fl::Rect r = Rect();
    const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    // A rect at (32, 0) of 64x32 pixels in a 128x64 texture gives (0.25, 0, 0.5, 0.5).
    return fl::Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

}  // namespace fl
