#pragma once
// Draws the mesh of the MeshFilter on the same scene object with its material.
#include <string>

#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace fl {

class MeshRenderer : public Renderer {
    FL_OBJECT(MeshRenderer, Renderer)
public:
    // The filter's mesh (own copy if it has one), or none.
    fl::Mesh* DrawMesh() const;
    fl::Bounds Bounds() const override;
    bool HasContent() const override;
    const char* DefaultShaderName() const override { return "Standard"; }
};

// A new scene object with a MeshFilter holding the shared primitive and a MeshRenderer with a
// "Standard" material made for it.
SceneObject* CreatePrimitiveObject(PrimitiveType type, std::string name = {});

}  // namespace fl
