#pragma once
// The shape that goes with a colour, for players who tell the colours apart badly: a circle for blue,
// a triangle for red, a diamond for green and a square for yellow, on each plane and on its landing
// pad. Shown while the colour-blind setting is on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

class RaycastLineDrawer;

class ColourMark : public fl::Behaviour {
    FL_OBJECT(ColourMark, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Renderer", m_Renderer);
        v("m_Shapes", m_Shapes);
    }

    void OnEnabled() override;
    void LateTick() override;

    // Every mark follows this at its next frame; read from the stored setting the first time.
    static void SetMarksShown(bool i_Shown);
    static bool MarksShown();

    fl::Ref<fl::SpriteRenderer> m_Renderer;
    std::vector<fl::Ref<fl::Sprite>> m_Shapes;  // by eColors: blue, red, green, yellow

private:
    // The plane whose colour this mark shows: the plane it sits on, or the one landing on this pad.
    RaycastLineDrawer* Owner();

    fl::Ref<RaycastLineDrawer> m_Owner;
};
