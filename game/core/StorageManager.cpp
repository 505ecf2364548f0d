#include "game/core/StorageManager.h"

#include "engine/core/Register.h"
#include "engine/storage/Prefs.h"

FL_REGISTER(StorageManager)

namespace {
constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kHighScoreLevel = "HighScoreLevel";
constexpr const char* kPlayerMoney = "PlayerMoney";
constexpr const char* kHapticsOn = "_HapticsOn";
constexpr const char* kSoundOn = "_SoundOn";
constexpr const char* kColourBlindOn = "_ColourBlindOn";

void NoMoneyHandler(float) {}
fl::Event<float> MakeMoneyEvent() {
    fl::Event<float> e;
    e.Add(&NoMoneyHandler);
    return e;
}
}  // namespace

fl::Event<float> StorageManager::OnMoneyAmountChanged = MakeMoneyEvent();

int32_t StorageManager::CurrentLevel() const { return fl::Prefs::GetInt(kCurrentLevel, 0); }

void StorageManager::SetCurrentLevel(int32_t value) {
    fl::Prefs::SetInt(kCurrentLevel, value);
    if (HighScoreLevel() < value) SetHighScoreLevel(value);
}

int32_t StorageManager::HighScoreLevel() const { return fl::Prefs::GetInt(kHighScoreLevel, 0); }

void StorageManager::SetHighScoreLevel(int32_t value) { fl::Prefs::SetInt(kHighScoreLevel, value); }

float StorageManager::PlayerMoney() const { return fl::Prefs::GetFloat(kPlayerMoney, 0.0f); }

void StorageManager::SetPlayerMoney(float value) {
    fl::Prefs::SetFloat(kPlayerMoney, value);
    MoneyAmountChanged(value);
}

bool StorageManager::HapticsOn() const { return fl::Prefs::GetInt(kHapticsOn, 1) == 1; }

void StorageManager::SetHapticsOn(bool value) { fl::Prefs::SetInt(kHapticsOn, value ? 1 : 0); }

bool StorageManager::SoundOn() const { return fl::Prefs::GetInt(kSoundOn, 1) == 1; }

void StorageManager::SetSoundOn(bool value) { fl::Prefs::SetInt(kSoundOn, value ? 1 : 0); }

bool StorageManager::ColourBlindOn() const { return fl::Prefs::GetInt(kColourBlindOn, 0) == 1; }

void StorageManager::SetColourBlindOn(bool value) { fl::Prefs::SetInt(kColourBlindOn, value ? 1 : 0); }

void StorageManager::MoneyAmountChanged(float i_Amount) { OnMoneyAmountChanged(i_Amount); }
