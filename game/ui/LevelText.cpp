/*
 * Writes one caption to two labels of different types, building it only if either is set.
 */
#include "game/ui/LevelText.h"

#include "engine/core/Register.h"
#include "game/ui/LevelCaption.h"

FL_REGISTER(LevelText)

void LevelText::OnEnabled() {
    if (!m_LevelText && !m_LevelText2) return;
    const std::string caption = LevelCaption();
    if (m_LevelText) m_LevelText->SetText(caption);
    if (m_LevelText2) m_LevelText2->SetText(caption);
}
