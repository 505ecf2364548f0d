#include "game/ui/GameScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/ui/LevelCaption.h"

FL_REGISTER(GameScreen)

void GameScreen::OnEnabled() {
    Super::OnEnabled();
    if (!m_LevelText) {
        fl::Log::Error("GameScreen '" + GetSceneObject()->Name() + "' has no m_LevelText to write the level into", this);
        return;
    }
    m_LevelText->SetText(LevelCaption());
}
