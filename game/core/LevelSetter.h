#pragma once
// Configuration asset mapping each kind of level building block to its template object.
#include "engine/core/SceneObject.h"
#include "game/core/SerializedDictionary.h"
#include "game/core/SingletonAsset.h"
#include "game/core/eBlocks.h"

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
    }

    ::BlockReferences BlockReferences;
};
