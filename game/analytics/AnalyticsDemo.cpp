/*
 * Keeps a level number in the preferences, shows it as a label and passes level starts and ends to
 * the analytics facade. Only a win raises the number, which is stored before the label is
 * refreshed.
 */
#include "game/analytics/AnalyticsDemo.h"

#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/storage/Prefs.h"
#include "game/analytics/OrvaneAnalytics.h"

FL_REGISTER(AnalyticsDemo)

void AnalyticsDemo::Begin() {
    if (!fl::Prefs::HasKey(kLevelKey)) {
        level = 1;
        fl::Prefs::SetInt(kLevelKey, level);
    }
    level = fl::Prefs::GetInt(kLevelKey, level);
    RefreshLevel();
}

void AnalyticsDemo::StartGame() { OrvaneAnalytics::OnLevelStart(); }

void AnalyticsDemo::FinishGame(bool win) {
    OrvaneAnalytics::OnLevelComplete(win);
    if (!win) return;
    // At the top of the int32 range the number stays put, as one more increment would overflow.
    if (level < std::numeric_limits<int32_t>::max()) ++level;
    fl::Prefs::SetInt(kLevelKey, level);
    RefreshLevel();
}

void AnalyticsDemo::RefreshLevel() {
    fl::Text* text = LevelText.Get();
    if (!text) {
        fl::Log::Warning("AnalyticsDemo on '" + GetSceneObject()->Name() + "': LevelText is not set; the level is not shown", this);
        return;
    }
    text->SetText("Level " + std::to_string(level));
}
