// File loaders for drawing assets: pictures become textures, OBJ files meshes, "*.material.json"
// materials. Sprites are plain data assets (JSON with "type": "Sprite").
//
//     materials/Line.material.json:
//     {"type": "Material", "fields": {"Shader": "Sprites/Default", "Color": {"r": 1, "g": 0, "b": 0, "a": 1},
//      "MainTexture": {"asset": "textures/dash.png"}, "Floats": [{"Name": "_Glow", "Value": 0.5}]}}
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace fl {

namespace {
// The database puts the file name in front of the error, so strip ours.
std::string WithoutPath(const std::string& error, const std::string& path) {
    if (error.rfind(path, 0) == 0) {
        std::string rest = error.substr(path.size());
        if (rest.rfind(": ", 0) == 0) return rest.substr(2);
        if (rest.rfind(":", 0) == 0) return "line " + rest.substr(1);
        return rest;
    }
    return error;
}

LoadResult LoadTexture(const AssetFile& file, std::string& error) {
    std::string e;
    auto t = Texture2D::Load(file.fullPath, &e);
    if (!t) {
        error = WithoutPath(e, file.fullPath);
        return {};
    }
    return LoadResult(std::move(t));
}

LoadResult LoadMesh(const AssetFile& file, std::string& error) {
    std::string e;
    auto m = Mesh::LoadObj(file.fullPath, &e);
    if (!m) {
        error = WithoutPath(e, file.fullPath);
        return {};
    }
    return LoadResult(std::move(m));
}

LoadResult LoadMaterial(const AssetFile& file, std::string& error) {
    nlohmann::json j;
    if (!AssetDatabase::ReadJsonFile(file.fullPath, j, error)) return {};
    if (!j.is_object()) {
        error = "expected an object with \"fields\" of a material";
        return {};
    }
    if (auto t = j.find("type"); t != j.end() && *t != "Material") {
        error = "type: expected \"Material\"";
        return {};
    }
    auto m = std::make_unique<Material>();
    // The name shows in messages about the material, so it names the file.
    m->SetName(file.path);
    auto fields = j.find("fields");
    if (fields == j.end()) {
        m->OnAfterLoad();
        return LoadResult(std::move(m));
    }
    std::vector<std::string> errors;
    // Fields that do not fit keep their defaults; the material is still usable.
    ReadFieldsJson(*m, *fields, file.path + ": fields", errors);
    for (const std::string& e : errors) Log::Error(e);
    return LoadResult(std::move(m));
}

const bool s_Registered = [] {
    for (const char* suffix : {".png", ".jpg", ".jpeg", ".bmp", ".tga"}) AssetDatabase::RegisterLoader(suffix, LoadTexture);
    AssetDatabase::RegisterLoader(".obj", LoadMesh);
    AssetDatabase::RegisterLoader(".material.json", LoadMaterial);
    return true;
}();
}  // namespace

}  // namespace fl
