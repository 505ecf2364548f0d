/*
 * Owns the process-wide mixer output, opened on the first Ensure and closed by SetEnabled(false).
 * One shared DeviceState guards the mixer calls, so playing, stopping and volume changes do
 * nothing while no device is open. Callers hold a channel number from Play, which may later be
 * reused for another sound.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace fl {

namespace {
struct DeviceState {
    bool tried = false;
    bool open = false;
    bool enabled = true;
};
DeviceState& State() {
    static DeviceState s;
    return s;
}
int ToMixVolume(float v) {
    // NaN and both infinities give 0; other values are clamped, so 0.5 becomes 64 of 128 and 3.0
    // becomes 128.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

bool AudioDevice::Ensure() {
    DeviceState& s = State();
    // A failed attempt is not repeated on later calls; SetEnabled(true) clears `tried` and allows
    // another.
    if (s.open || s.tried || !s.enabled) return s.open;
    s.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio: no output device (") + SDL_GetError() + "); sounds are silent");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("Audio: no output device (") + Mix_GetError() + "); sounds are silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(32);
    s.open = true;
    return true;
}

bool AudioDevice::IsOpen() { return State().open; }

void AudioDevice::SetEnabled(bool enabled) {
    DeviceState& s = State();
    s.enabled = enabled;
    if (!enabled && s.open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.open = false;
    }
    if (enabled) s.tried = false;
}

bool AudioDevice::Enabled() { return State().enabled; }

int AudioDevice::Play(void* sound, float volume, bool loop) {
    if (!sound || !State().open) return -1;
    const int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(sound), loop ? -1 : 0);
    // The channel is known only once playing has begun. It is -1 when none is free, and Mix_Volume
    // would take -1 as every channel.
    if (channel >= 0) Mix_Volume(channel, ToMixVolume(volume));
    return channel;
}

void AudioDevice::Stop(int channel) {
    // The mixer reads -1 as all channels, so a failed Play's result must not get through.
    if (channel >= 0 && State().open) Mix_HaltChannel(channel);
}

void AudioDevice::SetVolume(int channel, float volume) {
    if (channel >= 0 && State().open) Mix_Volume(channel, ToMixVolume(volume));
}

bool AudioDevice::IsPlaying(int channel, const void* sound) {
    if (channel < 0 || !State().open) return false;
    // The mixer still reports a channel's last chunk after it ends, and the channel may have been
    // given to another sound, so both tests are needed.
    return Mix_Playing(channel) && Mix_GetChunk(channel) == sound;
}

void AudioDevice::Release(void* sound) {
    if (!sound) return;
    if (State().open) {
        // An argument of -1 only asks for the channel count. Channels using the chunk are halted
        // before its memory is freed.
        const int channels = Mix_AllocateChannels(-1);
        for (int c = 0; c < channels; ++c)
            if (Mix_GetChunk(c) == sound) Mix_HaltChannel(c);
    }
    Mix_FreeChunk(static_cast<Mix_Chunk*>(sound));
}

}  // namespace fl
