#pragma once
// Plays the named sound effects on one audio source, while the player's sound switch is on.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "game/core/Singleton.h"
#include "game/services/DictionarySounds.h"
#include "game/services/eSounds.h"

class SoundManager : public Singleton<SoundManager> {
    FL_OBJECT(SoundManager, Singleton<SoundManager>)
public:
    template <class V>
    void Fields(V& v) {
        v("MusicSource", MusicSource);
        v("SoundEffects", SoundEffects);
    }
    template <class M>
    static void Methods(M& m) {
        m("PlaySoundFX", &SoundManager::PlaySoundFX);
    }

    // Plays the effect's clip once, on top of whatever the source plays, at the effect's volume.
    // Nothing while sound is off or when the effect has no entry.
    void PlaySoundFX(eSounds i_Sound);
    // Decodes every effect's clip now, with the scene's load, so that no effect decodes (and takes
    // memory) in the frame it is first played.
    void Begin() override;

    fl::Ref<fl::AudioSource> MusicSource;
    DictionarySounds SoundEffects;

private:
    // Editor faults are reported once each, not on every effect played.
    bool m_ReportedNoSource = false;
    uint32_t m_ReportedEffects = 0;  // one bit per effect value 0..31
};
