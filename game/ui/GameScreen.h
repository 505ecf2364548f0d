#pragma once
// The in-play screen: writes the level caption each time it is shown.
#include "engine/ui/RichTextLabel.h"
#include "game/ui/ScreenBase.h"

class GameScreen : public ScreenBase {
    FL_OBJECT(GameScreen, ScreenBase)
public:
    template <class V>
    void Fields(V& v) {
        v("m_LevelText", m_LevelText);
    }

    void OnEnabled() override;

    fl::Ref<fl::RichTextLabel> m_LevelText;
};
