// File loaders for drawing assets: pictures become textures, OBJ files meshes. Materials and sprites
// are data assets (JSON with "type": "Material" / "Sprite") and need no loader of their own.
#include "engine/assets/AssetDatabase.h"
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

const bool s_Registered = [] {
    for (const char* suffix : {".png", ".jpg", ".jpeg", ".bmp", ".tga"}) AssetDatabase::RegisterLoader(suffix, LoadTexture);
    AssetDatabase::RegisterLoader(".obj", LoadMesh);
    return true;
}();
}  // namespace

}  // namespace fl
