#pragma once
// Plays sounds from a scene object. PlayOneShot starts a sound without touching what the source
// already plays, so quick repeats overlap, each at Volume() x its own volume scale. Play/Stop drive the
// source's main clip. Everything works without an output device: the source then keeps time itself
// (a sound counts as playing for its length), so game code and tests see the same answers.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace fl {

class AudioSource final : public Behaviour {
    FL_OBJECT(AudioSource, Behaviour)
public:
    AudioClip* Clip() const { return m_Clip.Get(); }
    void SetClip(AudioClip* clip) { m_Clip = clip; }
    // 0..1 (clamped).
    float Volume() const { return m_Volume; }
    void SetVolume(float v);
    bool Mute() const { return m_Mute; }
    void SetMute(bool mute);
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool on) { m_PlayOnAwake = on; }

    // The main clip from the start (restarts it when playing).
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // Whether the main clip is playing.
    bool IsPlaying() const;

    // Plays `clip` once on top of whatever plays; volumeScale 0..1 (clamped). No clip: nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // One-shots started on this source, and how many are still sounding.
    int OneShotCount() const { return m_OneShotCount; }
    int ActiveOneShots() const;
    AudioClip* LastOneShotClip() const { return m_LastClip.Get(); }
    float LastOneShotVolumeScale() const { return m_LastScale; }

    void OnEnabled() override;
    void OnDisabled() override;

    template <class V>
    void Fields(V& v) {
        v("m_Clip", m_Clip);
        v("m_Volume", m_Volume);
        v("m_Mute", m_Mute);
        v("m_Loop", m_Loop);
        v("m_PlayOnAwake", m_PlayOnAwake);
    }

private:
    struct Voice {
        Ref<AudioClip> clip;
        double endTime = 0;  // unscaled engine time the sound ends
        float scale = 1;
        int channel = -1;
    };
    float EffectiveVolume(float scale) const;
    void Forget() const;

    Ref<AudioClip> m_Clip;
    float m_Volume = 1;
    bool m_Mute = false;
    bool m_Loop = false;
    bool m_PlayOnAwake = true;

    Voice m_Main;
    bool m_MainPlaying = false;
    mutable std::vector<Voice> m_OneShots;
    int m_OneShotCount = 0;
    Ref<AudioClip> m_LastClip;
    float m_LastScale = 0;
};

}  // namespace fl
