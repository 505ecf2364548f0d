#pragma once
// The in-play screen: writes the level caption each time it is shown and after every level load
// while it is shown (a level loaded from Playing starts in Playing, so the screen stays open).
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
    void OnDisabled() override;

    fl::Ref<fl::RichTextLabel> m_LevelText;

private:
    void WriteCaption();
};
