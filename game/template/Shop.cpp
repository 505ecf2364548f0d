#include "game/template/Shop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"

FL_REGISTER(Shop)

void Shop::RandomUnlock() {
    const std::string name = "Shop '" + GetSceneObject()->Name() + "'";
    GameManager* game = GameManager::Instance();
    if (!game) {
        fl::Log::Error(name + ": no game manager to take the money", this);
        return;
    }
    // An inactive shop cannot run its show; taking the money then would buy nothing.
    if (!GetSceneObject()->ActiveInHierarchy()) {
        fl::Log::Error(name + ": the shop is inactive; nothing charged", this);
        return;
    }
    // The price is taken without a look at the balance: money can go below zero.
    game->UpdateMoney(-kUnlockPrice);
    const int show = ++m_ShowSerial;
    m_Shows.push_back({show, {}});
    const fl::RoutineHandle handle = StartRoutine(ColorAnimation(show));
    for (Show& s : m_Shows)
        if (s.serial == show) s.routine = handle;
}

fl::Routine Shop::ColorAnimation(int show) {
    float interval = changeInterval;
    if (!std::isfinite(interval) || interval < 0) {
        // Such a wait would never end and the paid unlock would never come.
        fl::Log::Error("Shop '" + GetSceneObject()->Name() + "': changeInterval must be 0 or more, got " +
                           std::to_string(changeInterval) + "; using 0", this);
        interval = 0;
    }
    const float t0 = fl::Time::ElapsedTime();
    while (fl::Time::ElapsedTime() - t0 < animationDuration) {
        // Unlocked items are drawn too, so an unlock can land on one again.
        highlightedIndex = fl::Random::Range(0, static_cast<int>(images.size()));
        for (size_t i = 0; i < images.size(); ++i)
            if (ShopItem* item = images[i].Get())
                item->ChangeColor(static_cast<int>(i) == highlightedIndex ? m_HighLightColor : m_DefaultColor);
        co_await fl::WaitSeconds{interval};
    }
    co_await fl::WaitSeconds{interval};
    std::erase_if(m_Shows, [show](const Show& s) { return s.serial == show; });
    UnlockItem();
}

void Shop::UnlockItem() {
    if (highlightedIndex < 0 || highlightedIndex >= static_cast<int>(images.size()) ||
        !images[static_cast<size_t>(highlightedIndex)]) {
        fl::Log::Warning("Shop '" + GetSceneObject()->Name() + "': no item at index " +
                             std::to_string(highlightedIndex) + " to unlock",
                         this);
        return;
    }
    ShopItem* item = images[static_cast<size_t>(highlightedIndex)].Get();
    item->ChangeColor(m_DefaultColor);
    item->Unlock();
}

void Shop::HandOverStoppedShows() {
    // Each paid show that was stopped before its end hands its item over once, here.
    while (true) {
        auto it = std::find_if(m_Shows.begin(), m_Shows.end(), [](const Show& s) { return !s.routine.IsRunning(); });
        if (it == m_Shows.end()) return;
        m_Shows.erase(it);
        UnlockItem();
    }
}

void Shop::OnEnabled() { HandOverStoppedShows(); }

void Shop::OnDisabled() {
    // Switching only the component off leaves its routines running: the shows go on and unlock at
    // their end. Still enabled here means the object is being deactivated or destroyed, and the
    // routines stop right after this step; stop them now and hand over what was paid for.
    if (!Enabled()) return;
    StopAllRoutines();
    HandOverStoppedShows();
}

// A shop switched off and then destroyed gets no disable step: its stopped shows are settled here.
void Shop::OnDestroyed() { HandOverStoppedShows(); }
