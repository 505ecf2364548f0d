/*
 * Checks SoundManager and HapticManager by what they send out: one-shots on an AudioSource,
 * samples written by an audio device, and the static play record of fl::Haptics. Both managers
 * follow an on/off switch in StorageManager, so a test flips it there and calls the manager again.
 * The sound tests call PlaySoundFX straight after SetUp and step a frame only where the manager
 * has to begin. The haptic tests compare running play counts, so the record must be empty when a
 * test starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/StorageManager.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "support/DiskAudio.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;

// Puts an AudioSource and a SoundManager on one object and fills two effects; Shoot and LeftHit
// get no entry here, so tests can use them as missing or broken ones. The fixture owns the clips,
// and the effects are given plain pointers to them.
class SoundManagerTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        std::vector<int16_t> samples(4410, 1000);  // a tenth of a second
        m_Coin = fl::AudioClip::FromSamples(samples, 1, 44100, "coin");
        m_Win = fl::AudioClip::FromSamples(samples, 1, 44100, "win");
        fl::SceneObject* o = Make("Sound");
        m_Source = o->AddComponent<fl::AudioSource>();
        m_Source->SetPlayOnAwake(false);
        m_Sound = o->AddComponent<SoundManager>();
        m_Sound->MusicSource = m_Source;
        // The entry names no volume, so it keeps the default of SoundData, which the first test
        // reads back as 0.5.
        m_Sound->SoundEffects.Set(eSounds::Money, SoundData{m_Coin.get()});  // volume left as it was
        m_Sound->SoundEffects.Set(eSounds::WinSound, SoundData{m_Win.get(), 0.8f});
    }
    static StorageManager* Storage() { return StorageManager::Instance(); }

    std::unique_ptr<fl::AudioClip> m_Coin, m_Win;
    fl::AudioSource* m_Source = nullptr;
    SoundManager* m_Sound = nullptr;
};

TEST_F(SoundManagerTest, AnEffectPlaysOnceOnTheSourceAtItsVolumeAndQuickRepeatsOverlap) {
    m_Sound->PlaySoundFX(eSounds::Money);
    EXPECT_EQ(m_Source->LastOneShotClip(), m_Coin.get());
    EXPECT_FLOAT_EQ(m_Source->LastOneShotVolumeScale(), 0.5f);  // the default volume
    m_Sound->PlaySoundFX(eSounds::Money);
    EXPECT_EQ(m_Source->OneShotCount(), 2);
    // No frame is stepped between the calls, so the first one-shot still counts as active beside
    // the second.
    EXPECT_EQ(m_Source->ActiveOneShots(), 2);

    m_Sound->PlaySoundFX(eSounds::WinSound);
    EXPECT_EQ(m_Source->LastOneShotClip(), m_Win.get());
    EXPECT_FLOAT_EQ(m_Source->LastOneShotVolumeScale(), 0.8f);
    EXPECT_EQ(m_Source->ActiveOneShots(), 3);
}

TEST_F(SoundManagerTest, NothingPlaysWhileSoundIsOffOrForAnEffectWithoutAnEntry) {
    Storage()->SetSoundOn(false);
    m_Sound->PlaySoundFX(eSounds::Money);
    m_Sound->PlaySoundFX(eSounds::WinSound);
    EXPECT_EQ(m_Source->OneShotCount(), 0);

    // The switch is read on every call.
    Storage()->SetSoundOn(true);
    LogCapture log;
    m_Sound->PlaySoundFX(eSounds::Shoot);
    // 42 has no entry, just like Shoot. A missing entry leaves the log empty, unlike an entry
    // without a clip, which is reported as an error.
    m_Sound->PlaySoundFX(static_cast<eSounds>(42));
    EXPECT_EQ(m_Source->OneShotCount(), 0);
    EXPECT_EQ(log.Entries().size(), 0u);
    m_Sound->PlaySoundFX(eSounds::Money);
    EXPECT_EQ(m_Source->OneShotCount(), 1);
}

// The same calls heard on a real device: the effect reaches the output, scaled by its volume, and
// nothing does while sound is off.
TEST_F(SoundManagerTest, EffectsReachTheOutputDeviceOnlyWhileSoundIsOn) {
    if (!fl::test::DiskAudio::Available()) GTEST_SKIP() << "this SDL cannot write audio to a file";
    std::vector<int16_t> loud(4410, 20000);
    auto clip = fl::AudioClip::FromSamples(loud, 1, 44100, "loud");
    m_Sound->SoundEffects.Set(eSounds::Money, SoundData{clip.get(), 0.5f});
    struct Case {
        bool soundOn;
        int minPeak, maxPeak;
    };
    // 20000 scaled by 0.5 should peak near 10000, and the range leaves a fifth either way; full
    // volume or silence would fall outside it. The off case accepts exactly 0.
    for (const Case c : {Case{true, 8000, 12000}, Case{false, 0, 0}}) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        fl::test::DiskAudio audio(m_Data.File(c.soundOn ? "on.raw" : "off.raw"));
        ASSERT_TRUE(audio.Open());
        Storage()->SetSoundOn(c.soundOn);
        m_Sound->PlaySoundFX(eSounds::Money);
        const std::vector<int16_t> samples = audio.Finish(0.3);
        // An empty recording would prove nothing about silence, so the off case needs this as much
        // as the on case.
        EXPECT_GT(samples.size(), 4000u);
        const int peak = fl::test::DiskAudio::Peak(samples);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
}

// The clips are decoded when the manager begins, before any effect plays, so the first coin or
// crash does not decode (and allocate) in its own frame.
TEST_F(SoundManagerTest, EveryEffectClipIsDecodedWhenTheManagerBegins) {
    if (!fl::test::DiskAudio::Available()) GTEST_SKIP() << "this SDL cannot write audio to a file";
    fl::test::DiskAudio audio(m_Data.File("begin.raw"));
    ASSERT_TRUE(audio.Open());
    // Still undecoded after the components were added, so the decoding seen below happened in the
    // single frame that Step runs.
    EXPECT_FALSE(m_Coin->IsDecoded());
    Step();
    EXPECT_TRUE(m_Coin->IsDecoded());
    EXPECT_TRUE(m_Win->IsDecoded());
    // Rules out that the clips were decoded by being played.
    EXPECT_EQ(m_Source->OneShotCount(), 0);
}

TEST_F(SoundManagerTest, BrokenEditorDataIsReportedOnceAndPlaysNothing) {
    m_Sound->SoundEffects.Set(eSounds::Shoot, SoundData{nullptr, 0.5f});
    m_Sound->SoundEffects.Set(eSounds::LeftHit, SoundData{m_Coin.get(), std::numeric_limits<float>::quiet_NaN()});
    LogCapture log;
    // Six calls on two broken effects give one error for each effect, so a report on one does not
    // silence the other. The 4 and 8 in the messages are the values of Shoot and LeftHit.
    for (int i = 0; i < 3; ++i) {
        m_Sound->PlaySoundFX(eSounds::Shoot);
        m_Sound->PlaySoundFX(eSounds::LeftHit);
    }
    EXPECT_EQ(m_Source->OneShotCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "SoundManager 'Sound': effect 4 has no clip; it is not played"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "SoundManager 'Sound': effect 8 has a volume that is not a number; it is not played"), 1);

    m_Sound->MusicSource = nullptr;
    // Money has a good clip and volume, so the missing source alone keeps it silent.
    for (int i = 0; i < 3; ++i) m_Sound->PlaySoundFX(eSounds::Money);
    EXPECT_EQ(log.Count(LogLevel::Error, "SoundManager 'Sound' has no MusicSource; sound effects stay silent"), 1);
}

struct HapticCase {
    HapticTypes type;
    fl::HapticKind kind;
};

class HapticManagerTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // The record is static and outlives a test; left as it was, the counts would start from
        // whatever ran earlier.
        fl::Haptics::ClearRecord();
    }
};

TEST_F(HapticManagerTest, EachKindPlaysItsPatternWhileHapticsAreOn) {
    const HapticCase cases[] = {
        {HapticTypes::Selection, fl::HapticKind::Selection}, {HapticTypes::Success, fl::HapticKind::Success},
        {HapticTypes::Warning, fl::HapticKind::Warning},     {HapticTypes::Failure, fl::HapticKind::Failure},
        {HapticTypes::LightImpact, fl::HapticKind::Light},   {HapticTypes::MediumImpact, fl::HapticKind::Medium},
        {HapticTypes::HeavyImpact, fl::HapticKind::Heavy},
    };
    int played = 0;
    for (const HapticCase& c : cases) {
        HapticManager::Haptic(c.type);
        // Has to stop the test on null, because the next line reads through the pointer.
        ASSERT_NE(fl::Haptics::LastPattern(), nullptr);
        EXPECT_EQ(fl::Haptics::LastPattern()->kind, c.kind) << static_cast<int>(c.type);
        // The count must rise by exactly one a call, so a kind that plays twice or not at all is
        // caught.
        EXPECT_EQ(fl::Haptics::PlayCount(), ++played);
    }
}

TEST_F(HapticManagerTest, NothingPlaysWhileHapticsAreOffOrForAKindOutsideTheTable) {
    StorageManager::Instance()->SetHapticsOn(false);
    HapticManager::Haptic(HapticTypes::HeavyImpact);
    EXPECT_EQ(fl::Haptics::PlayCount(), 0);
    StorageManager::Instance()->SetHapticsOn(true);
    // Haptics are on again, so the value itself is what stops these two calls, one from above the
    // table and one from below. The Selection call after them shows that a valid kind still plays.
    HapticManager::Haptic(static_cast<HapticTypes>(7));
    HapticManager::Haptic(static_cast<HapticTypes>(-1));
    EXPECT_EQ(fl::Haptics::PlayCount(), 0);
    HapticManager::Haptic(HapticTypes::Selection);
    EXPECT_EQ(fl::Haptics::PlayCount(), 1);
}

}  // namespace
