/*
 * Copies the mesh's index list, reverses it and writes it back when the object wakes.
 */
#include "game/gameplay/InvertNormals.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

FL_REGISTER(InvertNormals)

void InvertNormals::Wake() {
    auto* filter = GetComponent<fl::MeshFilter>();
    fl::Mesh* mesh = filter ? filter->Mesh() : nullptr;
    if (!mesh) {
        fl::Log::Warning("InvertNormals on '" + GetSceneObject()->Name() + "' has no mesh to turn inside out", this);
        return;
    }
    std::vector<int> triangles = mesh->Triangles();
    // Indices 0 1 2, 3 4 5 become 5 4 3, 2 1 0: triples stay together, each wound the other way.
    std::reverse(triangles.begin(), triangles.end());
    mesh->SetTriangles(triangles);
}
