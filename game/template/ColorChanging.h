#pragma once
// Gives every plane of the level below this object a new line colour and new materials on the parts
// of its model tagged "CC", one colour and one material per plane in order. Triggered by name (a wired
// control or a set-up tool) through ChangeColor.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

class Level;

class ColorChanging : public fl::Behaviour {
    FL_OBJECT(ColorChanging, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_OldColors", m_OldColors);
        v("m_NewColors", m_NewColors);
        v("m_NewMaterials", m_NewMaterials);
    }
    template <class M>
    static void Methods(M& m) {
        m("ChangeColor", &ColorChanging::ChangeColor);
    }

    void ChangeColor();

    // Editor data, open to set-up code.
    void SetNewColors(std::vector<fl::Color> colors) { m_NewColors = std::move(colors); }
    void SetNewMaterials(std::vector<fl::Ref<fl::Material>> materials) { m_NewMaterials = std::move(materials); }
    Level* FoundLevel() const { return level.Get(); }

private:
    std::vector<fl::Color> m_OldColors;
    std::vector<fl::Color> m_NewColors;
    std::vector<fl::Ref<fl::Material>> m_NewMaterials;
    fl::Ref<Level> level;
};
