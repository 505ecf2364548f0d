#include "game/ui/ScreenManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/gameplay/PlaneCalls.h"

FL_REGISTER(ScreenManager)

namespace {
const bool s_KeyPanelInstalled = [] {
    ScreenManager::InstallKeyPanelCall();
    return true;
}();
}  // namespace

void ScreenManager::InstallKeyPanelCall() {
    PlaneCalls::KeyPanel() = []() -> KeyCollecting* {
        // A plane picking up a key must not make a screen manager appear where the scene has none.
        ScreenManager* manager = IsInstanceNull() ? fl::FindObjectOfType<ScreenManager>() : Instance();
        if (manager && manager->KeyCoollecting) return manager->KeyCoollecting.Get();
        return fl::FindObjectOfType<KeyCollecting>();
    };
}

GameStates ScreenManager::GameState() const {
    GameManager* game = GameManager::Instance();
    return game ? game->GameState() : GameStates::Idle;
}

void ScreenManager::OnEnabled() {
    // A second manager is on its way out: it must not close the first one's screens.
    if (m_IsDestroyed) return;
    GameManager::OnGameStateChange.Add(this, &ScreenManager::UpdateScreenStates);
    UpdateScreenStates();
}

void ScreenManager::OnDisabled() {
    Super::OnDisabled();
    GameManager::OnGameStateChange.Remove(this, &ScreenManager::UpdateScreenStates);
    // A disabled manager shows nothing more, not even what was waiting.
    StopWaitingOpens();
}

void ScreenManager::StopWaitingOpens() {
    for (const fl::RoutineHandle& open : m_OpenRoutines) StopRoutine(open);
    m_OpenRoutines.clear();
    m_Couroutine = {};
}

void ScreenManager::UpdateScreenStates() {
    StopWaitingOpens();

    const GameStates state = GameState();
    // Indexes: opening or closing a screen runs its enable or disable steps, which may change the list.
    for (size_t i = 0; i < m_Screens.size(); ++i) {
        ScreenBase* screen = m_Screens[i].Get();
        if (!screen) continue;
        if (screen->ScreenState == state) OpenScreen(screen);
        else CloseScreen(screen);
    }
}

void ScreenManager::OpenScreen(ScreenBase* i_Screen) {
    if (!i_Screen) return;
    const GameStates state = GameState();
    float delay = 0;
    if (const float* entry = m_ScreenDelays.Find(state)) {
        delay = *entry;
        if (!std::isfinite(delay) || delay < 0) {
            fl::Log::Error("ScreenManager '" + GetSceneObject()->Name() + "': the screen delay of game state " +
                               std::to_string(static_cast<int>(state)) + " is " + std::to_string(delay) +
                               "; the screens open without delay",
                           this);
            delay = 0;
        }
    }
    std::erase_if(m_OpenRoutines, [](const fl::RoutineHandle& h) { return !h.IsRunning(); });
    m_Couroutine = StartRoutine(OpenScreenCoroutine(delay, i_Screen));
    if (m_Couroutine.IsRunning()) m_OpenRoutines.push_back(m_Couroutine);
}

fl::Routine ScreenManager::OpenScreenCoroutine(float i_Delay, fl::Ref<ScreenBase> i_Screen) {
    // Real time: a paused game (time scale 0) still shows its screens.
    co_await fl::WaitRealSeconds{i_Delay};
    if (ScreenBase* screen = i_Screen.Get()) screen->GetSceneObject()->SetActive(true);
}

void ScreenManager::CloseScreen(ScreenBase* i_Screen) {
    if (i_Screen) i_Screen->GetSceneObject()->SetActive(false);
}

fl::RoutineHandle ScreenManager::Couroutine() const {
    return m_Couroutine.IsRunning() ? m_Couroutine : fl::RoutineHandle{};
}
