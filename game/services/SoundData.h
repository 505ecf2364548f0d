#pragma once
// One sound effect: the clip to play and its volume scale.
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

struct SoundData {
    fl::Ref<fl::AudioClip> AudioClip;
    float Volume = 0.5f;  // volume scale 0..1 of this effect

    template <class V>
    void Fields(V& v) {
        v("AudioClip", AudioClip);
        v("Volume", Volume);
    }
};
