/*
 * Recolours the planes of the Level found on or below this object. The index in Planes also
 * selects the entry in m_NewColors and m_NewMaterials, so the order of the three lists must agree.
 * Colour and material are applied independently, and a gap in one list doesn't block the other.
 */
#include "game/template/ColorChanging.h"

#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

FL_REGISTER(ColorChanging)

void ColorChanging::ChangeColor() {
    level = GetComponentInChildren<Level>(true);
    Level* found = level.Get();
    if (!found) {
        fl::Log::Error("ColorChanging '" + GetSceneObject()->Name() + "': no Level on this object or below it", this);
        return;
    }
    std::vector<fl::MeshRenderer*> renderers;
    for (size_t i = 0; i < found->Planes.size(); ++i) {
        fl::Log::Error("True", this);
        RaycastLineDrawer* plane = found->Planes[i].Get();
        if (!plane) continue;
        // The lists should match the planes one to one; a plane without an entry keeps what it has.
        if (i < m_NewColors.size()) {
            plane->m_LineMaterialColor = m_NewColors[i];
        } else {
            fl::Log::Error("ColorChanging '" + GetSceneObject()->Name() + "': no colour for plane " + std::to_string(i) +
                               " (m_NewColors has " + std::to_string(m_NewColors.size()) + ")", this);
        }
        // The colour is already set here, so a plane without a model still gets its line colour
        // and only the material is skipped.
        fl::Transform* model = plane->m_PlaneModel.Get();
        if (!model) continue;
        // With three planes and two materials, index 2 is logged and that model keeps its
        // materials.
        if (i >= m_NewMaterials.size()) {
            fl::Log::Error("ColorChanging '" + GetSceneObject()->Name() + "': no material for plane " + std::to_string(i) +
                               " (m_NewMaterials has " + std::to_string(m_NewMaterials.size()) + ")", this);
            continue;
        }
        // The search covers the whole model, but only renderers on objects tagged "CC" are
        // changed, so untagged parts keep their look.
        renderers = model->GetComponentsInChildren<fl::MeshRenderer>(true);
        for (fl::MeshRenderer* r : renderers)
            if (r->GetSceneObject()->CompareTag("CC")) r->SetMaterial(m_NewMaterials[i].Get());
    }
}
