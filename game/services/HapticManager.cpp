/*
 * Maps a haptic kind to the matching engine pulse, after asking the stored player setting. The
 * setting is read on every call, so switching it takes effect with the next pulse, and without a
 * storage manager nothing is played.
 */
#include "game/services/HapticManager.h"

#include "engine/core/Register.h"
#include "engine/haptics/Haptics.h"
#include "game/core/StorageManager.h"

FL_REGISTER(HapticManager)

void HapticManager::Haptic(HapticTypes i_Haptic) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage || !storage->HapticsOn()) return;
    switch (i_Haptic) {
        case HapticTypes::Selection: fl::Haptics::Selection(); break;
        case HapticTypes::Success: fl::Haptics::Success(); break;
        case HapticTypes::Warning: fl::Haptics::Warning(); break;
        case HapticTypes::Failure: fl::Haptics::Failure(); break;
        case HapticTypes::LightImpact: fl::Haptics::Light(); break;
        case HapticTypes::MediumImpact: fl::Haptics::Medium(); break;
        case HapticTypes::HeavyImpact: fl::Haptics::Heavy(); break;
        default: break;  // kinds outside the table are ignored
    }
}
