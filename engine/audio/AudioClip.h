#pragma once
// A sound loaded from a WAV or OGG (Vorbis) file. The encoded bytes are kept and decoded for the
// output device the first time the clip plays on one, so clips load and report their length without
// any device (headless runs, CI). A file that cannot be read or is not a sound gives a silent clip and
// an error naming the file: code holding the clip goes on and simply hears nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace fl {

enum class AudioFormat : int { None = 0, Wav = 1, Ogg = 2 };

class AudioClip final : public Asset {
    FL_OBJECT(AudioClip, Asset)
public:
    AudioClip() = default;
    ~AudioClip() override;

    // Never none: on failure a silent clip (and an error naming the file).
    static std::unique_ptr<AudioClip> Load(const std::string& path);
    // `source` names the bytes in messages (a file name).
    static std::unique_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, const std::string& source);
    // Plain PCM: 16-bit signed samples, interleaved by channel (generated sounds, tests).
    static std::unique_ptr<AudioClip> FromSamples(std::span<const int16_t> samples, int channels, int frequency,
                                                  const std::string& name = "generated");

    // Seconds; 0 for a silent clip.
    float Length() const { return m_Length; }
    int Frequency() const { return m_Frequency; }
    int Channels() const { return m_Channels; }
    AudioFormat Format() const { return m_Format; }
    // Loading failed or there is nothing to hear.
    bool IsSilent() const { return m_Format == AudioFormat::None || m_Bytes.empty(); }

    // The device-ready sound (a mixer chunk), decoded on first call once a device is open; none otherwise.
    void* DeviceSound() const;
    // DeviceSound() has decoded the clip.
    bool IsDecoded() const { return m_Chunk != nullptr; }

    template <class V>
    void Fields(V&) {}

private:
    bool Inspect(const std::string& source);

    std::vector<uint8_t> m_Bytes;  // the encoded file (a WAV image for generated clips)
    AudioFormat m_Format = AudioFormat::None;
    float m_Length = 0;
    int m_Frequency = 0;
    int m_Channels = 0;
    mutable void* m_Chunk = nullptr;
    mutable bool m_DecodeFailed = false;
};

}  // namespace fl
