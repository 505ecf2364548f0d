#pragma once
// Configuration-asset singleton: Instance takes the first loaded asset of type T, else the first one
// the resource lookup can load, and complains when there is none or more than one.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

// Where SingletonAsset looks for assets that are not loaded yet: by default every data asset of that
// type name the asset database can load (files named *.asset.json); tests may swap the finder.
class SingletonAssetLookup {
public:
    using Finder = std::vector<fl::Object*> (*)(std::string_view typeName);
    static void SetResourceFinder(Finder finder);
    static std::vector<fl::Object*> FindResources(std::string_view typeName);
};

template <class T>
class SingletonAsset : public fl::Asset {
    FL_ABSTRACT(SingletonAsset, fl::Asset)
public:
    static T* Instance() {
        if (T* live = s_Instance.Get()) return live;
        std::vector<T*> found = Loaded();
        if (found.empty())
            for (fl::Object* o : SingletonAssetLookup::FindResources(T::StaticTypeName()))
                if (auto* t = dynamic_cast<T*>(o); t && !t->IsDestroyed()) found.push_back(t);
        if (!found.empty()) s_Instance = found.front();
        if (found.size() >= 2)
            fl::Log::Error(std::string("[SingletonAsset] There is more than one object of type ") + T::StaticTypeName() +
                           "; the first one is used.");
        if (found.empty())
            fl::Log::Error(std::string("[SingletonAsset] Something is wrong: no object of type ") +
                           T::StaticTypeName() +
                           " can be found. Place the asset where the resource lookup can load it.");
        return s_Instance.Get();
    }

protected:
    SingletonAsset() { LiveAssets().push_back(this); }
    ~SingletonAsset() override { std::erase(LiveAssets(), this); }

private:
    // Every asset of the type that exists in memory, in the order it was made: those are the loaded ones.
    static std::vector<SingletonAsset*>& LiveAssets() {
        static std::vector<SingletonAsset*> list;
        return list;
    }
    static std::vector<T*> Loaded() {
        std::vector<T*> out;
        for (SingletonAsset* a : LiveAssets())
            if (auto* t = dynamic_cast<T*>(a); t && !t->IsDestroyed()) out.push_back(t);
        return out;
    }

    static inline fl::Ref<T> s_Instance;
};
