#pragma once
// Scene files (*.scene.json) and prefab files (*.prefab.json): trees of objects with their components,
// file-local ids for references inside the file, and nested prefabs with overrides. The format is in
// docs/ARCHITECTURE.md ("Scene and prefab files").
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fl {

class Scene;
class SceneObject;

class SceneFile {
public:
    // Builds what a scene ({"objects": [...]}) or prefab ({"root": {...}}) document describes as root
    // objects of the template scene, where nothing wakes. `file` names the document in messages. Broken
    // pieces are logged with the file and JSON path and left out; the rest is built.
    static std::vector<SceneObject*> BuildTemplates(const nlohmann::json& doc, const std::string& file);

    // Loads the scene file at `path` (under the assets folder) into `scene` and wakes its objects together
    // in execution order. False, with an error, when the file cannot be read or is not a scene.
    static bool LoadInto(const std::string& path, Scene* scene);

    // The document form of object trees: {"objects": [...]} for a scene, {"root": {...}} for one prefab.
    // References inside the trees become {"ref": id}; the objects' before-store callbacks run first.
    static nlohmann::json WriteScene(const std::vector<SceneObject*>& roots);
    static nlohmann::json WritePrefab(SceneObject* root);

    // The template root of a prefab file, loaded once through the asset database (which also resolves
    // {"asset": "x.prefab.json"} references to it). Copy it with Instantiate.
    static SceneObject* LoadPrefab(const std::string& path);
};

}  // namespace fl
