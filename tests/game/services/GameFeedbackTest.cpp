/*
 * Calls the game's static event hooks directly, with no plane flown, and reads the outcome from
 * the audio source's one-shot record and the recorded haptic patterns. The fixture gives the sound
 * manager a separate clip for each sound, so comparing clip pointers shows which one was chosen.
 * Time passes only through Step, at 0.02 s a step, which lets the tests tell immediate feedback
 * from delayed.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/haptics/Haptics.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/PlaneCalls.h"
#include "game/services/GameFeedback.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "game/ui/UIButton.h"

namespace {

class GameFeedbackTest : public flow::test::GameCoreTest {
protected:
    // Haptics keeps its record in static state, so it is cleared here; otherwise a test could read
    // a pulse left by an earlier one.
    void SetUp() override {
        GameCoreTest::SetUp();
        fl::Haptics::ClearRecord();
        fl::SceneObject* o = Make("Feedback");
        m_Source = o->AddComponent<fl::AudioSource>();
        m_Source->SetPlayOnAwake(false);
        m_Sound = o->AddComponent<SoundManager>();
        m_Sound->MusicSource = m_Source;
        std::vector<int16_t> samples(441, 1000);
        // Clips are added in enum order from 0 to Button, which is what lets Clip() use the enum
        // value as an index. A sound numbered after Button would be out of its range.
        for (int e = 0; e <= static_cast<int>(eSounds::Button); ++e) {
            m_Clips.push_back(fl::AudioClip::FromSamples(samples, 1, 44100));
            m_Sound->SoundEffects.Set(static_cast<eSounds>(e), SoundData{m_Clips.back().get()});
        }
        m_Feedback = o->AddComponent<GameFeedback>();
    }
    fl::AudioClip* Clip(eSounds s) const { return m_Clips[static_cast<size_t>(s)].get(); }

    std::vector<std::unique_ptr<fl::AudioClip>> m_Clips;
    fl::AudioSource* m_Source = nullptr;
    SoundManager* m_Sound = nullptr;
    GameFeedback* m_Feedback = nullptr;
};

TEST_F(GameFeedbackTest, EachPlaneMomentPlaysItsSoundAndPulse) {
    struct Case {
        PlaneMoment moment;
        eSounds sound;
        fl::HapticKind haptic;
    };
    const Case cases[] = {
        {PlaneMoment::DrawBegin, eSounds::Draw, fl::HapticKind::Selection},
        {PlaneMoment::PathDone, eSounds::PathDone, fl::HapticKind::Light},
        {PlaneMoment::Coin, eSounds::Money, fl::HapticKind::Light},
        {PlaneMoment::Key, eSounds::Collectible, fl::HapticKind::Medium},
        {PlaneMoment::Crash, eSounds::Crash, fl::HapticKind::Heavy},
        {PlaneMoment::Landed, eSounds::UnlockBit, fl::HapticKind::Light},
    };
    int played = 0;
    // No step is taken between the cases, so this also shows that different moments in the same
    // frame do not suppress one another.
    for (const Case& c : cases) {
        PlaneCalls::Tell(c.moment);
        EXPECT_EQ(m_Source->OneShotCount(), ++played) << static_cast<int>(c.moment);
        EXPECT_EQ(m_Source->LastOneShotClip(), Clip(c.sound)) << static_cast<int>(c.moment);
        ASSERT_NE(fl::Haptics::LastPattern(), nullptr);
        EXPECT_EQ(fl::Haptics::LastPattern()->kind, c.haptic) << static_cast<int>(c.moment);
    }
}

// The interval already counts from the DrawBegin sound: three points told right after it add
// nothing, and one told 0.1 s later brings the count from 1 to 2.
TEST_F(GameFeedbackTest, DrawingTicksAreSpacedAndTheSwitchesHold) {
    PlaneCalls::Tell(PlaneMoment::DrawBegin);
    for (int i = 0; i < 3; ++i) PlaneCalls::Tell(PlaneMoment::DrawPoint);
    EXPECT_EQ(m_Source->OneShotCount(), 1) << "points within the interval stay quiet";
    Step(5);  // 0.1 s, past the interval
    PlaneCalls::Tell(PlaneMoment::DrawPoint);
    EXPECT_EQ(m_Source->OneShotCount(), 2);

    StorageManager::Instance()->SetSoundOn(false);
    StorageManager::Instance()->SetHapticsOn(false);
    const int pulses = fl::Haptics::PlayCount();
    PlaneCalls::Tell(PlaneMoment::Crash);
    EXPECT_EQ(m_Source->OneShotCount(), 2);
    EXPECT_EQ(fl::Haptics::PlayCount(), pulses);
}

TEST_F(GameFeedbackTest, WinAndLoseJinglesWaitAndClicksClick) {
    GameManager::OnLevelComplete();
    EXPECT_EQ(fl::Haptics::LastPattern()->kind, fl::HapticKind::Success);
    EXPECT_EQ(m_Source->OneShotCount(), 0) << "the jingle waits for its screen";
    // The cast drops a partial step, so two more are added to get past the delay. A delay of 0.5
    // s, for example, gives 25 + 2 = 27 steps.
    Step(static_cast<int>(m_Feedback->WinSoundDelay / 0.02f) + 2);
    EXPECT_EQ(m_Source->LastOneShotClip(), Clip(eSounds::WinSound));

    GameManager::OnLevelFailed();
    EXPECT_EQ(fl::Haptics::LastPattern()->kind, fl::HapticKind::Failure);
    Step(static_cast<int>(m_Feedback->LoseSoundDelay / 0.02f) + 2);
    EXPECT_EQ(m_Source->LastOneShotClip(), Clip(eSounds::Lose));

    ASSERT_TRUE(UIButton::ClickFeedback());
    UIButton::ClickFeedback()();
    EXPECT_EQ(m_Source->LastOneShotClip(), Clip(eSounds::Button));
}

TEST_F(GameFeedbackTest, ADisabledServiceLeavesTheHooksEmpty) {
    m_Feedback->SetEnabled(false);
    EXPECT_FALSE(PlaneCalls::Feedback());
    EXPECT_FALSE(UIButton::ClickFeedback());
    GameManager::OnLevelComplete();
    // Checking at once would prove nothing, since the win jingle is delayed even with the service
    // enabled; 60 steps give it 1.2 s to appear.
    Step(60);
    EXPECT_EQ(m_Source->OneShotCount(), 0);
}

}  // namespace
