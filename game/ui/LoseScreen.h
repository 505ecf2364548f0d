#pragma once
// The lose screen: its title says what ended the level each time it is shown, a crash or a plane
// whose path ended before its finish line.
#include <string>

#include "engine/ui/RichTextLabel.h"
#include "game/ui/ScreenBase.h"

class Level;

enum class LoseReason { Unknown, Crash, MissedFinish };

// A crashed plane wins over one that stopped short; Unknown when the level shows neither (no level,
// or a failure reported from elsewhere).
LoseReason WhyLevelFailed(const Level* level);

class LoseScreen : public ScreenBase {
    FL_OBJECT(LoseScreen, ScreenBase)
public:
    template <class V>
    void Fields(V& v) {
        v("m_TitleText", m_TitleText);
        v("CrashText", CrashText);
        v("MissedFinishText", MissedFinishText);
        v("FailedText", FailedText);
    }

    void OnEnabled() override;

    fl::Ref<fl::RichTextLabel> m_TitleText;
    std::string CrashText = "Crash!";
    std::string MissedFinishText = "Missed the line!";
    // Neither of the above shows in the level.
    std::string FailedText = "Level failed";
};
