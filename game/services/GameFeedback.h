#pragma once
// Turns what happens in a level into sounds and haptic pulses: the planes' moments (drawing, a path
// done, coins, keys, crashes, landings), button clicks, the win and the loss. It plays everything
// through SoundManager and HapticManager, so the player's two switches hold for all of it.
#include "engine/core/Component.h"
#include "game/gameplay/PlaneCalls.h"
#include "game/services/eSounds.h"

class GameFeedback : public fl::Behaviour {
    FL_OBJECT(GameFeedback, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("DrawSoundInterval", DrawSoundInterval);
        v("WinSoundDelay", WinSoundDelay);
        v("LoseSoundDelay", LoseSoundDelay);
    }

    void OnEnabled() override;
    void OnDisabled() override;
    void Tick() override;

    void Moment(PlaneMoment i_Moment);
    void Click();

    // Seconds (unscaled) between two drawing ticks, so a fast finger does not buzz.
    float DrawSoundInterval = 0.09f;
    // The jingles wait for their screens rather than drowning the last landing or the crash.
    float WinSoundDelay = 0.6f;
    float LoseSoundDelay = 0.9f;

private:
    void Win();
    void Lose();
    void Play(eSounds i_Sound);
    // A jingle due after its delay, in game time. Kept here rather than in a routine, whose frame a
    // level's end would take from the heap; a second one of a kind replaces the first.
    struct Jingle {
        eSounds sound;
        double due = -1;  // none pending
    };
    void PlayLater(Jingle& i_Jingle, float i_Seconds);

    double m_LastDrawTick = -1;
    Jingle m_Win{eSounds::WinSound};
    Jingle m_Lose{eSounds::Lose};
};
