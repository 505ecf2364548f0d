/*
 * Turns WAV and Ogg Vorbis bytes into clips that know their length at once but are decoded for the
 * mixer only on demand. File bytes and generated samples both pass through FromBytes, where
 * Inspect picks the format from the leading tags and measures the duration. DeviceSound later
 * decodes the kept bytes once and caches the chunk, which the destructor hands back to
 * AudioDevice. A failure at any stage is logged and leaves a clip without sound rather than a null
 * pointer.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"

#include <SDL_mixer.h>

namespace fl {

FL_REGISTER(AudioClip)

namespace {

// The top byte is widened to unsigned before the shift, since a value of 128 or more would reach
// the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t Le64(const uint8_t* p) { return Le32(p) | (uint64_t(Le32(p + 4)) << 32); }

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Length and format of an Ogg Vorbis stream from its identification header and its last page.
bool InspectOgg(const std::vector<uint8_t>& b, int& channels, int& frequency, double& seconds, std::string& why) {
    // 58 bytes is the least a first page can take: a 27-byte page header, one segment-table entry
    // and the 30-byte identification packet. It also keeps the backward scan's start below from
    // wrapping around.
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) {
        why = "not an Ogg file";
        return false;
    }
    const size_t segments = b[26];
    // The segment table follows the fixed header, one byte per segment, so with one segment the
    // packet starts at 28.
    const size_t packet = 27 + segments;
    if (b.size() < packet + 16 || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0) {
        why = "not an Ogg Vorbis stream";
        return false;
    }
    // The packet holds a type byte, "vorbis" and a 4-byte version, which puts the channel count at
    // offset 11 and the sample rate at 12 to 15. The size check above covers all 16 bytes.
    channels = b[packet + 11];
    frequency = static_cast<int>(Le32(&b[packet + 12]));
    if (channels <= 0 || frequency <= 0) {
        why = "broken Vorbis header";
        return false;
    }
    // The granule position of the last page is the number of sample frames.
    uint64_t frames = 0;
    // Scans backwards so that the first match is the last page. The first index tried is size -
    // 27, so a whole page header, including the 8 bytes read at i + 6, always fits in the buffer.
    for (size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(&b[i], "OggS", 4) == 0) {
            frames = Le64(&b[i + 6]);
            break;
        }
    }
    // All bits set means that no packet ends on that page, so the length is unknown and reported
    // as 0.
    seconds = frames == UINT64_MAX ? 0.0 : static_cast<double>(frames) / frequency;
    return true;
}

bool InspectWav(const std::vector<uint8_t>& b, int& channels, int& frequency, double& seconds, std::string& why) {
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    SDL_AudioSpec layout;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw, also on failure. The samples are loaded only to learn their size
    // and are freed right away.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &layout, &buffer, &length)) {
        why = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return false;
    }
    SDL_FreeWAV(buffer);
    channels = layout.channels;
    frequency = layout.freq;
    // Bytes for one sample on every channel: 16-bit stereo gives 4, so 176400 bytes at 44100 Hz
    // last 1 second.
    const int frameBytes = SDL_AUDIO_BITSIZE(layout.format) / 8 * layout.channels;
    seconds = frameBytes > 0 && layout.freq > 0 ? static_cast<double>(length) / frameBytes / layout.freq : 0.0;
    return true;
}

LoadResult LoadClipAsset(const AssetFile& file, std::string&) {
    // A broken sound is reported by the clip itself and stays silent; scenes keep their reference.
    return LoadResult(AudioClip::Load(file.fullPath));
}

// Runs during static initialisation. Both suffixes share one loader because Inspect goes by
// content, not by file name.
const bool s_Registered = [] {
    AssetDatabase::RegisterLoader(".wav", LoadClipAsset);
    AssetDatabase::RegisterLoader(".ogg", LoadClipAsset);
    return true;
}();

}  // namespace

AudioClip::~AudioClip() {
    if (m_Chunk) AudioDevice::Release(m_Chunk);
}

std::unique_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("AudioClip: " + path + ": cannot be read; the sound will be silent");
        auto clip = std::make_unique<AudioClip>();
        clip->SetName(path);
        return clip;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), path);
}

std::unique_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& source) {
    auto clip = std::make_unique<AudioClip>();
    const size_t slash = source.find_last_of("/\\");
    clip->SetName(slash == std::string::npos ? source : source.substr(slash + 1));
    clip->m_Bytes = std::move(bytes);
    // Inspect sets the format before it has checked the rest, so a failure must reset it along
    // with the bytes for IsSilent to hold.
    if (!clip->Inspect(source)) {
        clip->m_Bytes.clear();
        clip->m_Format = AudioFormat::None;
    }
    return clip;
}

// Builds a WAV image in memory so that generated sounds take the same route as files. `samples`
// counts single values, not frames: one second of stereo at 44100 Hz is 88200 of them.
std::unique_ptr<AudioClip> AudioClip::FromSamples(std::span<const int16_t> samples, int channels, int frequency,
                                                  const std::string& name) {
    if (channels < 1 || channels > 8 || frequency < 1000 || frequency > 384000) {
        Log::Error("AudioClip: " + name + ": needs 1..8 channels and 1000..384000 Hz; the sound will be silent");
        auto clip = std::make_unique<AudioClip>();
        clip->SetName(name);
        return clip;
    }
    std::vector<uint8_t> wav;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    wav.reserve(44 + dataBytes);
    PutTag(wav, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 36 and not 44 header bytes: 100
    // samples make 200 data bytes and a size of 236.
    Put32(wav, 36 + dataBytes);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    Put32(wav, 16);
    Put16(wav, 1);  // PCM
    Put16(wav, static_cast<uint16_t>(channels));
    Put32(wav, static_cast<uint32_t>(frequency));
    Put32(wav, static_cast<uint32_t>(frequency * channels * 2));
    Put16(wav, static_cast<uint16_t>(channels * 2));
    Put16(wav, 16);
    PutTag(wav, "data");
    Put32(wav, dataBytes);
    for (int16_t s : samples) Put16(wav, static_cast<uint16_t>(s));
    return FromBytes(std::move(wav), name);
}

bool AudioClip::Inspect(const std::string& source) {
    std::string why;
    double seconds = 0;
    bool ok = false;
    if (m_Bytes.size() >= 12 && std::memcmp(m_Bytes.data(), "RIFF", 4) == 0 && std::memcmp(&m_Bytes[8], "WAVE", 4) == 0) {
        m_Format = AudioFormat::Wav;
        ok = InspectWav(m_Bytes, m_Channels, m_Frequency, seconds, why);
    } else if (m_Bytes.size() >= 4 && std::memcmp(m_Bytes.data(), "OggS", 4) == 0) {
        m_Format = AudioFormat::Ogg;
        ok = InspectOgg(m_Bytes, m_Channels, m_Frequency, seconds, why);
    } else {
        why = m_Bytes.empty() ? "the file is empty" : "neither a WAV nor an OGG file";
    }
    if (!ok) {
        Log::Error("AudioClip: " + source + ": " + why + "; the sound will be silent");
        return false;
    }
    m_Length = static_cast<float>(seconds);
    return true;
}

void* AudioClip::DeviceSound() const {
    // Ensure comes last, so a silent, already decoded or failed clip never opens the device. An
    // open device is needed because the mixer converts the sound to the device's format while
    // loading.
    if (m_Chunk || m_DecodeFailed || IsSilent() || !AudioDevice::Ensure()) return m_Chunk;
    SDL_RWops* rw = SDL_RWFromConstMem(m_Bytes.data(), static_cast<int>(m_Bytes.size()));
    m_Chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!m_Chunk) {
        // Remembered so that a clip played repeatedly logs its failure once and is not decoded
        // again.
        m_DecodeFailed = true;
        Log::Error("AudioClip: " + Name() + ": cannot be decoded (" + Mix_GetError() + "); the sound will be silent");
    }
    return m_Chunk;
}

}  // namespace fl
