#pragma once
// The visible sprite of a plane's finish line, coloured like its plane.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteRenderer.h"


class FinishLine : public fl::Behaviour {
    FL_OBJECT(FinishLine, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Renderer", m_Renderer);
    }

    void SetSpriteColor(const fl::Color& i_Color);

    fl::Ref<fl::SpriteRenderer> m_Renderer;
};
