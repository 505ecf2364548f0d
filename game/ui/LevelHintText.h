#pragma once
// Shows the current level's hint (its LevelHint component) on a label, each time it is enabled and
// after every level load while enabled; a level without a hint leaves the label empty.
#include "engine/ui/RichTextLabel.h"

class LevelHintText : public fl::Behaviour {
    FL_OBJECT(LevelHintText, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Label", m_Label);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    fl::Ref<fl::RichTextLabel> m_Label;

private:
    void WriteHint();
};
