#pragma once
// Shows "Level n" on its labels each time it is enabled; either label may be missing.
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Text.h"

class LevelText : public fl::Behaviour {
    FL_OBJECT(LevelText, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_LevelText", m_LevelText);
        v("m_LevelText2", m_LevelText2);
    }

    void OnEnabled() override;

    fl::Ref<fl::RichTextLabel> m_LevelText;
    fl::Ref<fl::Text> m_LevelText2;
};
