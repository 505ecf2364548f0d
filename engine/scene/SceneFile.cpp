/*
 * Turns scene and prefab JSON into object trees and back. Builder makes objects and components
 * first and queues their field lists, then reads those once the document's ids are known; the
 * result waits in the template scene until a caller moves or copies it. Writer numbers the trees,
 * walks them once to learn which references occur, then walks them again for the real output.
 * Nested prefabs are requested from AssetDatabase, whose prefab loader is LoadPrefabAsset here, so
 * a nested prefab has a Builder and id space of its own.
 */
#include "engine/scene/SceneFile.h"

#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace fl {
namespace {

using nlohmann::json;

// These keys go to ApplyProperty, both in a file entry and in an override body. In an override
// body they are tested before component type names.
bool IsObjectProperty(const std::string& key) {
    return key == "name" || key == "tag" || key == "layer" || key == "active";
}

// First component whose type is `type` or derives from it.
Component* FindComponent(SceneObject& o, const std::string& type) {
    // Exact names are tried over the whole list first, so an exact match late in the list beats a
    // derived component that stands earlier.
    for (auto& c : o.Components())
        if (!c->IsDestroyed() && type == c->TypeName()) return c.get();
    // The fallback needs a registry entry with an isA test; a type without one can match by exact
    // name only.
    const TypeRegistry::Entry* e = TypeRegistry::Get().Find(type);
    if (e && e->isA)
        for (auto& c : o.Components())
            if (!c->IsDestroyed() && e->isA(c.get())) return c.get();
    return nullptr;
}

// One document being built. Objects and components are made first, then every field list is read, so a
// reference may point at anything in the file, before or after it.
class Builder {
public:
    // The read callback captures this, so a Builder must stay where it was constructed; a copy's
    // codec would still look up ids in the first one.
    explicit Builder(std::string file) : m_File(std::move(file)) {
        m_Codec.write = RefCodec::Default().write;
        m_Codec.read = [this](const json& j, std::string& error) { return ReadRef(j, error); };
    }

    // The queued reads point into doc, so it must stay alive and unchanged until this returns.
    std::vector<SceneObject*> Build(const json& doc) {
        std::vector<SceneObject*> roots;
        if (!doc.is_object()) {
            Error("", std::string("expected an object with \"objects\" (a scene) or \"root\" (a prefab), got ") +
                          doc.type_name());
            return roots;
        }
        m_Holder = Engine::Get().CreateObject("(loading)", Engine::Get().TemplateScene());
        // "root" wins when a document holds both keys; "objects" is then not looked at.
        if (auto it = doc.find("root"); it != doc.end()) {
            if (SceneObject* o = BuildEntry(*it, "root", nullptr)) roots.push_back(o);
        } else if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
            for (size_t i = 0; i < objects->size(); ++i)
                if (SceneObject* o = BuildEntry((*objects)[i], "objects[" + std::to_string(i) + "]", nullptr))
                    roots.push_back(o);
        } else {
            Error("", "expected an \"objects\" array (a scene) or a \"root\" object (a prefab)");
        }
        // Reads run in the order queued: an entry's own components, then its overrides, then its
        // children. When two of them set the same field, the later one stands.
        for (auto& r : m_Reads) ReadFields(r);
        // Every component of the result, also those copied from nested prefabs, hears once that it is loaded.
        for (SceneObject* r : roots) CallAfterLoad(*r);
        // The finished entries have left the holder by now, since BuildEntry gives each its real
        // parent, so they do not go down with it.
        DestroyImmediate(m_Holder);
        return roots;
    }

private:
    // fields points into the document or at EmptyFields(), never at a temporary, because it is
    // used long after the entry was walked.
    struct Read {
        Object* target;
        const json* fields;
        std::string where;
    };

    void Error(const std::string& where, const std::string& what) {
        Log::Error(m_File + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // Handles {"ref": id} itself and passes every other form to the default codec. A failed lookup
    // gives nullptr and fills error.
    Object* ReadRef(const json& j, std::string& error) {
        if (!j.is_object() || !j.contains("ref")) return RefCodec::Default().read(j, error);
        const json& id = j["ref"];
        if (!id.is_number_integer()) {
            error = "expected {\"ref\": <integer id>}, got " + j.dump();
            return nullptr;
        }
        auto it = m_Ids.find(id.get<int>());
        if (it == m_Ids.end()) {
            error = "no object or component with id " + id.dump() + " in this file";
            return nullptr;
        }
        return it->second;
    }

    // The first holder of an id keeps it. If two entries both say 4, {"ref": 4} means the first;
    // the second is still built but cannot be reached by that id.
    void Remember(const json& entry, Object* o, const std::string& where) {
        auto it = entry.find("id");
        if (it == entry.end()) return;
        if (!it->is_number_integer()) return Error(where + ".id", std::string("expected an integer, got ") + it->type_name());
        if (!m_Ids.emplace(it->get<int>(), o).second)
            Error(where + ".id", "id " + it->dump() + " is used twice; this one is ignored");
    }

    // An object of the file, or a copy of a prefab with its overrides; none when it cannot be made.
    SceneObject* BuildEntry(const json& j, const std::string& where, Transform* parent) {
        // The order inside matters: the id is remembered before the children are built, components
        // exist before overrides look for them, and overrides are resolved before this entry's own
        // children are added.
        if (!j.is_object()) {
            Error(where, std::string("expected an object, got ") + j.type_name());
            return nullptr;
        }
        SceneObject* o = nullptr;
        if (auto p = j.find("prefab"); p != j.end()) {
            if (!p->is_string()) {
                Error(where + ".prefab", std::string("expected a path string, got ") + p->type_name());
                return nullptr;
            }
            std::string error;
            // An asset that loads but is no SceneObject leaves error empty, which is why the
            // message below has two forms. Ids inside the prefab's file stay unknown to this
            // Builder; its copy can be referenced here through the id of this entry or of
            // components this entry lists.
            auto* tmpl = dynamic_cast<SceneObject*>(AssetDatabase::TryLoad(p->get<std::string>(), error));
            if (!tmpl) {
                Error(where + ".prefab", error.empty() ? p->get<std::string>() + " is not a prefab" : error);
                return nullptr;
            }
            // Copied under the holder so the copy lands in the template scene and does not wake.
            o = Engine::Get().InstantiateForLoading(tmpl, m_Holder->GetTransform());
            if (!o) return nullptr;
        } else {
            o = Engine::Get().CreateObject("New Object", Engine::Get().TemplateScene());
            o->GetTransform()->SetParent(m_Holder->GetTransform(), false);
        }
        // A null parent makes the entry a root. Leaving the holder here is what lets Build destroy
        // it at the end.
        o->GetTransform()->SetParent(parent, false);
        Remember(j, o, where);
        for (auto& [key, value] : j.items()) {
            // These keys are handled by the code around this loop. Anything else is a property or
            // gets a warning, and the entry is built all the same.
            if (key == "prefab" || key == "id" || key == "overrides" || key == "components" || key == "children") continue;
            if (IsObjectProperty(key)) ApplyProperty(*o, key, value, where + "." + key);
            else Log::Warning(m_File + ": " + where + ": unknown key \"" + key + "\" ignored");
        }
        if (auto cs = j.find("components"); cs != j.end()) BuildComponents(*o, *cs, where + ".components");
        // Overrides can name components this entry has just added, and their reads are queued
        // after those components' own. Children listed in this entry do not exist yet, so override
        // paths reach the prefab's own children.
        if (auto ov = j.find("overrides"); ov != j.end()) {
            if (j.contains("prefab")) Override(*o, *ov, where + ".overrides");
            else Error(where + ".overrides", "overrides belong to prefab copies ({\"prefab\": path})");
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) {
                Error(where + ".children", std::string("expected an array, got ") + ch->type_name());
            } else {
                // The result is not needed: a child that fails has been logged, and its siblings
                // are still built.
                for (size_t i = 0; i < ch->size(); ++i)
                    BuildEntry((*ch)[i], where + ".children[" + std::to_string(i) + "]", o->GetTransform());
            }
        }
        return o;
    }

    // A value of the wrong kind is logged and the property keeps what it had, for a prefab copy
    // the prefab's value.
    void ApplyProperty(SceneObject& o, const std::string& key, const json& v, const std::string& where) {
        if (key == "name" || key == "tag") {
            if (!v.is_string()) return Error(where, std::string("expected a string, got ") + v.type_name());
            if (key == "name") o.SetName(v.get<std::string>());
            else o.SetTag(v.get<std::string>());
        } else if (key == "layer") {
            // The integer test must come first, because get<int>() throws on a string. 0 and 31
            // pass; -1 and 32 are refused.
            if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
                return Error(where, "expected a layer number 0..31, got " + v.dump());
            o.SetLayer(v.get<int>());
        } else if (key == "active") {
            if (!v.is_boolean()) return Error(where, std::string("expected a boolean, got ") + v.type_name());
            o.SetActive(v.get<bool>());
        }
    }

    void BuildComponents(SceneObject& o, const json& list, const std::string& where) {
        if (!list.is_array()) return Error(where, std::string("expected an array, got ") + list.type_name());
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (!c.is_object()) {
                Error(at, std::string("expected an object, got ") + c.type_name());
                continue;
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                Error(at + ".type", "expected the component's type name");
                continue;
            }
            const std::string name = type->get<std::string>();
            Component* made = nullptr;
            // An object already has its Transform, so the entry fills that one in instead of
            // adding a second.
            if (name == "Transform") {
                made = o.GetTransform();
            } else if (const auto* e = TypeRegistry::Get().Find(name); !e || !e->isComponent || !e->factory) {
                Error(at + ".type", "'" + name + "' is not a registered component type; left out");
                continue;
            } else {
                // The type was checked above; should adding still fail, the entry is skipped so
                // that no id or read is kept for a null pointer.
                made = o.AddComponent(name);
                if (!made) continue;
            }
            Remember(c, made, at);
            if (auto en = c.find("enabled"); en != c.end()) {
                auto* b = dynamic_cast<Behaviour*>(made);
                if (!en->is_boolean()) Error(at + ".enabled", std::string("expected a boolean, got ") + en->type_name());
                else if (!b) Error(at + ".enabled", "'" + name + "' has no enabled flag");
                else b->SetEnabled(en->get<bool>());
            }
            // A component without "fields" is queued too, with an empty object, so VisitFields
            // runs on it like on the others.
            auto f = c.find("fields");
            m_Reads.push_back(Read{made, f != c.end() ? &*f : &EmptyFields(), at + ".fields"});
        }
    }

    // {"child/path": {"name": ..., "active": ..., "<ComponentType>": {fields}}, "": {...for the root}}
    void Override(SceneObject& root, const json& overrides, const std::string& where) {
        if (!overrides.is_object())
            return Error(where, std::string("expected an object keyed by child path, got ") + overrides.type_name());
        for (auto& [path, body] : overrides.items()) {
            const std::string at = where + "[\"" + path + "\"]";
            // Both "" and "." mean the root of the copy; other keys are paths below it.
            Transform* t = path.empty() || path == "." ? root.GetTransform() : root.GetTransform()->Find(path);
            if (!t) {
                Error(at, "no child at this path in the prefab");
                continue;
            }
            if (!body.is_object()) {
                Error(at, std::string("expected an object, got ") + body.type_name());
                continue;
            }
            SceneObject& target = *t->GetSceneObject();
            for (auto& [key, value] : body.items()) {
                if (IsObjectProperty(key)) {
                    ApplyProperty(target, key, value, at + "." + key);
                } else if (Component* c = FindComponent(target, key)) {
                    // Queued rather than read now, since an override may hold a {"ref"} to an
                    // entry that is built later.
                    m_Reads.push_back(Read{c, &value, at + "." + key});
                } else {
                    Error(at + "." + key, "the object has no component of this type");
                }
            }
        }
    }

    // The reader collects its errors in a list, each to be logged with the file and JSON path. A
    // value that is not an object is reported the same way and leaves the target's fields unread.
    void ReadFields(const Read& r) {
        std::vector<std::string> errors;
        const std::string where = m_File + ": " + r.where;
        if (!r.fields->is_object()) {
            errors.push_back(where + ": expected an object of fields, got " + r.fields->type_name());
        } else {
            JsonFieldReader reader(*r.fields, where, errors, &m_Codec);
            r.target->VisitFields(reader);
        }
        for (auto& e : errors) Log::Error(e);
        // Tell the transform's watchers its values changed under them.
        if (auto* t = dynamic_cast<Transform*>(r.target)) t->SetLocalPosition(t->LocalPosition());
    }

    // Goes parent first, then down the children. This runs after all field reads, so a callback
    // can follow references to other objects of the file.
    static void CallAfterLoad(SceneObject& o) {
        for (auto& c : o.Components())
            if (!c->IsDestroyed()) c->OnAfterLoad();
        for (Transform* child : o.GetTransform()->Children()) CallAfterLoad(*child->GetSceneObject());
    }

    // The function's static keeps one address for the whole run, which Read needs for its pointer.
    static const json& EmptyFields() {
        static const json empty = json::object();
        return empty;
    }

    std::string m_File;
    SceneObject* m_Holder = nullptr;
    // File-local ids of objects and components alike; they share one number range, so an object
    // and a component cannot both use 1.
    std::unordered_map<int, Object*> m_Ids;
    std::vector<Read> m_Reads;
    RefCodec m_Codec;
};

// Writes trees twice: the first pass finds which objects are referenced, so only those carry an id.
class Writer {
public:
    // Numbering finishes for all roots before any entry is written, so a reference from the first
    // tree into the last is recognised and every before-store callback has run before fields are
    // read.
    json Write(const std::vector<SceneObject*>& roots) {
        for (SceneObject* r : roots) Number(*r);
        m_Codec.write = [this](const Object* o) -> json {
            auto it = m_Ids.find(o);
            // A target outside the written trees has no number here and is left to the default
            // codec.
            if (it == m_Ids.end()) return RefCodec::Default().write(o);
            m_Used.insert(o);
            return json{{"ref", it->second}};
        };
        // This result is thrown away; the walk fills m_Used. Without it, an object written before
        // the first reference to it would come out without its id.
        for (SceneObject* r : roots) Entry(*r);  // finds the used ids
        json out = json::array();
        for (SceneObject* r : roots) out.push_back(Entry(*r));
        return out;
    }

private:
    // Numbers everything and runs the before-store callbacks, once each.
    void Number(SceneObject& o) {
        // Numbers start at 1 and run depth first: an object with two components takes 1, the
        // components 2 and 3, and its first child 4. Unreferenced numbers are not written, so the
        // ids in a file may have gaps.
        m_Ids.emplace(&o, static_cast<int>(m_Ids.size()) + 1);
        for (auto& c : o.Components()) {
            m_Ids.emplace(c.get(), static_cast<int>(m_Ids.size()) + 1);
            c->OnBeforeStore();
        }
        for (Transform* child : o.GetTransform()->Children()) Number(*child->GetSceneObject());
    }
    void Id(json& j, const Object* o) {
        if (m_Used.contains(o)) j["id"] = m_Ids[o];
    }
    // Values equal to the defaults are left out, and the loader does not touch what is missing. No
    // "prefab" or "overrides" key is written, so a prefab copy is stored as a plain, complete
    // tree.
    json Entry(SceneObject& o) {
        json j = json::object();
        Id(j, &o);
        j["name"] = o.Name();
        if (o.Tag() != "Untagged") j["tag"] = o.Tag();
        if (o.Layer() != 0) j["layer"] = o.Layer();
        if (!o.ActiveSelf()) j["active"] = false;
        json comps = json::array();
        for (auto& c : o.Components()) {
            if (c->IsDestroyed()) continue;
            json cj = json::object();
            Id(cj, c.get());
            cj["type"] = c->TypeName();
            // Written only when false, and only for a Behaviour, the one kind on which the loader
            // accepts the key.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->Enabled()) cj["enabled"] = false;
            json fields = json::object();
            JsonFieldWriter writer(fields, &m_Codec);
            c->VisitFields(writer);
            // An empty list is dropped; BuildComponents puts an empty object in its place on
            // loading.
            if (!fields.empty()) cj["fields"] = std::move(fields);
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        if (o.GetTransform()->ChildCount() > 0) {
            json children = json::array();
            for (Transform* child : o.GetTransform()->Children()) children.push_back(Entry(*child->GetSceneObject()));
            j["children"] = std::move(children);
        }
        return j;
    }

    std::unordered_map<const Object*, int> m_Ids;
    std::unordered_set<const Object*> m_Used;
    RefCodec m_Codec;
};

// Problems with the file or its root come back in error, while broken pieces further inside are
// logged by the Builder and do not fail the load.
LoadResult LoadPrefabAsset(const AssetFile& file, std::string& error) {
    json doc;
    if (!AssetDatabase::ReadJsonFile(file.fullPath, doc, error)) return {};
    if (!doc.is_object() || !doc.contains("root")) {
        error = "expected an object with a \"root\" object";
        return {};
    }
    auto roots = SceneFile::BuildTemplates(doc, file.path);
    if (roots.empty()) {
        error = "the root object could not be built";
        return {};
    }
    // An unnamed root takes the file's name up to the first dot: "prefabs/Enemy.prefab.json" gives
    // "Enemy". Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is
    // used.
    if (!doc["root"].contains("name")) {
        const std::string name = file.path.substr(file.path.rfind('/') + 1);
        roots.front()->SetName(name.substr(0, name.find('.')));
    }
    return LoadResult::Borrowed(roots.front());
}

// Registered so that asking the asset database for a scene gives this message.
LoadResult RefuseScene(const AssetFile&, std::string& error) {
    error = "a scene is loaded through SceneManager, not as an asset";
    return {};
}

// The bool exists to run the lambda during static initialization. Globals of other source files
// may not be constructed yet at that point, so RegisterLoader cannot count on them.
const bool g_LoadersRegistered = [] {
    AssetDatabase::RegisterLoader(".prefab.json", LoadPrefabAsset);
    AssetDatabase::RegisterLoader(".scene.json", RefuseScene);
    return true;
}();

}  // namespace

// A fresh Builder for each call keeps ids and queued reads of different documents apart.
std::vector<SceneObject*> SceneFile::BuildTemplates(const json& doc, const std::string& file) {
    return Builder(file).Build(doc);
}

// Adds to the scene; nothing is unloaded here. True means the file was read as a scene, even if
// broken pieces were logged and left out.
bool SceneFile::LoadInto(const std::string& path, Scene* scene) {
    if (!scene || !scene->IsLoaded() || scene->IsTemplateScene()) {
        Log::Error(path + ": the scene to load into is none, unloaded or the template scene");
        return false;
    }
    json doc;
    std::string error;
    if (!AssetDatabase::ReadJson(path, doc, error)) {
        Log::Error(error);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects")) {
        Log::Error(path + ": expected an object with an \"objects\" array");
        return false;
    }
    // The whole tree is built and its fields read before the move, so no object wakes among
    // half-loaded ones.
    Engine::Get().MoveTemplatesToScene(BuildTemplates(doc, path), scene);
    return true;
}

// Null or destroyed roots are dropped without a message; if none remain, the result is {"objects":
// []}.
json SceneFile::WriteScene(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> live;
    for (SceneObject* r : roots)
        if (IsLive(r)) live.push_back(r);
    return json{{"objects", Writer().Write(live)}};
}

// On failure this gives an empty object without "root", which LoadPrefabAsset would refuse.
// Otherwise the single root yields an array of one, and front() takes that entry.
json SceneFile::WritePrefab(SceneObject* root) {
    if (!IsLive(root)) {
        Log::Error("WritePrefab: the root is none or destroyed");
        return json::object();
    }
    return json{{"root", Writer().Write({root}).front()}};
}

// The result is the shared template itself, so changes made to it show up in copies made later.
SceneObject* SceneFile::LoadPrefab(const std::string& path) { return AssetDatabase::Load<SceneObject>(path); }

}  // namespace fl
