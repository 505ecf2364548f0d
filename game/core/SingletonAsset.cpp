#include "game/core/SingletonAsset.h"

#include <cstring>

#include "engine/assets/AssetDatabase.h"

namespace {
// By default the resource lookup is the asset database's: every data asset of that type name.
std::vector<fl::Object*> FindDataAssets(std::string_view typeName) {
    std::vector<fl::Object*> out;
    for (fl::Object* o : fl::Resources::LoadAllData())
        if (typeName == o->TypeName()) out.push_back(o);
    return out;
}
SingletonAssetLookup::Finder g_Finder = &FindDataAssets;
}  // namespace

void SingletonAssetLookup::SetResourceFinder(Finder finder) { g_Finder = finder ? finder : &FindDataAssets; }

std::vector<fl::Object*> SingletonAssetLookup::FindResources(std::string_view typeName) { return g_Finder(typeName); }
