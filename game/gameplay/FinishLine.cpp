/*
 * Passes the colour on to the sprite renderer, or does nothing without one.
 */
#include "game/gameplay/FinishLine.h"

#include "engine/core/Register.h"
#include "engine/render/SpriteRenderer.h"

FL_REGISTER(FinishLine)

void FinishLine::SetSpriteColor(const fl::Color& i_Color) {
    if (m_Renderer) m_Renderer->SetColor(i_Color);
}
