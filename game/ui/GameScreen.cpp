/*
 * Writes the caption on enabling and from the level-loaded event, to which it is subscribed only
 * while enabled.
 */
#include "game/ui/GameScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/ui/LevelCaption.h"

FL_REGISTER(GameScreen)

void GameScreen::OnEnabled() {
    Super::OnEnabled();
    GameManager::OnLevelLoaded.Add(this, &GameScreen::WriteCaption);
    // A level loaded before the subscription was not heard here, so the caption is written now as
    // well.
    WriteCaption();
}

void GameScreen::OnDisabled() {
    GameManager::OnLevelLoaded.Remove(this, &GameScreen::WriteCaption);
    Super::OnDisabled();
}

void GameScreen::WriteCaption() {
    if (!m_LevelText) {
        fl::Log::Error("GameScreen '" + GetSceneObject()->Name() + "' has no m_LevelText to write the level into", this);
        return;
    }
    m_LevelText->SetText(LevelCaption());
}
