#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string path;
    std::unique_ptr<Object> owned;
    Ref<Object> object;
    const Object* key = nullptr;  // its place in the lookup by object
    std::string error;            // set when loading failed
};

// Unloads everything when the engine world is emptied; frees destroyed assets at frame ends.
class AssetResetHook : public EngineSystem {
public:
    void OnReset() override { AssetDatabase::UnloadAll(); }
    void EndFrame() override;
};

struct State {
    std::string root = FL_SOURCE_DIR "/assets";
    std::vector<std::pair<std::string, AssetDatabase::Loader>> loaders;
    std::vector<std::unique_ptr<Entry>> entries;  // load order
    std::unordered_map<std::string, Entry*> byPath;
    std::unordered_map<const Object*, Entry*> byObject;
    std::unordered_set<std::string> loading;  // paths being loaded: a reference back to one is a cycle
    AssetResetHook hook;
    bool hooked = false;
    std::vector<std::unique_ptr<Object>> dead;  // destroyed assets replaced by a reload, freed at frame end
    size_t pruneAt = 64;  // entry count that triggers the next sweep, so sweeps cost O(1) per added asset

    State();
    // Joins the engine on first real use, not at start-up: loaders register from static initialisers.
    void Hook() {
        if (!hooked) Engine::Get().AddSystem(&hook);
        hooked = true;
    }
};

State& S() {
    static State s;
    return s;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The loader of the longest matching suffix.
const std::pair<std::string, AssetDatabase::Loader>* LoaderFor(std::string_view path) {
    const std::pair<std::string, AssetDatabase::Loader>* best = nullptr;
    for (auto& l : S().loaders)
        if (EndsWith(path, l.first) && (!best || l.first.size() > best->first.size())) best = &l;
    return best;
}

// "a//b/./c.json" -> "a/b/c.json"; empty when the path is absolute or leaves the root.
std::string Normalise(std::string_view path) {
    fs::path p = fs::path(std::string(path)).lexically_normal();
    if (p.empty() || p.is_absolute()) return {};
    std::string s = p.generic_string();
    if (s == ".." || s.starts_with("../")) return {};
    return s;
}


LoadResult LoadDataAsset(const AssetFile& file, std::string& error) {
    nlohmann::json j;
    if (!AssetDatabase::ReadJsonFile(file.fullPath, j, error)) return {};
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        error = "expected an object with a \"type\" string naming a registered asset type";
        return {};
    }
    const std::string type = j["type"].get<std::string>();
    const TypeRegistry::Entry* e = TypeRegistry::Get().Find(type);
    if (!e || !e->isAsset || !e->factory) {
        error = "type: '" + type + "' is not a registered asset type";
        return {};
    }
    std::unique_ptr<Object> made = e->factory();
    if (auto it = j.find("fields"); it != j.end()) {
        std::vector<std::string> errors;
        // Fields that do not fit keep their defaults; the asset is still usable.
        ReadFieldsJson(*made, *it, file.path + ": fields", errors);
        for (auto& m : errors) Log::Error(m);
    } else {
        made->OnAfterLoad();
    }
    return LoadResult(std::move(made));
}

void Forget(State& s, Entry& e) {
    if (auto it = s.byObject.find(e.key); it != s.byObject.end() && it->second == &e) s.byObject.erase(it);
    e.key = nullptr;
}

// Assets made in code and destroyed since (materials of destroyed renderers) are freed here, at a frame
// boundary where nothing holds them any more. Destroyed loaded assets are forgotten and load again on demand.
void AssetResetHook::EndFrame() {
    State& s = S();
    if (!s.dead.empty()) s.dead.clear();
    if (s.entries.size() < s.pruneAt) return;
    std::vector<std::unique_ptr<Entry>> gone;
    std::erase_if(s.entries, [&](std::unique_ptr<Entry>& e) {
        if (!e->error.empty() || e->object.Get()) return false;
        gone.push_back(std::move(e));
        return true;
    });
    for (auto& e : gone) {
        if (auto it = s.byPath.find(e->path); it != s.byPath.end() && it->second == e.get()) s.byPath.erase(it);
        Forget(s, *e);
    }
    s.pruneAt = std::max<size_t>(64, s.entries.size() * 2);
}

Object* ResolveAssetRef(const std::string& path, std::string& error) { return AssetDatabase::TryLoad(path, error); }
std::string AssetPathOfObject(const Object* o) { return AssetDatabase::PathOf(o); }

State::State() {
    loaders.emplace_back(".json", LoadDataAsset);
    loaders.emplace_back(".asset.json", LoadDataAsset);
}

// References in stored fields resolve through the database from the start, before any asset is loaded.
const bool g_HooksInstalled = [] {
    SetAssetResolver(ResolveAssetRef);
    SetAssetPathOf(AssetPathOfObject);
    return true;
}();

}  // namespace

const std::string& AssetDatabase::Root() { return S().root; }

void AssetDatabase::SetRoot(std::string root) {
    UnloadAll();
    S().root = std::move(root);
}

void AssetDatabase::RegisterLoader(std::string suffix, Loader loader) {
    auto& ls = S().loaders;
    auto it = std::find_if(ls.begin(), ls.end(), [&](auto& l) { return l.first == suffix; });
    if (it != ls.end()) it->second = std::move(loader);
    else ls.emplace_back(std::move(suffix), std::move(loader));
}

Object* AssetDatabase::TryLoad(std::string_view rawPath, std::string& error) {
    State& s = S();
    s.Hook();
    const std::string path = Normalise(rawPath);
    if (path.empty()) {
        error = "asset path '" + std::string(rawPath) + "' must be relative to the assets folder and stay inside it";
        return nullptr;
    }
    if (auto it = s.byPath.find(path); it != s.byPath.end()) {
        Entry& e = *it->second;
        if (!e.error.empty()) {
            error = e.error;
            return nullptr;
        }
        if (Object* o = e.object.Get()) return o;
        // Destroyed since (a prefab template after a reset of the world): load it again below.
        Forget(s, e);
        if (e.owned) s.dead.push_back(std::move(e.owned));
    }
    if (s.loading.contains(path)) {
        error = path + ": refers back to itself while loading";
        return nullptr;
    }
    Entry* entry;
    if (auto it = s.byPath.find(path); it != s.byPath.end()) {
        entry = it->second;
    } else {
        s.entries.push_back(std::make_unique<Entry>());
        entry = s.entries.back().get();
        entry->path = path;
        s.byPath[path] = entry;
    }
    AssetFile file{path, s.root + "/" + path};
    std::string why;
    LoadResult result;
    if (const auto* loader = LoaderFor(path); !loader) {
        why = "no loader for this kind of file";
    } else if (std::error_code ec; !fs::is_regular_file(file.fullPath, ec)) {
        why = "no such file under " + s.root;
    } else {
        s.loading.insert(path);
        try {
            result = loader->second(file, why);
        } catch (const std::exception& e) {
            // A loader of another module that throws must not take the game down.
            result = {};
            why = std::string("the loader failed: ") + e.what();
        }
        s.loading.erase(path);
    }
    Object* o = result.asset ? result.asset.get() : result.borrowed;
    if (!o) {
        entry->error = path + ": " + (why.empty() ? "could not be loaded" : why);
        error = entry->error;
        return nullptr;
    }
    if (o->Name().empty()) {
        const std::string file = path.substr(path.rfind('/') + 1);
        o->SetName(file.substr(0, file.find('.')));
    }
    if (auto* a = dynamic_cast<Asset*>(o)) a->m_AssetPath = path;
    entry->owned = std::move(result.asset);
    entry->object = o;
    entry->key = o;
    s.byObject[o] = entry;
    return o;
}

Object* AssetDatabase::LoadObject(std::string_view path) {
    std::string error;
    Object* o = TryLoad(path, error);
    if (!o) Log::Error(error);
    return o;
}

std::vector<Object*> AssetDatabase::Loaded() {
    std::vector<Object*> out;
    for (auto& e : S().entries)
        if (Object* o = e->object.Get()) out.push_back(o);
    return out;
}

std::string AssetDatabase::PathOf(const Object* object) {
    if (!object) return {};
    auto& m = S().byObject;
    auto it = m.find(object);
    if (it == m.end())
        if (auto* c = dynamic_cast<const Component*>(object)) it = m.find(c->GetSceneObject());
    // The entry must still hold that very object: a freed asset's address may have been reused.
    return it != m.end() && it->second->object.Get() == it->first ? it->second->path : std::string();
}

Object* AssetDatabase::Add(std::unique_ptr<Object> asset) {
    if (!asset) return nullptr;
    State& s = S();
    s.Hook();
    s.entries.push_back(std::make_unique<Entry>());
    Entry& e = *s.entries.back();
    e.owned = std::move(asset);
    e.object = e.owned.get();
    return e.owned.get();
}

void AssetDatabase::UnloadAll() {
    State& s = S();
    s.byPath.clear();
    s.byObject.clear();
    s.dead.clear();
    // Moved out first: destroying an asset may call back into the database.
    auto entries = std::move(s.entries);
    s.entries.clear();
    // Objects owned elsewhere (prefab templates) go too, so nothing loaded from the old files lingers.
    for (auto& e : entries)
        if (Object* o = e->object.Get(); o && !e->owned) DestroyImmediate(o);
    entries.clear();
}

std::vector<std::string> AssetDatabase::FindFiles(std::string_view suffix) {
    std::vector<std::string> out;
    const fs::path root(S().root);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (!ec && EndsWith(rel, suffix)) out.push_back(std::move(rel));
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool AssetDatabase::ReadJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        std::error_code ec;
        error = fs::exists(fullPath, ec) ? "cannot be read" : "no such file";
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text starts with its own tag; keep what says where.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = "not valid JSON: " + what;
        return false;
    }
    return true;
}

bool AssetDatabase::ReadJson(std::string_view rawPath, nlohmann::json& out, std::string& error) {
    const std::string path = Normalise(rawPath);
    if (path.empty()) {
        error = "asset path '" + std::string(rawPath) + "' must be relative to the assets folder and stay inside it";
        return false;
    }
    if (!ReadJsonFile(S().root + "/" + path, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

Object* Resources::Find(std::string_view name, bool (*fits)(Object*)) {
    constexpr std::string_view suffix = ".asset.json";
    for (const std::string& path : AssetDatabase::FindFiles(suffix)) {
        std::string bare = path.substr(0, path.size() - suffix.size());
        std::string stem = bare.substr(bare.rfind('/') + 1);
        if (bare != name && stem != name) continue;
        if (Object* o = AssetDatabase::LoadObject(path); o && fits(o)) return o;
    }
    return nullptr;
}

std::vector<Object*> Resources::LoadAllData() {
    std::vector<Object*> out;
    for (const std::string& path : AssetDatabase::FindFiles(".asset.json"))
        if (Object* o = AssetDatabase::LoadObject(path)) out.push_back(o);
    return out;
}

}  // namespace fl
