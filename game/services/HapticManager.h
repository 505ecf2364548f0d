#pragma once
// Plays the named haptic patterns while the player's haptics switch is on.
#include "game/core/Singleton.h"
#include "game/services/HapticTypes.h"

class HapticManager : public Singleton<HapticManager> {
    FL_OBJECT(HapticManager, Singleton<HapticManager>)
public:
    // Nothing while haptics are off or for a kind outside the table.
    static void Haptic(HapticTypes i_Haptic);
};
