#include "game/template/Shop.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"

FL_REGISTER(Shop)

int Shop::LockedCount() const {
    int n = 0;
    for (const auto& item : images) n += item && !item->IsUnlocked();
    return n;
}

int Shop::DrawLocked() const {
    const int locked = LockedCount();
    if (locked == 0) return -1;
    int k = fl::Random::Range(0, locked);
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] && !images[i]->IsUnlocked() && k-- == 0) return static_cast<int>(i);
    return -1;
}

void Shop::RandomUnlock() {
    const std::string name = "Shop '" + GetSceneObject()->Name() + "'";
    // A second tap during the animation would charge again for the same show.
    if (m_Animating) {
        fl::Log::Info(name + ": an unlock is already running", this);
        return;
    }
    if (LockedCount() == 0) {
        fl::Log::Warning(name + ": every item is unlocked already; nothing charged", this);
        return;
    }
    GameManager* game = GameManager::Instance();
    StorageManager* storage = StorageManager::Instance();
    if (!game || !storage) {
        fl::Log::Error(name + ": no game manager to take the money", this);
        return;
    }
    if (storage->PlayerMoney() < static_cast<float>(kUnlockPrice)) {
        fl::Log::Warning(name + ": an unlock costs " + std::to_string(kUnlockPrice) + ", the player has " +
                             std::to_string(static_cast<int>(storage->PlayerMoney())), this);
        return;
    }
    game->UpdateMoney(-kUnlockPrice);
    m_Animating = true;
    StartRoutine(ColorAnimation());
}

fl::Routine Shop::ColorAnimation() {
    float interval = changeInterval;
    if (!std::isfinite(interval) || interval < 0) {
        // Such a wait would never end and the paid unlock would never come.
        fl::Log::Error("Shop '" + GetSceneObject()->Name() + "': changeInterval must be 0 or more, got " +
                           std::to_string(changeInterval) + "; using 0", this);
        interval = 0;
    }
    const float t0 = fl::Time::ElapsedTime();
    while (fl::Time::ElapsedTime() - t0 < animationDuration) {
        const int drawn = DrawLocked();
        if (drawn >= 0) highlightedIndex = drawn;
        for (size_t i = 0; i < images.size(); ++i)
            if (ShopItem* item = images[i].Get())
                item->ChangeColor(static_cast<int>(i) == highlightedIndex ? m_HighLightColor : m_DefaultColor);
        co_await fl::WaitSeconds{interval};
    }
    co_await fl::WaitSeconds{interval};
    UnlockItem();
}

void Shop::UnlockItem() {
    m_Animating = false;
    auto valid = [this](int i) {
        return i >= 0 && i < static_cast<int>(images.size()) && images[static_cast<size_t>(i)] &&
               !images[static_cast<size_t>(i)]->IsUnlocked();
    };
    // The paid unlock always lands on a locked item, also when the show never drew one.
    if (!valid(highlightedIndex)) highlightedIndex = DrawLocked();
    if (!valid(highlightedIndex)) return;
    ShopItem* item = images[static_cast<size_t>(highlightedIndex)].Get();
    item->ChangeColor(m_DefaultColor);
    item->Unlock();
}

void Shop::OnDisabled() {
    // The routine stops with the shop; what was paid for is handed over at once.
    if (m_Animating) UnlockItem();
}
