#pragma once
// The sound effect table: which clip each effect plays and at what volume.
#include "engine/audio/AudioClip.h"
#include "game/core/SerializedDictionary.h"
#include "game/services/eSounds.h"

struct SoundData {
    fl::Ref<fl::AudioClip> AudioClip;
    float Volume = 0.5f;  // volume scale 0..1 of this effect

    template <class V>
    void Fields(V& v) {
        v("AudioClip", AudioClip);
        v("Volume", Volume);
    }
};

class DictionarySounds : public SerializedDictionary<eSounds, SoundData> {
public:
    const char* TableName() const override { return "DictionarySounds"; }
};
