#pragma once
// The player's progress and switches, kept in memory and written straight through to the preference store.
#include <cstdint>

#include "engine/core/Event.h"
#include "game/core/Singleton.h"

class StorageManager : public Singleton<StorageManager> {
    FL_OBJECT(StorageManager, Singleton<StorageManager>)
public:
    using CoinsAmountChangedEvent = void (*)(float i_CoinsAmount);

    // Level counter from 0; not bounded by the number of levels.
    int32_t CurrentLevel() const;
    // Also raises HighScoreLevel when the new value is higher.
    void SetCurrentLevel(int32_t value);
    int32_t HighScoreLevel() const;
    void SetHighScoreLevel(int32_t value);
    float PlayerMoney() const;
    // Raises OnMoneyAmountChanged with the new total.
    void SetPlayerMoney(float value);
    bool HapticsOn() const;
    void SetHapticsOn(bool value);
    bool SoundOn() const;
    void SetSoundOn(bool value);
    // Shape marks beside the colours, for players who tell colours apart badly; off by default.
    bool ColourBlindOn() const;
    void SetColourBlindOn(bool value);

    void MoneyAmountChanged(float i_Amount);

    static fl::Event<float> OnMoneyAmountChanged;
};
