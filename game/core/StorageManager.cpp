/*
 * Serves the player's progress and settings from one cached copy of the preference store. Getters
 * go through Current, which reloads all six values when the store's revision differs from the one
 * noted in the copy. Setters go through WriteThrough, which changes store and copy together and
 * then notes the new revision. The copy is shared by the whole file, not held per StorageManager
 * object.
 */
#include "game/core/StorageManager.h"

#include "engine/core/Register.h"
#include "engine/storage/Prefs.h"

FL_REGISTER(StorageManager)

namespace {
// These names are the keys of saved data: changing one makes players' stored values read as the
// defaults.
constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kHighScoreLevel = "HighScoreLevel";
constexpr const char* kPlayerMoney = "PlayerMoney";
constexpr const char* kHapticsOn = "_HapticsOn";
constexpr const char* kSoundOn = "_SoundOn";
constexpr const char* kColourBlindOn = "_ColourBlindOn";

// Does nothing; it gives the money event a handler from the start.
void NoMoneyHandler(float) {}
fl::Event<float> MakeMoneyEvent() {
    fl::Event<float> e;
    e.Add(&NoMoneyHandler);
    return e;
}
}  // namespace

fl::Event<float> StorageManager::OnMoneyAmountChanged = MakeMoneyEvent();

// Every value lives in memory and is written through, so a sound, a haptic or a coin in a frame reads
// no database. The copy is read again whenever anything else wrote to the store since it was taken.
namespace {
struct Cached {
    // The highest 64-bit value, which a store's revision won't match in practice, so the first
    // read loads everything.
    uint64_t revision = ~uint64_t{0};
    int32_t currentLevel = 0;
    int32_t highScoreLevel = 0;
    float playerMoney = 0.0f;
    bool hapticsOn = true;
    bool soundOn = true;
    bool colourBlindOn = false;
};

Cached g_Cached;

const Cached& Current() {
    if (g_Cached.revision != fl::Prefs::Revision()) {
        g_Cached.currentLevel = fl::Prefs::GetInt(kCurrentLevel, 0);
        g_Cached.highScoreLevel = fl::Prefs::GetInt(kHighScoreLevel, 0);
        g_Cached.playerMoney = fl::Prefs::GetFloat(kPlayerMoney, 0.0f);
        // Only a stored 1 means on: a missing key falls back to 1 and reads as on, while 0 or 2
        // reads as off.
        g_Cached.hapticsOn = fl::Prefs::GetInt(kHapticsOn, 1) == 1;
        g_Cached.soundOn = fl::Prefs::GetInt(kSoundOn, 1) == 1;
        g_Cached.colourBlindOn = fl::Prefs::GetInt(kColourBlindOn, 0) == 1;
        g_Cached.revision = fl::Prefs::Revision();
    }
    return g_Cached;
}

// Brings the copy up to date first, so after the write it is current again.
template <class Write>
void WriteThrough(Write write) {
    // Say the copy is from revision 5 and other code has moved the store to 6. Without this
    // refresh, our write would stamp the copy as 7 and hide that other change for good.
    Current();
    write();
    g_Cached.revision = fl::Prefs::Revision();
}
}  // namespace

int32_t StorageManager::CurrentLevel() const { return Current().currentLevel; }

void StorageManager::SetCurrentLevel(int32_t value) {
    WriteThrough([&] {
        fl::Prefs::SetInt(kCurrentLevel, value);
        g_Cached.currentLevel = value;
    });
    // The high score only follows upwards: with a high score of 3, setting level 5 raises it to 5,
    // and setting level 2 afterwards leaves it there.
    if (HighScoreLevel() < value) SetHighScoreLevel(value);
}

int32_t StorageManager::HighScoreLevel() const { return Current().highScoreLevel; }

// Stores the value as given, so a direct call can also lower the high score.
void StorageManager::SetHighScoreLevel(int32_t value) {
    WriteThrough([&] {
        fl::Prefs::SetInt(kHighScoreLevel, value);
        g_Cached.highScoreLevel = value;
    });
}

float StorageManager::PlayerMoney() const { return Current().playerMoney; }

void StorageManager::SetPlayerMoney(float value) {
    WriteThrough([&] {
        fl::Prefs::SetFloat(kPlayerMoney, value);
        g_Cached.playerMoney = value;
    });
    // Raised after store and copy are updated, so a handler that reads PlayerMoney gets the new
    // total. It is raised even if the amount is unchanged.
    MoneyAmountChanged(value);
}

bool StorageManager::HapticsOn() const { return Current().hapticsOn; }

void StorageManager::SetHapticsOn(bool value) {
    WriteThrough([&] {
        fl::Prefs::SetInt(kHapticsOn, value ? 1 : 0);
        g_Cached.hapticsOn = value;
    });
}

bool StorageManager::SoundOn() const { return Current().soundOn; }

void StorageManager::SetSoundOn(bool value) {
    WriteThrough([&] {
        fl::Prefs::SetInt(kSoundOn, value ? 1 : 0);
        g_Cached.soundOn = value;
    });
}

bool StorageManager::ColourBlindOn() const { return Current().colourBlindOn; }

void StorageManager::SetColourBlindOn(bool value) {
    WriteThrough([&] {
        fl::Prefs::SetInt(kColourBlindOn, value ? 1 : 0);
        g_Cached.colourBlindOn = value;
    });
}

// Only raises the event; calling it directly stores nothing.
void StorageManager::MoneyAmountChanged(float i_Amount) { OnMoneyAmountChanged(i_Amount); }
