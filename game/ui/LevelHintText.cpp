/*
 * Looks the hint up from the game manager's current level, on enabling and on each level-loaded
 * event in between.
 */
#include "game/ui/LevelHintText.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/core/LevelHint.h"

FL_REGISTER(LevelHintText)

void LevelHintText::OnEnabled() {
    GameManager::OnLevelLoaded.Add(this, &LevelHintText::WriteHint);
    WriteHint();
}

void LevelHintText::OnDisabled() { GameManager::OnLevelLoaded.Remove(this, &LevelHintText::WriteHint); }

void LevelHintText::WriteHint() {
    if (!m_Label) {
        fl::Log::Error("LevelHintText '" + GetSceneObject()->Name() + "' has no m_Label to write the hint into", this);
        return;
    }
    GameManager* game = GameManager::Instance();
    Level* level = game ? game->CurrentLevel.Get() : nullptr;
    // The hint is a component beside the level on the same scene object.
    const LevelHint* hint = level ? level->GetSceneObject()->GetComponent<LevelHint>() : nullptr;
    // Writing an empty string clears the hint left by the previous level.
    m_Label->SetText(hint ? hint->Text : std::string());
}
