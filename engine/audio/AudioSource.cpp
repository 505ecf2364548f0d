/*
 * Plays one main voice and a list of overlapping one-shots through AudioDevice channels, and
 * reports which still sound. A voice that holds a channel on an open device is judged by the
 * device; otherwise its end time on the unscaled clock decides. Finished one-shots are dropped
 * when the next audible one starts or when they are counted, not once per frame.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"

namespace fl {

FL_REGISTER(AudioSource)

namespace {
double Now() { return Time::UnscaledElapsedTimeAsDouble(); }
// NaN and infinities take the fallback instead of reaching the clamp: 1.7 gives 1, infinity gives
// the fallback.
float Clamp01Finite(float v, float fallback) { return std::isfinite(v) ? Mathf::Clamp01(v) : fallback; }
}  // namespace

float AudioSource::EffectiveVolume(float scale) const { return m_Mute ? 0.0f : m_Volume * scale; }

void AudioSource::SetVolume(float v) {
    m_Volume = Clamp01Finite(v, m_Volume);
    AudioDevice::SetVolume(m_Main.channel, EffectiveVolume(1));
    for (const Voice& voice : m_OneShots) AudioDevice::SetVolume(voice.channel, EffectiveVolume(voice.scale));
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    // Setting the unchanged volume again pushes the new effective volume to every channel, so
    // muting sends 0 while m_Volume keeps the level to return to.
    SetVolume(m_Volume);
}

void AudioSource::Play() {
    AudioClip* clip = m_Clip.Get();
    // The old voice ends before the clip is checked, so Play with no clip or a silent one still
    // stops what was playing.
    AudioDevice::Stop(m_Main.channel);
    m_Main = Voice{};
    m_MainPlaying = false;
    if (!clip || clip->IsSilent()) return;
    m_Main.clip = clip;
    m_Main.endTime = Now() + clip->Length();
    m_Main.channel = AudioDevice::Play(clip->DeviceSound(), EffectiveVolume(1), m_Loop);
    m_MainPlaying = true;
}

void AudioSource::Stop() {
    AudioDevice::Stop(m_Main.channel);
    m_Main = Voice{};
    m_MainPlaying = false;
    for (const Voice& v : m_OneShots) AudioDevice::Stop(v.channel);
    m_OneShots.clear();
}

bool AudioSource::IsPlaying() const {
    if (!m_MainPlaying) return false;
    AudioClip* clip = m_Main.clip.Get();
    if (!clip) return false;
    // A voice that got no channel (-1) falls through to the clock, even with the device open.
    if (AudioDevice::IsOpen() && m_Main.channel >= 0) return AudioDevice::IsPlaying(m_Main.channel, clip->DeviceSound());
    return m_Loop || Now() < m_Main.endTime;
}

void AudioSource::Forget() const {
    // Drop finished one-shots; the list stays small and keeps its capacity.
    const double now = Now();
    std::erase_if(m_OneShots, [now](const Voice& v) {
        AudioClip* clip = v.clip.Get();
        if (!clip) return true;
        if (AudioDevice::IsOpen() && v.channel >= 0) return !AudioDevice::IsPlaying(v.channel, clip->DeviceSound());
        return now >= v.endTime;
    });
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!IsLive(clip)) return;
    const float scale = Clamp01Finite(volumeScale, 1);
    // Counted and remembered before the silence check, so silent clips show up in OneShotCount and
    // LastOneShotClip but never become a voice.
    ++m_OneShotCount;
    m_LastClip = clip;
    m_LastScale = scale;
    if (clip->IsSilent()) return;
    Forget();
    Voice v;
    v.clip = clip;
    v.scale = scale;
    v.endTime = Now() + clip->Length();
    v.channel = AudioDevice::Play(clip->DeviceSound(), EffectiveVolume(scale), false);
    m_OneShots.push_back(std::move(v));
}

int AudioSource::ActiveOneShots() const {
    Forget();
    return static_cast<int>(m_OneShots.size());
}

void AudioSource::OnEnabled() {
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisabled() { Stop(); }

}  // namespace fl
