/*
 * Derives the reason for a loss from the state of the level's planes when the screen is enabled,
 * then picks the matching title.
 */
#include "game/ui/LoseScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

FL_REGISTER(LoseScreen)

LoseReason WhyLevelFailed(const Level* level) {
    if (!level) return LoseReason::Unknown;
    bool missed = false;
    for (const auto& plane : level->Planes) {
        if (!plane) continue;
        // A crash settles the answer, so the search ends here.
        if (plane->IsDead()) return LoseReason::Crash;
        // Only noted, since a later plane may have crashed: one stopped short followed by one dead
        // still gives Crash.
        if (plane->IsStopped && !plane->IsOnFinishLine) missed = true;
    }
    return missed ? LoseReason::MissedFinish : LoseReason::Unknown;
}

void LoseScreen::OnEnabled() {
    Super::OnEnabled();
    if (!m_TitleText) {
        fl::Log::Error("LoseScreen '" + GetSceneObject()->Name() + "' has no m_TitleText to write what happened into",
                       this);
        return;
    }
    GameManager* game = GameManager::Instance();
    // A missing game manager or level passes null, which yields Unknown and the general text.
    switch (WhyLevelFailed(game ? game->CurrentLevel.Get() : nullptr)) {
        case LoseReason::Crash: m_TitleText->SetText(CrashText); break;
        case LoseReason::MissedFinish: m_TitleText->SetText(MissedFinishText); break;
        case LoseReason::Unknown: m_TitleText->SetText(FailedText); break;
    }
}
