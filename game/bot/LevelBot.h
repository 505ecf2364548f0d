#pragma once
// The level bot as a player: it taps the start button, plans every plane's route on the level the game
// shows (RoutePlanner), draws the routes through the input pipeline a finger takes (press on the plane's
// screen point, one pointer move per frame, release), waits for the result and taps on to the next level.
// It acts only through InputFeed, so a recording of its session replays without it.
//
// Frame-driven: call BeforeFrame() before every engine step; it queues that frame's input.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/bot/RoutePlanner.h"
#include "game/core/GameManager.h"

namespace bot {

struct LevelOutcome {
    int number = 0;     // as the screen shows it (stored level + 1)
    std::string name;   // the level template's name
    int planes = 0;
    bool planned = false;
    bool won = false;
    std::string reason;  // why not won
    double planMs = 0;   // planning time
    double wallMs = 0;   // from the level's start to its result
    float gameSeconds = 0;
    int forecasts = 0;
};

// The screen model of the live game: the main camera and the physics world.
ScreenModel LiveScreenModel(const LevelSurvey& survey);

// Builds the live screen model and plans the level the game shows now.
LevelPlan PlanCurrentLevel(LevelSurvey* surveyOut = nullptr);

// Draws a route through the input feed as the bot does: press, one move per frame, release; `stepFrame`
// runs one engine frame after each event.
void DrawRoute(const PlaneRoute& route, const std::function<void()>& stepFrame);

class LevelBot {
public:
    struct Options {
        int levels = 1;              // levels to play; 0 every level of the game's list
        float maxSecondsPerLevel = 150;  // game time from the first drawn frame to the result
        bool tapStart = true;        // press the start button when the game waits in Idle
    };
    LevelBot() : LevelBot(Options{}) {}
    explicit LevelBot(Options options);

    void BeforeFrame();
    bool Done() const { return m_Phase == Phase::Done; }
    // Every level played ended won (and at least one was played).
    bool AllWon() const;
    const std::vector<LevelOutcome>& Outcomes() const { return m_Outcomes; }
    // Told when a level has its result.
    std::function<void(const LevelOutcome&)> onLevel;
    // Why the bot stopped early, when it did (no game, no button, ...).
    const std::string& Stopped() const { return m_Stopped; }

private:
    enum class Phase { WaitGame, Settle, TapStart, Plan, Fly, Next, Done };
    struct Step {
        enum class Kind { Down, Move, Up, Idle } kind = Kind::Idle;
        fl::Vector2 at;
    };

    void Stop(const std::string& why);
    void Finish(bool won, const std::string& reason);
    bool CameraSettled();
    bool Tap(const char* method);
    void QueueTap(const fl::Vector2& at);

    Options m_Options;
    Phase m_Phase = Phase::WaitGame;
    std::vector<Step> m_Script;
    size_t m_ScriptAt = 0;
    int m_Wait = 0;
    int m_Still = 0;
    bool m_HaveCamera = false;
    fl::Vector3 m_CameraPos;
    fl::Vector3 m_CameraFwd;
    int m_TargetLevels = 0;
    int m_FlyFrames = 0;
    LevelOutcome m_Current;
    LevelPlan m_Plan;
    std::chrono::steady_clock::time_point m_LevelStart;
    float m_GameTimeAtStart = 0;
    std::vector<LevelOutcome> m_Outcomes;
    std::string m_Stopped;
    const void* m_Level = nullptr;  // the level copy being played, by identity only
    fl::Ref<GameManager> m_Game;
};

}  // namespace bot
