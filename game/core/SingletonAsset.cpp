#include "game/core/SingletonAsset.h"

namespace {
SingletonAssetLookup::Finder g_Finder = nullptr;
}

void SingletonAssetLookup::SetResourceFinder(Finder finder) { g_Finder = finder; }

std::vector<fl::Object*> SingletonAssetLookup::FindResources(std::string_view typeName) {
    return g_Finder ? g_Finder(typeName) : std::vector<fl::Object*>{};
}
