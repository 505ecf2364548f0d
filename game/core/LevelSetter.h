#pragma once
// Configuration asset for levels: the building-block templates, and the play order of the level
// prefabs (written by tools/levelgen from assets/levels/src, read once when the game scene starts).
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/core/SerializedDictionary.h"
#include "game/core/SingletonAsset.h"
#include "game/core/eBlocks.h"

class Level;

class BlockReferences : public SerializedDictionary<eBlocks, fl::Ref<fl::SceneObject>> {
public:
    const char* TableName() const override { return "BlockReferences"; }
};

class LevelSetter : public SingletonAsset<LevelSetter> {
    FL_OBJECT(LevelSetter, SingletonAsset<LevelSetter>)
public:
    template <class V>
    void Fields(V& v) {
        v("BlockReferences", BlockReferences);
        v("Levels", Levels);
    }

    ::BlockReferences BlockReferences;
    // Level prefab paths under the assets folder, in play order.
    std::vector<std::string> Levels;

    // The templates of `Levels` that load and hold what a level needs, in order. Each one left out
    // is reported as an error naming the file and the place in it.
    std::vector<fl::Ref<Level>> LoadLevels() const;

    // What a level template lacks, as "json.path: what" lines (empty when it can be played).
    static std::vector<std::string> Check(const Level& level);
};
