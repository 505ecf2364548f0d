/*
 * Listens for plane moments, button clicks and level results while enabled, and answers with a
 * sound, a pulse or both. Plane moments and clicks arrive through single class-wide hooks, level
 * results through events. Most sounds play at once; the win and loss jingles are given a due time
 * that Tick checks against game time.
 */
#include "game/services/GameFeedback.h"

#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "game/ui/UIButton.h"

FL_REGISTER(GameFeedback)

void GameFeedback::OnEnabled() {
    // The hooks hold a Ref rather than a bare pointer, so a call after this object is gone does
    // nothing.
    fl::Ref<GameFeedback> self = this;
    PlaneCalls::Feedback() = [self](PlaneMoment m) {
        if (GameFeedback* f = self.Get()) f->Moment(m);
    };
    UIButton::ClickFeedback() = [self] {
        if (GameFeedback* f = self.Get()) f->Click();
    };
    GameManager::OnLevelComplete.Add(this, &GameFeedback::Win);
    GameManager::OnLevelFailed.Add(this, &GameFeedback::Lose);
}

void GameFeedback::OnDisabled() {
    PlaneCalls::Feedback() = nullptr;
    UIButton::ClickFeedback() = nullptr;
    GameManager::OnLevelComplete.Remove(this, &GameFeedback::Win);
    GameManager::OnLevelFailed.Remove(this, &GameFeedback::Lose);
    // A jingle still waiting is dropped, so it does not sound late when the object is enabled
    // again.
    m_Win.due = m_Lose.due = -1;
}

void GameFeedback::Tick() {
    const double now = fl::Time::ElapsedTimeAsDouble();
    for (Jingle* j : {&m_Win, &m_Lose})
        if (j->due >= 0 && now >= j->due) {
            // Cleared before playing, so a jingle sounds once per request.
            j->due = -1;
            Play(j->sound);
        }
}

void GameFeedback::Play(eSounds i_Sound) {
    // Asked only when one is in the scene: the singleton would otherwise make an empty one.
    if (SoundManager::IsInstanceNull() && !fl::FindObjectOfType<SoundManager>()) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySoundFX(i_Sound);
}

void GameFeedback::Moment(PlaneMoment i_Moment) {
    switch (i_Moment) {
        case PlaneMoment::DrawBegin:
            Play(eSounds::Draw);
            HapticManager::Haptic(HapticTypes::Selection);
            m_LastDrawTick = fl::Time::UnscaledElapsedTimeAsDouble();
            break;
        case PlaneMoment::DrawPoint: {
            const double now = fl::Time::UnscaledElapsedTimeAsDouble();
            // A new stroke restarts the interval. With 0.09 s and a tick at 1.00, a point at 1.05
            // is silent and one at 1.10 ticks again, without a pulse.
            if (now - m_LastDrawTick < DrawSoundInterval) break;
            m_LastDrawTick = now;
            Play(eSounds::Draw);
            break;
        }
        case PlaneMoment::PathDone:
            Play(eSounds::PathDone);
            HapticManager::Haptic(HapticTypes::LightImpact);
            break;
        case PlaneMoment::Coin:
            Play(eSounds::Money);
            HapticManager::Haptic(HapticTypes::LightImpact);
            break;
        case PlaneMoment::Key:
            Play(eSounds::Collectible);
            HapticManager::Haptic(HapticTypes::MediumImpact);
            break;
        case PlaneMoment::Crash:
            Play(eSounds::Crash);
            HapticManager::Haptic(HapticTypes::HeavyImpact);
            break;
        case PlaneMoment::Landed:
            Play(eSounds::UnlockBit);
            HapticManager::Haptic(HapticTypes::LightImpact);
            break;
    }
}

void GameFeedback::Click() {
    Play(eSounds::Button);
    HapticManager::Haptic(HapticTypes::Selection);
}

void GameFeedback::Win() {
    // The pulse comes at once; only the sound waits.
    HapticManager::Haptic(HapticTypes::Success);
    PlayLater(m_Win, WinSoundDelay);
}

void GameFeedback::Lose() {
    HapticManager::Haptic(HapticTypes::Failure);
    PlayLater(m_Lose, LoseSoundDelay);
}

void GameFeedback::PlayLater(Jingle& i_Jingle, float i_Seconds) {
    // Written as a negated test so that NaN, like zero and negative delays, plays at once. The
    // pending time is cleared too, so an earlier request does not play a second time.
    if (!(i_Seconds > 0)) {
        i_Jingle.due = -1;
        Play(i_Jingle.sound);
        return;
    }
    // With a delay of 0.6, a win at 10.0 sounds in the first Tick at or after 10.6.
    i_Jingle.due = fl::Time::ElapsedTimeAsDouble() + i_Seconds;
}
