/*
 * Moves the game through its levels. Starting, winning and losing each write the game state, tell
 * the camera, raise their event and report to analytics, in that order. A load picks a template by
 * the number kept in StorageManager, destroys the current copy, creates a new one and ends in
 * LevelLoaded. m_FirstLoad steers that last step: still true, no live level was replaced and the
 * game waits in Idle; false, play starts at once.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/core/GameFlowCalls.h"
#include "game/core/StorageManager.h"

FL_REGISTER(GameManager)

namespace {
void NoHandler() {}
// Raising an event never finds it empty: each starts with a handler that does nothing.
fl::Event<> PresetEvent() {
    fl::Event<> e;
    e.Add(&NoHandler);
    return e;
}

void CallCamera(LevelCycleStep step) {
    // Calling an empty std::function throws, so the call is made only once a side is installed.
    if (auto& call = GameFlowCalls::CameraState()) call(step);
}
void CallAnalytics(LevelCycleStep step) {
    if (auto& call = GameFlowCalls::Analytics()) call(step);
}
}  // namespace

fl::Event<> GameManager::OnGameStateChange = PresetEvent();
fl::Event<> GameManager::OnLevelLoaded = PresetEvent();
fl::Event<> GameManager::OnLevelComplete = PresetEvent();
fl::Event<> GameManager::OnLevelFailed = PresetEvent();
fl::Event<> GameManager::OnLevelStarted = PresetEvent();
fl::Event<> GameManager::OnMoneyUpdate = PresetEvent();

void GameManager::SetGameState(GameStates value) {
    // Writing the same state again raises nothing; Init with an initGameState of Idle is such a
    // case, as m_GameState starts as Idle.
    if (value == m_GameState) return;
    m_GameState = value;
    OnGameStateChange();
}

void GameManager::Init() {
    fl::Application::SetTargetFrameRate(60);
    SetGameState(initGameState);
    m_FirstLoad = true;
    LoadLevelNoCoroutine();
}

// The keys form one else-if chain, so at most one acts per frame: E loads the next level, A the
// previous, R the stored one again, and C wins without loading.
void GameManager::Tick() {
    using fl::Input;
    using fl::KeyCode;
    if (Input::GetKeyDown(KeyCode::E)) {
        MoveStoredLevel(+1);
        m_FirstLoad = true;
        LoadLevelNoCoroutine();
    } else if (Input::GetKeyDown(KeyCode::A)) {
        MoveStoredLevel(-1);
        m_FirstLoad = true;
        LoadLevelNoCoroutine();
    } else if (Input::GetKeyDown(KeyCode::R)) {
        m_FirstLoad = true;
        LoadLevelNoCoroutine();
    } else if (Input::GetKeyDown(KeyCode::C)) {
        LevelCompleted();
    }
}

void GameManager::StartLevel() {
    SetGameState(GameStates::Playing);
    CallCamera(LevelCycleStep::Start);
    OnLevelStarted();
    CallAnalytics(LevelCycleStep::Start);
}

void GameManager::LevelCompleted() {
    // Stored before the state change and the events, so their handlers already read the next
    // level's number and a later LoadLevel needs no step of its own.
    MoveStoredLevel(+1);
    SetGameState(GameStates::GameComplete);
    CallCamera(LevelCycleStep::Complete);
    fl::Log::Info("LevelComplete");
    OnLevelComplete();
    CallAnalytics(LevelCycleStep::Complete);
}

void GameManager::LevelFailed() {
    SetGameState(GameStates::GameOver);
    CallCamera(LevelCycleStep::Fail);
    OnLevelFailed();
    CallAnalytics(LevelCycleStep::Fail);
}

void GameManager::LoadLevel() {
    m_FirstLoad = true;
    LoadLevelNoCoroutine();
}

void GameManager::Retry() {
    m_FirstLoad = true;
    // Takes back the step that LevelCompleted stored: winning level 4 stores 5, and Retry loads 4
    // again.
    MoveStoredLevel(-1);
    LoadLevelNoCoroutine();
}

void GameManager::LoadLevelNoCoroutine() {
    // Checked first, so a missing template leaves the level being played in place.
    Level* source = TemplateForStoredLevel();
    if (!source) return;
    RemoveCurrentLevel();
    CreateLevel(source);
}

fl::Routine GameManager::LoadLevelCoroutine() {
    // The same check as LoadLevelNoCoroutine's, before anything goes: no template, no replacement.
    if (!TemplateForStoredLevel()) co_return;
    RemoveCurrentLevel();
    co_await fl::WaitEndOfFrame{};
    // Looked up afresh because the stored level or the Levels list may have changed during the
    // wait; if no template is left, no level is created.
    if (Level* source = TemplateForStoredLevel()) CreateLevel(source);
}

void GameManager::RemoveCurrentLevel() {
    if (Level* current = CurrentLevel.Get(); current && current->IsAlive()) {
        fl::Destroy(current->GetSceneObject());
        // Cleared only when a live level was really removed. Callers set the flag to true
        // beforehand, so with nothing to remove it stays true and LevelLoaded goes to Idle.
        m_FirstLoad = false;
    }
}

void GameManager::CreateLevel(Level* source) {
    // Assigned before LevelLoaded runs, so event handlers find the new copy here, and Level routes
    // touches only for the copy this field names.
    CurrentLevel = fl::Instantiate(source);
    LevelLoaded();
}

Level* GameManager::TemplateForStoredLevel() const {
    if (Levels.empty()) {
        fl::Log::Error("GameManager: the Levels list is empty; no level was created", this);
        return nullptr;
    }
    int32_t n = StorageManager::Instance()->CurrentLevel();
    if (n < 0) {
        fl::Log::Warning("GameManager: the stored level " + std::to_string(n) + " is negative; playing level 0", this);
        n = 0;
    }
    // Levels repeat after the last one: with 3 templates, stored level 7 plays Levels[1]. The
    // negative case is handled first, since the cast would turn it into a huge number.
    const size_t index = static_cast<size_t>(n) % Levels.size();
    Level* source = Levels[index].Get();
    if (!source) {
        fl::Log::Error("GameManager: Levels[" + std::to_string(index) + "] is none; no level was created", this);
        return nullptr;
    }
    return source;
}

void GameManager::MoveStoredLevel(int step) {
    StorageManager* storage = StorageManager::Instance();
    // A negative value was written by something else and plays as level 0, so it counts as 0 here.
    const int64_t from = std::max<int64_t>(storage->CurrentLevel(), 0);
    // Added in 64 bits, so a step up from INT32_MAX is clamped instead of overflowing; a step down
    // from 0 stays 0.
    const int64_t to = std::clamp<int64_t>(from + step, 0, std::numeric_limits<int32_t>::max());
    storage->SetCurrentLevel(static_cast<int32_t>(to));
}

void GameManager::LevelLoaded() {
    if (m_FirstLoad) {
        SetGameState(GameStates::Idle);
        CallCamera(LevelCycleStep::FirstLoad);
    }
    OnLevelLoaded();
    if (!m_FirstLoad) StartLevel();
}

void GameManager::UpdateMoney() { UpdateMoney(MoneyEarningAmount); }

void GameManager::UpdateMoney(int Amount) {
    StorageManager* storage = StorageManager::Instance();
    storage->SetPlayerMoney(storage->PlayerMoney() + static_cast<float>(Amount));
    OnMoneyUpdate();
}
