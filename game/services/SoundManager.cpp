/*
 * Plays effects by looking up their entry in SoundEffects and passing clip and volume to the
 * shared MusicSource. Begin prepares the clips beforehand. PlaySoundFX gives up silently when
 * sound is off or no entry exists, but logs a missing source or an unusable entry.
 */
#include "game/services/SoundManager.h"

#include <cmath>
#include <string>

#include "engine/core/Register.h"
#include "game/core/StorageManager.h"

FL_REGISTER(SoundManager)

void SoundManager::Begin() {
    for (auto& [sound, entry] : SoundEffects)
        if (fl::AudioClip* clip = entry.AudioClip.Get()) clip->DeviceSound();
}

void SoundManager::PlaySoundFX(eSounds i_Sound) {
    StorageManager* storage = StorageManager::Instance();
    // Without a StorageManager the switch can't be read, and that counts as sound off.
    if (!storage || !storage->SoundOn()) return;
    const SoundData* entry = SoundEffects.Find(i_Sound);
    if (!entry) return;

    fl::AudioSource* source = MusicSource.Get();
    if (!source) {
        if (!m_ReportedNoSource)
            fl::Log::Error("SoundManager '" + GetSceneObject()->Name() + "' has no MusicSource; sound effects stay silent", this);
        m_ReportedNoSource = true;
        return;
    }
    // A source that is found rearms the report, so losing it later is logged again.
    m_ReportedNoSource = false;

    const int value = static_cast<int>(i_Sound);
    // Shoot, value 4, gets bit 16. Shifting by a negative count or by 32 and more is undefined in
    // C++, so such values get no bit and are logged on every call.
    const uint32_t bit = value >= 0 && value < 32 ? 1u << value : 0u;
    std::string problem;
    if (!entry->AudioClip) problem = "has no clip";
    else if (!std::isfinite(entry->Volume)) problem = "has a volume that is not a number";
    if (!problem.empty()) {
        if (!(m_ReportedEffects & bit))
            fl::Log::Error("SoundManager '" + GetSceneObject()->Name() + "': effect " + std::to_string(value) + " " +
                               problem + "; it is not played",
                           this);
        m_ReportedEffects |= bit;
        return;
    }
    source->PlayOneShot(entry->AudioClip.Get(), entry->Volume);
}
