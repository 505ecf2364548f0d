/*
 * Swaps the game manager's level list, at wake, for the levels that the LevelSetter asset can
 * load, and leaves the list as it was when a needed object or a playable level is missing.
 */
#include "game/core/LevelListLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/core/LevelSetter.h"

FL_REGISTER(LevelListLoader)

void LevelListLoader::Wake() {
    GameManager* game = m_GameManager.Get();
    if (!game) {
        fl::Log::Error("LevelListLoader '" + GetSceneObject()->Name() + "' has no m_GameManager to fill", this);
        return;
    }
    LevelSetter* setter = m_LevelSetter ? m_LevelSetter.Get() : LevelSetter::Instance();
    if (!setter) {
        fl::Log::Error("LevelListLoader: no LevelSetter asset holds the level list; the scene's list stays", this);
        return;
    }
    std::vector<fl::Ref<Level>> levels = setter->LoadLevels();
    if (levels.empty()) {
        fl::Log::Error("LevelListLoader: no level of the LevelSetter's list can be played; the scene's list stays", this);
        return;
    }
    // Reached only with at least one level, so a broken asset can't empty the list.
    game->Levels = std::move(levels);
}
