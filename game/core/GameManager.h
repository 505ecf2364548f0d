#pragma once
// Runs the game flow: the game state, the level cycle (load, start, win, fail, retry) and money.
// Every change is broadcast through class-wide events raised synchronously.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/core/GameStates.h"
#include "game/core/Level.h"
#include "game/core/MonoSingleton.h"

class GameManager : public OrvaneLibrary::Core::MonoSingleton<GameManager> {
    FL_OBJECT(GameManager, OrvaneLibrary::Core::MonoSingleton<GameManager>)
public:
    using GameEvent = void (*)();

    template <class V>
    void Fields(V& v) {
        v("initGameState", initGameState);
        v("CurrentLevel", CurrentLevel);
        v("Levels", Levels);
        v("MoneyEarningAmount", MoneyEarningAmount);
    }
    template <class M>
    static void Methods(M& m) {
        m("StartLevel", &GameManager::StartLevel);
        m("LevelCompleted", &GameManager::LevelCompleted);
        m("LevelFailed", &GameManager::LevelFailed);
        m("LoadLevel", &GameManager::LoadLevel);
        m("Retry", &GameManager::Retry);
        m("UpdateMoney", static_cast<void (GameManager::*)()>(&GameManager::UpdateMoney));
    }

    int ExecutionOrder() const override { return -50; }

    GameStates GameState() const { return m_GameState; }
    // Raises OnGameStateChange when the value changes.
    void SetGameState(GameStates value);

    void StartLevel();
    void LevelCompleted();
    void LevelFailed();
    // After a win this creates the next level, after a failure the same one again.
    void LoadLevel();
    // One level back (never below 0), then load it.
    void Retry();
    // The same replacement as LoadLevel's, spread over two frames: the old level goes at once, the
    // new one comes at the end of the frame. Start it with StartRoutine. Without a template to play
    // (checked first) the current level stays.
    fl::Routine LoadLevelCoroutine();
    // Adds MoneyEarningAmount to the stored money.
    void UpdateMoney();
    void UpdateMoney(int Amount);

    void Tick() override;

    fl::Ref<Level> CurrentLevel;
    std::vector<fl::Ref<Level>> Levels;
    int32_t MoneyEarningAmount = 0;

    static fl::Event<> OnGameStateChange;
    static fl::Event<> OnLevelLoaded;
    static fl::Event<> OnLevelComplete;
    static fl::Event<> OnLevelFailed;
    static fl::Event<> OnLevelStarted;
    static fl::Event<> OnMoneyUpdate;

protected:
    void Init() override;

private:
    void LoadLevelNoCoroutine();
    void LevelLoaded();
    // Step 1 of a level replacement: the current copy goes at the end of the frame.
    void RemoveCurrentLevel();
    // Steps 3 and 4: create a copy of the template, then finish the load.
    void CreateLevel(Level* source);
    // Step 2: the template to play for the stored level, or none (with an error) when there is none.
    Level* TemplateForStoredLevel() const;
    // Stored level one step up or down, kept within 0..INT32_MAX.
    static void MoveStoredLevel(int step);

    GameStates initGameState = GameStates::Idle;
    bool m_FirstLoad = false;
    GameStates m_GameState = GameStates::Idle;
};
