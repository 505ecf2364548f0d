#pragma once
// The sound effect table: which clip each effect plays and at what volume. Effects without an entry
// are silent.
#include "game/core/SerializedDictionary.h"
#include "game/services/SoundData.h"
#include "game/services/eSounds.h"

class DictionarySounds : public SerializedDictionary<eSounds, SoundData> {
public:
    const char* TableName() const override { return "DictionarySounds"; }
};
