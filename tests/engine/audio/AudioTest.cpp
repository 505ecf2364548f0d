/*
 * Tests sound clips and the sources that play them, first with the output device switched off, so
 * voices end by stepped engine time, then through real SDL output. Input is built in memory:
 * square waves, a hand-made WAV file, and an Ogg stream with just enough headers to give a length.
 * Tests in the fixture switch the device off and back on around each run; the device tests reset
 * the engine themselves. The last test writes the mixed output to a file and measures its peak,
 * which shows what would be heard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "support/DiskAudio.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl::test {
namespace {

// A quarter of a second of a quiet tone at 8 kHz, mono.
std::unique_ptr<AudioClip> Tone(float seconds = 0.25f) {
    // One channel at 8000 samples a second: 0.25 seconds give 2000 samples.
    std::vector<int16_t> samples(static_cast<size_t>(8000 * seconds));
    // A square wave with eight samples up and eight down, so 8000 / 16 = 500 cycles a second.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 16) < 8 ? 500 : -500);
    return AudioClip::FromSamples(samples, 1, 8000, "tone");
}

std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    // Writes the lowest byte first, as both WAV and Ogg need: 44100 is 0xAC44 and becomes 44 AC 00
    // 00.
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void Put64(std::vector<uint8_t>& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
// One Ogg page holding `packet`, with the given granule position.
void OggPage(std::vector<uint8_t>& b, uint64_t granule, const std::vector<uint8_t>& packet, uint8_t type) {
    const char magic[] = "OggS";
    // The count of 4 leaves out the zero that ends the string literal.
    b.insert(b.end(), magic, magic + 4);
    b.push_back(0);
    b.push_back(type);
    Put64(b, granule);
    Put32(b, 1234);  // stream serial
    Put32(b, 0);     // page sequence
    Put32(b, 0);     // checksum (not checked)
    b.push_back(1);
    // One segment with one length byte, so a packet must stay below 255 bytes; in Ogg a length of
    // 255 means that the packet goes on. The packets used here have 30 and 20 bytes.
    b.push_back(static_cast<uint8_t>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
}
// The headers of a two-second stereo 44.1 kHz Vorbis stream (no audio data: enough to read its length).
std::vector<uint8_t> FakeVorbis() {
    // The Vorbis identification header: packet type and name, version, channel count, sample rate,
    // three bitrates left at 0, block sizes and the closing framing bit.
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    Put32(id, 0);
    id.push_back(2);
    Put32(id, 44100);
    for (int i = 0; i < 3; ++i) Put32(id, 0);
    id.push_back(0xb8);
    id.push_back(1);
    std::vector<uint8_t> b;
    OggPage(b, 0, id, 2);
    // The last page's granule position is the total number of samples per channel: 88200 / 44100 =
    // 2 seconds. Its packet is only filler. Page types 2 and 4 mark the first and the last page of
    // the stream.
    OggPage(b, 88200, std::vector<uint8_t>(20, 0), 4);
    return b;
}

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Time-kept voices: the same answers on machines with and without speakers.
        AudioDevice::SetEnabled(false);
    }
    void TearDown() override {
        // The switch is global, so it is turned on again for tests outside this fixture.
        AudioDevice::SetEnabled(true);
        EngineTest::TearDown();
    }
};

TEST_F(AudioTest, ClipsKnowTheirLengthWithoutADevice) {
    auto tone = Tone(0.25f);
    EXPECT_FALSE(tone->IsSilent());
    EXPECT_EQ(tone->Format(), AudioFormat::Wav);
    EXPECT_NEAR(tone->Length(), 0.25f, 1e-4f);
    EXPECT_EQ(tone->Frequency(), 8000);
    EXPECT_EQ(tone->Channels(), 1);
    // With the device off no playable sound is made, yet length and format above are known from
    // the samples alone.
    EXPECT_EQ(tone->DeviceSound(), nullptr);

    auto ogg = AudioClip::FromBytes(FakeVorbis(), "music.ogg");
    EXPECT_EQ(ogg->Format(), AudioFormat::Ogg);
    EXPECT_EQ(ogg->Channels(), 2);
    EXPECT_NEAR(ogg->Length(), 2.0f, 1e-4f);
}

TEST_F(AudioTest, BrokenOrMissingFilesGiveSilentClipsAndNameTheFile) {
    TempDir dir;
    // The length of 20 is needed because the text contains zero bytes; without it the string would
    // end after the fifth character.
    TempDir::WriteBytes(dir.File("noise.wav"), std::string("RIFF\x10\0\0\0WAVEjunkjunk", 20));
    TempDir::WriteBytes(dir.File("text.ogg"), "hello");
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {dir.File("noise.wav"), "not a readable WAV file"},
        {dir.File("text.ogg"), "neither a WAV nor an OGG file"},
        {dir.File("missing.wav"), "cannot be read"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto clip = AudioClip::Load(c.path);
        // A failed load gives a silent clip instead of null, so callers can use the result without
        // a check.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsSilent()) << c.path;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.path), 1) << c.path;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.why), 1) << c.path;
        // Playing it is harmless.
        auto* source = Make("Speaker")->AddComponent<AudioSource>();
        source->PlayOneShot(clip.get(), 1);
        EXPECT_EQ(source->ActiveOneShots(), 0);
        // Still the one error from loading: playing a silent clip neither starts a voice nor logs
        // again.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    }
}

TEST_F(AudioTest, OneShotsOverlapOnOneSource) {
    auto tone = Tone(0.25f);
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    // Starts at 0 and ends at 0.25 seconds. The second shot starts at 0.1 and ends at 0.35, so
    // both sound at first, one is left at 0.3 and none at 0.4.
    source->PlayOneShot(tone.get(), 0.5f);
    Step(1, 0.1f);
    source->PlayOneShot(tone.get(), 2.0f);  // clamped to 1
    EXPECT_EQ(source->ActiveOneShots(), 2);
    // Counts the shots started so far and does not fall when they end, unlike ActiveOneShots.
    EXPECT_EQ(source->OneShotCount(), 2);
    EXPECT_EQ(source->LastOneShotClip(), tone.get());
    EXPECT_EQ(source->LastOneShotVolumeScale(), 1.0f);
    Step(2, 0.1f);  // the first has ended, the second still sounds
    EXPECT_EQ(source->ActiveOneShots(), 1);
    Step(1, 0.1f);
    EXPECT_EQ(source->ActiveOneShots(), 0);
    source->PlayOneShot(nullptr, 1);
    // A null clip is ignored and not counted.
    EXPECT_EQ(source->OneShotCount(), 2);
}

TEST_F(AudioTest, MainClipPlaysStopsAndFollowsTheSource) {
    auto tone = Tone(0.5f);
    SceneObject* o = Make("Music");
    auto* source = o->AddComponent<AudioSource>();
    source->SetClip(tone.get());
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->PlayOneShot(tone.get(), 1);
    // Stop ends the main clip and the one-shots together, as the next two checks show.
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->ActiveOneShots(), 0);

    source->SetLoop(true);
    source->Play();
    // One second passes, twice the length of the clip, so only looping can keep it playing.
    Step(10, 0.1f);
    EXPECT_TRUE(source->IsPlaying());
    // Deactivating the object must silence its source, even in the middle of a loop.
    o->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());

    // Volume is held within 0 to 1: 3 becomes 1, -1 becomes 0, and after NaN it reads 0.
    source->SetVolume(3);
    EXPECT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-1);
    EXPECT_EQ(source->Volume(), 0.0f);
    source->SetVolume(NAN);
    EXPECT_EQ(source->Volume(), 0.0f);
}

TEST_F(AudioTest, ClipsLoadThroughTheAssetFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("sounds"));
    {
        // A quarter of a second of 8 kHz mono silence.
        std::vector<uint8_t> wav;
        const char riff[] = "RIFF";
        wav.insert(wav.end(), riff, riff + 4);
        // The RIFF size counts everything after this field: 36 more header bytes and 4000 bytes of
        // samples.
        Put32(wav, 36 + 4000);
        const char rest[] = "WAVEfmt ";
        wav.insert(wav.end(), rest, rest + 8);
        Put32(wav, 16);
        // Two-byte fields, low byte first: format 1, which is plain PCM, and one channel.
        wav.push_back(1), wav.push_back(0), wav.push_back(1), wav.push_back(0);
        Put32(wav, 8000);
        // Bytes per second: 8000 samples of two bytes each. The 4000 data bytes therefore last
        // 0.25 seconds, the length expected below.
        Put32(wav, 16000);
        // Two bytes per sample frame, and 16 bits per sample.
        wav.push_back(2), wav.push_back(0), wav.push_back(16), wav.push_back(0);
        const char data[] = "data";
        wav.insert(wav.end(), data, data + 4);
        Put32(wav, 4000);
        wav.resize(wav.size() + 4000, 0);
        TempDir::WriteBytes(dir.File("sounds/coin.wav"), Bytes(wav));
    }
    TempDir::WriteBytes(dir.File("sounds/theme.ogg"), Bytes(FakeVorbis()));
    // This fixture does not look after the database root, so the test keeps the old one and puts
    // it back at the end.
    const std::string oldRoot = AssetDatabase::Root();
    AssetDatabase::SetRoot(dir.Path());
    auto* coin = AssetDatabase::Load<AudioClip>("sounds/coin.wav");
    auto* theme = AssetDatabase::Load<AudioClip>("sounds/theme.ogg");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(theme, nullptr);
    EXPECT_NEAR(coin->Length(), 0.25f, 1e-4f);
    EXPECT_NEAR(theme->Length(), 2.0f, 1e-4f);
    AssetDatabase::SetRoot(oldRoot);
}

// The real device path: CI has no sound card. Whatever the machine has, playing never fails and says
// at most once that it is silent.
TEST(AudioDeviceTest, PlayingWithoutADeviceIsASilentNoOp) {
    // There is no fixture here, so the test clears the world itself, before and after.
    Engine::Get().Reset();
    LogCapture log;
    AudioDevice::SetEnabled(true);
    auto tone = Tone(0.05f);
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    for (int i = 0; i < 3; ++i) source->PlayOneShot(tone.get(), 0.5f);
    source->SetClip(tone.get());
    source->Play();
    source->Stop();
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    // Four plays may log this once at most: not at all where a sound card exists, one time where
    // there is none.
    EXPECT_LE(log.CountContaining(LogLevel::Info, "no output device"), 1);
    // One-shots are counted even if no device plays them, and Stop does not take them off the
    // total.
    EXPECT_EQ(source->OneShotCount(), 3);
    Engine::Get().Reset();
}

// SDL's dummy driver is a device that plays into nothing: it runs the real mixer path (decoding,
// channels, volumes) on any machine.
TEST(AudioDeviceTest, TheMixerPathPlaysAndStopsOnADummyDevice) {
    Engine::Get().Reset();
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = previous ? previous : "";
    AudioDevice::SetEnabled(false);
    // SDL picks its driver from this variable when audio starts, so it has to be set while the
    // device is off.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDevice::SetEnabled(true);
    LogCapture log;
    const bool open = AudioDevice::Ensure();
    // Restored as soon as the device has been opened, and before the skip below, so the variable
    // is put back on either path.
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    if (!open) GTEST_SKIP() << "this SDL has no dummy audio driver";

    // A real device runs in real time, so the clip is long enough not to end while the checks are
    // made.
    auto tone = Tone(2.0f);
    EXPECT_NE(tone->DeviceSound(), nullptr);
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    source->PlayOneShot(tone.get(), 0.5f);
    source->PlayOneShot(tone.get(), 0.5f);
    EXPECT_EQ(source->ActiveOneShots(), 2);
    source->SetClip(tone.get());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->SetVolume(0.2f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->ActiveOneShots(), 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    // Freeing a clip while it plays stops it first.
    source->PlayOneShot(tone.get(), 1);
    // Destroys the clip while its samples are in use. The voice has to be stopped first, or the
    // mixer would go on reading freed memory.
    tone.reset();
    EXPECT_EQ(source->ActiveOneShots(), 0);
    AudioDevice::SetEnabled(false);
    AudioDevice::SetEnabled(true);
    Engine::Get().Reset();
}

// What the device really plays: a one-shot is heard at its volume scale, two at once add up, a
// muted source and a stopped one are silent.
TEST(AudioDeviceTest, OneShotsReachTheOutputAtTheirVolumeAndAddUp) {
    if (!DiskAudio::Available()) GTEST_SKIP() << "this SDL cannot write audio to a file";
    Engine::Get().Reset();
    TempDir dir;
    // One second of samples at 8000 a second.
    std::vector<int16_t> samples(8000, 0);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 20) < 10 ? 8000 : -8000);
    auto clip = AudioClip::FromSamples(samples, 1, 8000, "square");
    struct Case {
        const char* name;
        int plays;
        float scale;
        bool mute, stop;
        // The allowed range for the loudest output sample. At scale 0.5 the wave peaks at 4000, or
        // about 5000 with ringing, inside 3500 to 5250. Two such shots add up to 8000, hence the
        // same range as one at full volume.
        int minPeak, maxPeak;
    };
    // Resampling to the device's rate rings a little at the square's edges: peaks reach about 1.25x.
    const Case cases[] = {
        {"one at full volume", 1, 1.0f, false, false, 7000, 10500},
        {"one at half volume", 1, 0.5f, false, false, 3500, 5250},
        {"two at once", 2, 0.5f, false, false, 7000, 10500},
        {"muted", 1, 1.0f, true, false, 0, 0},
        {"stopped", 1, 1.0f, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case records to a raw file of its own, so its peak cannot come from another case.
        DiskAudio audio(dir.File(std::string(c.name) + ".raw"));
        ASSERT_TRUE(audio.Open());
        auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
        // Leaves the one-shots below as the only thing this source is asked to play.
        source->SetPlayOnAwake(false);
        source->SetMute(c.mute);
        for (int i = 0; i < c.plays; ++i) source->PlayOneShot(clip.get(), c.scale);
        if (c.stop) source->Stop();
        const std::vector<int16_t> out = audio.Finish(0.3);
        // Makes sure that something was recorded, so a peak of 0 in the muted and stopped cases
        // means silence and not an empty file.
        EXPECT_GT(out.size(), 4000u);
        const int peak = DiskAudio::Peak(out);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
        // Removes the source before the next case starts its own recording.
        DestroyImmediate(source->GetSceneObject());
    }
    Engine::Get().Reset();
}

}  // namespace
}  // namespace fl::test
