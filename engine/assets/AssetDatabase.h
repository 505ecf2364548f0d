#pragma once
// Assets loaded from files under the assets folder, once per path, and looked up by type or name.
//
// Loaders are chosen by the longest registered file-name suffix (".prefab.json" before ".json"). Data
// assets (classes derived from fl::Asset with FL_OBJECT fields) are JSON files ending in ".json" (".asset.json" for those Resources finds):
//
//     {"type": "GameConfig", "fields": {"GameSettings": {...}}}
//
// References to assets inside any stored field are written {"asset": "path/under/assets"}. Engine::Reset
// unloads every asset, so each test starts clean.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"

namespace fl {

// What a loader gives back: an asset the database keeps, or an object owned elsewhere (prefab
// templates belong to the engine's template scene).
struct LoadResult {
    LoadResult() = default;
    template <class T>
    LoadResult(std::unique_ptr<T> a) : asset(std::move(a)) {}
    static LoadResult Borrowed(Object* o) {
        LoadResult r;
        r.borrowed = o;
        return r;
    }
    std::unique_ptr<Object> asset;
    Object* borrowed = nullptr;
};

struct AssetFile {
    std::string path;      // under the root, as asked for ("levels/Level1.prefab.json")
    std::string fullPath;  // on disk
};

class AssetDatabase {
public:
    // Makes the asset from the file; on failure returns nothing and says what was wrong in `error`
    // (the database puts the file name in front).
    using Loader = std::function<LoadResult(const AssetFile& file, std::string& error)>;

    // The assets folder: FL_SOURCE_DIR "/assets" unless set. Changing it unloads everything.
    static const std::string& Root();
    static void SetRoot(std::string root);

    // `suffix` is the end of the file name: ".png", ".prefab.json". A later registration replaces one.
    static void RegisterLoader(std::string suffix, Loader loader);

    // The asset at `path` (relative to the root), loaded on first use; none with an error when missing
    // or broken. A failed path is not tried again until the assets are unloaded.
    static Object* LoadObject(std::string_view path);
    // As above without logging; `error` says why when the result is none.
    static Object* TryLoad(std::string_view path, std::string& error);
    // A prefab path gives its template root, or that root's component of type T.
    template <class T>
    static T* Load(std::string_view path);

    // Every live loaded asset (also those nothing references), in load order.
    static std::vector<Object*> Loaded();
    template <class T>
    static std::vector<T*> LoadedOfType();

    // The path an object was loaded from (a prefab root's components give the prefab's); empty otherwise.
    static std::string PathOf(const Object* object);
    // Keeps an asset made in code; LoadedOfType finds it. It has no path.
    static Object* Add(std::unique_ptr<Object> asset);
    // Forgets and destroys every asset (prefab templates too).
    static void UnloadAll();

    // Every file under the root whose name ends in `suffix`, as paths under the root, sorted.
    static std::vector<std::string> FindFiles(std::string_view suffix);
    // Reads and parses a JSON file; on failure says where the text is broken.
    static bool ReadJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error);
    // The same for a path under the root; the error starts with the path.
    static bool ReadJson(std::string_view path, nlohmann::json& out, std::string& error);
};

// Lookup of data assets (files named *.asset.json) by name anywhere under the assets folder.
class Resources {
public:
    // The first data asset of type T whose path without ".asset.json" is `name`, or whose file name
    // is; none when there is no such asset.
    template <class T>
    static T* Load(std::string_view name) {
        return static_cast<T*>(Find(name, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }));
    }
    // Every data asset of type T that can be loaded, in path order.
    template <class T>
    static std::vector<T*> LoadAll() {
        std::vector<T*> out;
        for (Object* o : LoadAllData())
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    static Object* Find(std::string_view name, bool (*fits)(Object*));
    static std::vector<Object*> LoadAllData();
};

namespace detail {
// A prefab root stands for its components and the other way round, as in references.
template <class T>
T* AssetAs(Object* o) {
    if (auto* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<T>();
    }
    return nullptr;
}
}  // namespace detail

template <class T>
T* AssetDatabase::Load(std::string_view path) {
    Object* o = LoadObject(path);
    if (!o) return nullptr;
    T* t = detail::AssetAs<T>(o);
    if (!t) {
        std::string wanted = "the type asked for";
        if constexpr (requires { T::StaticTypeName(); }) wanted = T::StaticTypeName();
        Log::Error(std::string(path) + ": holds a " + o->TypeName() + ", not a " + wanted);
    }
    return t;
}

template <class T>
std::vector<T*> AssetDatabase::LoadedOfType() {
    std::vector<T*> out;
    for (Object* o : Loaded())
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
}

}  // namespace fl
