/*
 * Plays levels by feeding pointer events into the game one frame at a time. BeforeFrame is a state
 * machine: it waits for the game, lets the camera come to rest, taps start if needed, plans,
 * draws, watches the flight and taps on to the next level. Taps and drawings are queued in
 * m_Script, and the phases stand still until that is used up. Planning combines a snapshot of the
 * level with a screen model that asks the live camera and physics. Finish records a level's
 * result, while Stop ends the session without one.
 */
#include "game/bot/LevelBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/ui/UIButton.h"

namespace bot {

namespace {

constexpr int kSettleFrames = 5;
constexpr int kMaxSettleWait = 300;
constexpr int kMaxButtonWait = 600;
constexpr float kViewMargin = 0.25f;  // viewport share past the edge where a plane may still be seen

// The longer suffix is tried first so that the space goes too: "Level 3 (Clone)" becomes "Level
// 3". A name that is nothing but a suffix is not cut to an empty string.
std::string Stripped(std::string name) {
    for (const char* suffix : {" (Clone)", "(Clone)"})
        if (name.size() > std::string(suffix).size() && name.ends_with(suffix))
            name.resize(name.size() - std::string(suffix).size());
    return name;
}

}  // namespace

// The functions hold raw camera and plane pointers and the current screen size, so the model must
// not outlive the scene or a resize. Masks, finish lines and planes are copied in survey order, so
// a plane's survey index is also its index here.
ScreenModel LiveScreenModel(const LevelSurvey& survey) {
    ScreenModel m;
    fl::Camera* camera = fl::Camera::Main();
    if (!camera) return m;
    std::vector<uint32_t> masks;
    std::vector<const fl::Transform*> finishes;
    std::vector<RaycastLineDrawer*> planes;
    for (const PlaneSurvey& p : survey.planes) {
        masks.push_back(p.lineMask);
        fl::SceneObject* f = p.plane->FinishLineObject();
        finishes.push_back(f && !survey.noFinishLine ? f->GetTransform() : nullptr);
        planes.push_back(p.plane);
    }
    const float w = static_cast<float>(fl::Screen::Width()), h = static_cast<float>(fl::Screen::Height());
    m.toScreen = [camera, w, h](const fl::Vector3& world, fl::Vector2& screen) {
        const fl::Vector3 s = camera->WorldToScreenPoint(world);
        screen = {s.x, s.y};
        // Refuses points behind the camera or within a pixel of the edge, though screen is filled
        // in either way. At a width of 1080, x may run from 1 to 1079.
        return s.z > 0 && s.x >= 1 && s.y >= 1 && s.x <= w - 1 && s.y <= h - 1;
    };
    m.cast = [camera, masks, finishes](int plane, const fl::Vector2& screen) {
        RayLanding land;
        fl::RaycastHit hit;
        const fl::Ray ray = camera->ScreenPointToRay(fl::Vector3(screen.x, screen.y, 0));
        if (!fl::Physics::Raycast(ray, hit, fl::Mathf::Infinity, fl::LayerMask{masks[plane]})) return land;
        land.hit = true;
        land.point = hit.point;
        // The snap collider is a direct child of the finish line, hence the look at the parent.
        // The null check matters: a root object's null parent would otherwise equal a null finish
        // and end the path.
        if (finishes[plane] && hit.transform && hit.transform->Parent() == finishes[plane]) {
            land.ownFinish = true;
            land.point = hit.transform->Position();
        }
        return land;
    };
    m.inView = [camera](const fl::Vector3& world) {
        const fl::Vector3 v = camera->WorldToViewportPoint(world);
        return v.z > 0 && v.x > -kViewMargin && v.x < 1 + kViewMargin && v.y > -kViewMargin && v.y < 1 + kViewMargin;
    };
    m.pressHits = [camera, planes](int plane, const fl::Vector2& screen) {
        fl::RaycastHit hit;
        const fl::Ray ray = camera->ScreenPointToRay(fl::Vector3(screen.x, screen.y, 0));
        // Passes no line mask, unlike cast: the first collider met takes the press, so an object
        // in front of the plane makes this false. Colliders on the plane's child objects count as
        // the plane.
        if (!fl::Physics::Raycast(ray, hit) || !hit.collider) return false;
        return hit.collider->GetComponentInParent<RaycastLineDrawer>() == planes[plane];
    };
    return m;
}

LevelPlan PlanCurrentLevel(LevelSurvey* surveyOut) {
    LevelPlan plan;
    GameManager* game = GameManager::Instance();
    Level* level = game ? game->CurrentLevel.Get() : nullptr;
    if (!level) {
        plan.reason = "the game shows no level";
        return plan;
    }
    if (!fl::Camera::Main()) {
        plan.reason = "the scene has no camera";
        return plan;
    }
    // Bounds and rays read the physics world, which can lag behind transforms moved this frame;
    // without the sync, planning could work from old positions.
    fl::Physics::SyncTransforms();
    LevelSurvey survey = SurveyLevel(*level);
    plan = PlanLevel(survey, LiveScreenModel(survey));
    if (surveyOut) *surveyOut = std::move(survey);
    return plan;
}

// Keeps the timing of the bot's own script, one event per frame plus an extra frame after the
// release: a route of 10 points takes 12 frames.
void DrawRoute(const PlaneRoute& route, const std::function<void()>& stepFrame) {
    if (route.screens.empty()) return;
    fl::InputFeed::PointerDown(route.screens.front());
    stepFrame();
    for (size_t i = 1; i < route.screens.size(); ++i) {
        fl::InputFeed::PointerMove(route.screens[i]);
        stepFrame();
    }
    fl::InputFeed::PointerUp(route.screens.back());
    stepFrame();
    stepFrame();
}

LevelBot::LevelBot(Options options) : m_Options(options) {}

bool LevelBot::AllWon() const {
    if (m_Outcomes.empty()) return false;
    return std::all_of(m_Outcomes.begin(), m_Outcomes.end(), [](const LevelOutcome& o) { return o.won; });
}

void LevelBot::Stop(const std::string& why) {
    m_Stopped = why;
    m_Phase = Phase::Done;
}

// Compares the camera with the previous call, so call it once per frame. The very first call only
// stores a pose; if nothing moves, the sixth returns true. Routes are fixed screen points, so a
// camera that moves after planning would make them land elsewhere.
bool LevelBot::CameraSettled() {
    fl::Camera* camera = fl::Camera::Main();
    if (!camera) return false;
    const fl::Vector3 pos = camera->GetTransform()->Position();
    const fl::Vector3 fwd = camera->GetTransform()->Forward();
    if (m_HaveCamera && fl::Vector3::Distance(pos, m_CameraPos) < 1e-5f && fl::Vector3::Distance(fwd, m_CameraFwd) < 1e-6f)
        ++m_Still;
    else
        m_Still = 0;
    m_HaveCamera = true;
    m_CameraPos = pos;
    m_CameraFwd = fwd;
    return m_Still >= kSettleFrames;
}

// The idle step gives the game one more frame to react to the release before a phase reads its
// state.
void LevelBot::QueueTap(const fl::Vector2& at) {
    m_Script.push_back({Step::Kind::Down, at});
    m_Script.push_back({Step::Kind::Up, at});
    m_Script.push_back({Step::Kind::Idle, at});
}

// Taps the first shown, usable button wired to the game manager's `method`.
bool LevelBot::Tap(const char* method) {
    for (UIButton* b : fl::FindObjectsOfType<UIButton>()) {
        if (!b->IsActiveAndEnabled() || !b->interactable) continue;
        bool wired = false;
        for (const UIButtonEvent* e : {&b->OnMouseClick, &b->OnMouseDown, &b->OnMouseUp})
            for (const fl::PersistentCall& c : e->PersistentCalls()) wired = wired || c.method == method;
        if (!wired) continue;
        auto* rect = b->GetSceneObject()->GetComponent<fl::RectTransform>();
        if (!rect) continue;
        fl::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 are opposite, so their mean is the centre: (100, 40) and (300, 100) give
        // (200, 70). World corners serve directly as screen points, which needs a canvas laid out
        // in screen pixels.
        QueueTap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
        return true;
    }
    return false;
}

// wallMs runs from the start of planning and so includes planMs. The outcome is stored before
// onLevel runs, so the callback already finds it in Outcomes().
void LevelBot::Finish(bool won, const std::string& reason) {
    m_Current.won = won;
    m_Current.reason = reason;
    m_Current.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_LevelStart).count();
    m_Current.gameSeconds = fl::Time::ElapsedTime() - m_GameTimeAtStart;
    m_Outcomes.push_back(m_Current);
    if (onLevel) onLevel(m_Current);
    m_Wait = 0;
    m_Phase = Phase::Next;
}

void LevelBot::BeforeFrame() {
    // One step per frame, because the drawing records at most one point per frame and would lose
    // moves sent together.
    if (m_ScriptAt < m_Script.size()) {
        const Step& s = m_Script[m_ScriptAt++];
        switch (s.kind) {
            case Step::Kind::Down: fl::InputFeed::PointerDown(s.at); break;
            case Step::Kind::Move: fl::InputFeed::PointerMove(s.at); break;
            case Step::Kind::Up: fl::InputFeed::PointerUp(s.at); break;
            case Step::Kind::Idle: break;
        }
        if (m_ScriptAt == m_Script.size()) {
            m_Script.clear();
            m_ScriptAt = 0;
        }
        return;
    }
    // Looked up quietly: until the game scene is up there is none, and that is no error.
    if (!m_Game) m_Game = fl::FindObjectOfType<GameManager>();
    GameManager* game = m_Game.Get();
    // The phases from Settle on use game and CurrentLevel without testing them again, and this
    // guard is what allows it.
    if (m_Phase != Phase::WaitGame && m_Phase != Phase::Done && (!game || !game->CurrentLevel)) {
        Stop("the game manager or its level went away");
        return;
    }
    switch (m_Phase) {
        case Phase::WaitGame:
            if (game && game->CurrentLevel && fl::Camera::Main()) {
                m_TargetLevels = m_Options.levels > 0 ? m_Options.levels : static_cast<int>(game->Levels.size());
                m_Phase = Phase::Settle;
                m_Wait = 0;
            } else if (++m_Wait > kMaxButtonWait) {
                Stop("no game scene with a level and a camera came up");
            }
            return;
        case Phase::Settle: {
            const bool settled = CameraSettled();
            // A camera that keeps moving does not block the bot for good: when m_Wait reaches 300
            // it goes on with the pose it has.
            if (!settled && ++m_Wait < kMaxSettleWait) return;
            m_Wait = 0;
            // Idle with tapStart off matches no branch, so the bot stays in this phase until
            // something else starts the level.
            if (game->GameState() == GameStates::Playing) m_Phase = Phase::Plan;
            else if (game->GameState() == GameStates::Idle && m_Options.tapStart) m_Phase = Phase::TapStart;
            else if (game->GameState() != GameStates::Idle) Stop("the level was already decided before the bot played it");
            return;
        }
        case Phase::TapStart:
            if (game->GameState() == GameStates::Playing) {
                m_Phase = Phase::Settle;
                m_Still = 0;
                return;
            }
            // Tries at counts 0, 30, 60 and so on, since the button may show up late; frames spent
            // sending a tap are not counted. A try that finds no button stops the bot only past
            // 600, while taps that change nothing may go on to 1200.
            if (m_Wait++ % 30 == 0 && !Tap("StartLevel") && m_Wait > kMaxButtonWait) Stop("no start button is shown");
            if (m_Wait > kMaxButtonWait * 2) Stop("the start button does not start the level");
            return;
        case Phase::Plan: {
            m_Current = LevelOutcome{};
            m_LevelStart = std::chrono::steady_clock::now();
            m_GameTimeAtStart = fl::Time::ElapsedTime();
            Level* level = game->CurrentLevel.Get();
            m_Level = level;
            m_Current.number = std::max(StorageManager::Instance()->CurrentLevel(), 0) + 1;
            if (!game->Levels.empty()) {
                // Numbers past the end of the list wrap around: with 10 templates, number 12 gives
                // 11 % 10 = 1, the second one.
                const size_t index = static_cast<size_t>(m_Current.number - 1) % game->Levels.size();
                if (Level* t = game->Levels[index].Get()) m_Current.name = Stripped(t->GetSceneObject()->Name());
            }
            if (m_Current.name.empty()) m_Current.name = Stripped(level->GetSceneObject()->Name());
            m_Current.planes = static_cast<int>(level->Planes.size());
            const auto t0 = std::chrono::steady_clock::now();
            m_Plan = PlanCurrentLevel();
            m_Current.planMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            m_Current.forecasts = m_Plan.forecastsTried;
            m_Current.planned = m_Plan.solved;
            if (!m_Plan.solved) {
                Finish(false, "cannot solve: " + m_Plan.reason);
                return;
            }
            // All routes are queued at once, each with its own release and idle frame, so one
            // plane's drawing is over before the next press. Needs at least one screen point in
            // each route of a solved plan.
            for (const PlaneRoute& r : m_Plan.routes) {
                m_Script.push_back({Step::Kind::Down, r.screens.front()});
                for (size_t i = 1; i < r.screens.size(); ++i) m_Script.push_back({Step::Kind::Move, r.screens[i]});
                m_Script.push_back({Step::Kind::Up, r.screens.back()});
                m_Script.push_back({Step::Kind::Idle, r.screens.back()});
            }
            m_FlyFrames = 0;
            m_Phase = Phase::Fly;
            return;
        }
        case Phase::Fly: {  // the drawing script runs first (above); then the flight is watched
            // m_Level is only compared, never followed, since the level it pointed to may be gone.
            if (game->CurrentLevel.Get() != m_Level) {
                Finish(false, "the level was replaced before its result");
                return;
            }
            const GameStates state = game->GameState();
            if (state == GameStates::GameComplete) {
                Finish(true, "");
                return;
            }
            Level& level = *game->CurrentLevel.Get();
            if (state == GameStates::GameOver) {
                std::string crashed;
                for (const auto& p : level.Planes)
                    if (p && p->IsDead()) crashed += (crashed.empty() ? "" : ", ") + p->GetSceneObject()->Name();
                Finish(false, crashed.empty() ? "the level failed (a plane stopped short of its finish line)"
                                              : "the level failed: " + crashed + " crashed");
                return;
            }
            if (!level.AllLinesDrawn()) {
                // Every route was drawn, yet a plane has no path: the press did not reach it.
                std::string undrawn;
                for (const auto& p : level.Planes)
                    if (p && !p->IsLineDrawn) undrawn += (undrawn.empty() ? "" : ", ") + p->GetSceneObject()->Name();
                Finish(false, "the drawing did not take for " + undrawn);
                return;
            }
            // Drawing frames return before this point and are not counted. At a steady 1/60 s per
            // frame the default 150 s is used up after about 9000 watched frames.
            if (++m_FlyFrames * fl::Time::DeltaTime() > m_Options.maxSecondsPerLevel) {
                Finish(false, "no result after " + std::to_string(static_cast<int>(m_Options.maxSecondsPerLevel)) + " s");
                return;
            }
            return;
        }
        case Phase::Next:
            if (static_cast<int>(m_Outcomes.size()) >= m_TargetLevels || !m_Outcomes.back().won) {
                m_Phase = Phase::Done;
                return;
            }
            // Both tests are needed: the old level may still be in place after the win, and a new
            // one may not be playing yet. Clearing m_Still makes the camera come to rest again.
            if (game->CurrentLevel.Get() != m_Level && game->GameState() == GameStates::Playing) {
                m_Phase = Phase::Settle;
                m_Still = 0;
                m_Wait = 0;
                return;
            }
            if (m_Wait++ % 30 == 0) Tap("LoadLevel");
            if (m_Wait > kMaxButtonWait) Stop("no button leads to the next level");
            return;
        case Phase::Done: return;
    }
}

}  // namespace bot
