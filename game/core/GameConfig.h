/*
 * Groups the game-wide and the character settings in one singleton asset, whose Fields passes both
 * to a visitor under fixed names.
 */
#pragma once
#include "game/core/CharacterSettings.h"
#include "game/core/GameSettings.h"
#include "game/core/SingletonAsset.h"

class GameConfig : public SingletonAsset<GameConfig> {
    FL_OBJECT(GameConfig, SingletonAsset<GameConfig>)
public:
    template <class V>
    void Fields(V& v) {
        v("GameSettings", GameSettings);
        v("CharacterSettings", CharacterSettings);
    }

    ::GameSettings GameSettings;
    ::CharacterSettings CharacterSettings;
};
