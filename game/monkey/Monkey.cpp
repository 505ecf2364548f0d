/*
 * Drives the running game with synthetic input and stops at the first fault. MonkeyRun owns the
 * frame loop: it polls the backend, feeds new input, replays events due this frame, steps the
 * engine by 1/60 s, draws, and hands a state summary to MonkeyWatch. Input that spans frames, such
 * as a stroke or a key release, waits in a queue keyed by frame number. The watch keeps the fault,
 * and the loop ends once there is one. A log sink and a level-load listener are installed for the
 * run and must be taken down before the runner goes away.
 */
#include "game/monkey/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManager.h"
#include "game/core/IOManager.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/FinishLine.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/ui/UIButton.h"

using fl::Vector2;

// ---- checks ----

void MonkeyWatch::Fail(std::string why) {
    // The first fault is kept and later ones are dropped, since what follows is often a
    // consequence of it.
    if (m_Fault.empty()) m_Fault = std::move(why);
}

void MonkeyWatch::ErrorLine(const std::string& text) { Fail("an error was logged: " + text); }

bool MonkeyWatch::AfterFrame(int frame, const std::string& state, int64_t rss, const std::string& nonFinite) {
    // The checks run in this order, so a bad transform is the fault reported when several fail in
    // one frame.
    if (!nonFinite.empty()) Fail("frame " + std::to_string(frame) + ": a transform is not finite: " + nonFinite);
    // Frame 1 starts the clock whatever the state is. With the default limit of 7200 frames, a
    // state first seen at frame 10 passes at frame 7210 and fails at 7211.
    if (state != m_LastState || frame == 1) {
        m_LastState = state;
        m_StateSince = frame;
    } else if (frame - m_StateSince > m_Limits.stallFrames) {
        Fail("frame " + std::to_string(frame) + ": the game stayed in \"" + state + "\" for " +
             std::to_string(frame - m_StateSince) + " frames, longer than a level can last");
    }
    // A reading of 0 means unknown and is skipped. Each reading up to baselineFrame replaces the
    // baseline, so growth while the game warms up is not counted; if none arrived by then, the
    // first later one serves. Growth of exactly the limit still passes.
    if (rss > 0) {
        if (frame <= m_Limits.baselineFrame || m_Baseline == 0) m_Baseline = rss;
        else if (rss - m_Baseline > m_Limits.rssGrowthBytes)
            Fail("frame " + std::to_string(frame) + ": resident memory grew from " + std::to_string(m_Baseline >> 20) +
                 " MB to " + std::to_string(rss >> 20) + " MB, more than the " +
                 std::to_string(m_Limits.rssGrowthBytes >> 20) + " MB allowed");
    }
    return !Failed();
}

namespace {

// Walks from the object up to its root, putting each parent's name in front, which gives a path
// such as "Root/Wing/Tip".
std::string PathOf(const fl::SceneObject& o) {
    std::string path = o.Name();
    for (fl::Transform* t = o.GetTransform()->Parent(); t; t = t->Parent()) path = t->GetSceneObject()->Name() + "/" + path;
    return path;
}

bool Finite(const fl::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

std::string MonkeyWatch::FindNonFiniteTransform() {
    std::string found;
    fl::Engine::Get().ForEachObject(true, [&](fl::SceneObject& o) {
        // Once one is found the remaining objects are passed over, so the first in walking order
        // is the one named.
        if (!found.empty()) return;
        fl::Transform* t = o.GetTransform();
        // Both the local and the world position are tested, and position comes before rotation and
        // scale, so an object with several bad values is reported by the first of these.
        const char* what = !t->LocalPosition().IsFinite() || !t->Position().IsFinite() ? "position"
                           : !Finite(t->Rotation())                                     ? "rotation"
                           : !t->LocalScale().IsFinite()                                ? "scale"
                                                                                        : nullptr;
        if (what) found = PathOf(o) + ": " + what;
    });
    return found;
}

int64_t MonkeyWatch::ResidentBytes() {
    // The second field of statm is the resident size in pages, hence the multiplication by the
    // page size. The first is read only to get past it. Where the file cannot be opened or parsed
    // the result is 0, which AfterFrame treats as unknown.
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// ---- the run ----

namespace {

// Part of the state summary, so reloading the same level still counts as progress for the stall
// check. It belongs to the process and is not reset between runs.
int g_LevelLoads = 0;
void CountLevelLoad() { ++g_LevelLoads; }

// What the wins style stores through the save files, beside the preference values.
struct MonkeyProgress {
    int32_t Count = 0;
    template <class V>
    void Fields(V& v) {
        v("Count", Count);
    }
};
constexpr const char* kProgressSave = "monkey-progress";

constexpr fl::KeyCode kDeveloperKeys[] = {fl::KeyCode::E, fl::KeyCode::A, fl::KeyCode::R, fl::KeyCode::C};

class MonkeyRun {
public:
    // The backend is held by reference and must outlive the run. Random choices draw from the one
    // generator seeded here, so adding or reordering a draw changes everything a given seed does
    // afterwards.
    MonkeyRun(fl::PlatformBackend& backend, const MonkeyOptions& options)
        : m_Backend(backend), m_Options(options), m_Rng(options.seed) {}

    int Run() {
        // Info lines are dropped; warnings are printed only, while errors are printed and also
        // fail the run. The sink is in place before StartWins, so an error logged there fails the
        // run before its first frame.
        fl::Log::SetSink([this](const fl::LogEntry& e) {
            if (e.level == fl::LogLevel::Info) return;
            const bool error = e.level == fl::LogLevel::Error;
            std::fprintf(stderr, "[%s] %s%s%s%s\n", error ? "error" : "warning", e.text.c_str(),
                         e.context.empty() ? "" : " (", e.context.c_str(), e.context.empty() ? "" : ")");
            if (error) m_Watch.ErrorLine(e.text);
        });
        GameManager::OnLevelLoaded.Add(&CountLevelLoad);
        if (m_Options.winsOnly) StartWins();

        fl::Engine& engine = fl::Engine::Get();
        const auto start = std::chrono::steady_clock::now();
        int frame = 1;
        for (; frame <= m_Options.frames && !m_Watch.Failed(); ++frame) {
            m_Backend.PollEvents();
            if (m_Backend.CloseRequested()) break;
            m_Frame = frame;
            if (m_Options.winsOnly) FeedWins();
            else FeedRandom();
            // Follows the feeding and precedes the step, so the engine sees new and delayed events
            // of a frame together.
            RunDue();
            engine.Step(1.0f / 60.0f);
            m_Backend.Draw();
            m_Backend.Present();
            // Has to come after the step, because it reports what this frame stored.
            if (m_Options.winsOnly) ReportWins();
            // Memory is read once every 60 frames; the 0 passed on the others makes the watch skip
            // that check.
            m_Watch.AfterFrame(frame, Summary(), (frame % 60 == 0) ? MonkeyWatch::ResidentBytes() : 0,
                               MonkeyWatch::FindNonFiniteTransform());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        GameManager::OnLevelLoaded.Remove(&CountLevelLoad);
        // Releases still waiting in the queue will not run any more, so the feed is cleared of
        // whatever is held down.
        fl::InputFeed::Clear();
        // The sink captures this runner, so it must be removed before the runner is destroyed.
        fl::Log::ResetSink();

        // The loop variable is one past the last completed frame however the loop ended: 100 full
        // frames leave it at 101, and a close request seen in frame 5 leaves it at 5, giving 4.
        const int ran = frame - 1;
        std::string levels;
        for (int l : m_Visited) levels += (levels.empty() ? "" : " ") + std::to_string(l);
        std::printf("monkey: %d frames in %.1f s (%.0f frames per second), seed %" PRIu64 "\n", ran, seconds,
                    seconds > 0 ? ran / seconds : 0.0, m_Options.seed);
        std::printf("monkey: levels visited: %s (of %d), %d level loads\n", levels.empty() ? "none" : levels.c_str(),
                    m_LevelCount, g_LevelLoads);
        std::string states;
        for (int st : m_States)
            states += std::string(states.empty() ? "" : " ") + GameStateName(static_cast<GameStates>(st));
        std::printf("monkey: game states seen: %s\n", states.empty() ? "none" : states.c_str());
        if (m_Watch.Failed()) {
            std::printf("monkey: FAILED: %s\n", m_Watch.Fault().c_str());
            return 1;
        }
        std::printf("monkey: passed\n");
        return 0;
    }

private:
    // ---- scheduling: input events due at a later frame ----
    void At(int delay, std::function<void()> action) { m_Due.emplace(m_Frame + delay, std::move(action)); }

    // Runs everything due up to this frame, in frame order; actions for the same frame run in the
    // order they were queued, which keeps a stroke's moves ahead of its release. Each action is
    // moved out and erased before the call, so it may queue others.
    void RunDue() {
        while (!m_Due.empty() && m_Due.begin()->first <= m_Frame) {
            auto action = std::move(m_Due.begin()->second);
            m_Due.erase(m_Due.begin());
            action();
        }
    }

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(m_Rng); }
    int Between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_Rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_Rng); }

    // Anywhere on the screen, now and then a little beyond its edges.
    Vector2 RandomPoint() {
        const float w = static_cast<float>(fl::Screen::Width()), h = static_cast<float>(fl::Screen::Height());
        // One point in twenty is drawn from an area 40 pixels larger on every side.
        const float m = Chance(0.05) ? 40.0f : 0.0f;
        return {Uniform(-m, w + m), Uniform(-m, h + m)};
    }

    // Moves from a to b over `frames` frames with a little jitter, calling move(point) each frame.
    void Stroke(Vector2 a, Vector2 b, int frames, const std::function<void(Vector2)>& move) {
        for (int i = 1; i <= frames; ++i) {
            // Starts at 1/frames because the caller has already put the press at a. With 4 frames
            // the points lie at 0.25, 0.5, 0.75 and 1, each shifted by up to 3 pixels on each
            // axis.
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            Vector2 p{a.x + (b.x - a.x) * t + Uniform(-3, 3), a.y + (b.y - a.y) * t + Uniform(-3, 3)};
            At(i, [move, p] { move(p); });
        }
    }

    // ---- the random style ----
    void FeedRandom() {
        using fl::InputFeed;
        // m_MouseFree keeps one press from starting before the last is released. A press at frame
        // 100 with frames = 5 moves at 101 to 104, is released at 105, and lets the next start at
        // 106.
        if (m_Frame >= m_MouseFree && Chance(0.03)) {
            const int button = Chance(0.9) ? 0 : Between(1, 2);
            const Vector2 a = RandomPoint();
            // A value of 1 is a click in place, released on the next frame; larger values are
            // drags.
            const int frames = Chance(0.4) ? 1 : Between(2, 40);
            InputFeed::PointerDown(a, button);
            if (frames > 1) Stroke(a, RandomPoint(), frames - 1, [](Vector2 p) { InputFeed::PointerMove(p); });
            const Vector2 end = frames > 1 ? RandomPoint() : a;
            At(frames, [end, button] { InputFeed::PointerUp(end, button); });
            m_MouseFree = m_Frame + frames + 1;
        }
        if (m_Frame >= m_TouchFree && Chance(0.02)) {
            const int fingers = Between(1, 3);
            const int frames = Between(1, 50);
            for (int f = 0; f < fingers; ++f) {
                const Vector2 a = RandomPoint(), b = RandomPoint();
                // Fingers lift at different times: with frames = 10 each length is 5 to 10, so the
                // last possible end is at delay 11, before m_TouchFree opens at 13.
                const int length = std::max(1, frames - Between(0, frames / 2));
                InputFeed::TouchBegin(f, a);
                Stroke(a, b, length - 1 > 0 ? length - 1 : 1, [f](Vector2 p) { InputFeed::TouchMove(f, p); });
                const bool cancel = Chance(0.1);
                At(length + 1, [f, b, cancel] { cancel ? InputFeed::TouchCancel(f, b) : InputFeed::TouchEnd(f, b); });
            }
            m_TouchFree = m_Frame + frames + 3;
        }
        // Tested again after the block above, which moves m_TouchFree on, so a drag does not begin
        // in the frame that started random touches.
        if (m_Frame >= m_TouchFree && Chance(0.01)) DragPlane();
        if (m_Frame >= m_MouseFree && Chance(0.01)) TapButton();
        // On average one developer key every 300 frames, or five seconds of game time, which keeps
        // levels turning over well inside the stall limit.
        if (Chance(1.0 / 300.0)) PressKey(kDeveloperKeys[Between(0, 3)]);
        if (Chance(0.004)) PressKey(static_cast<fl::KeyCode>(Between(1, static_cast<int>(fl::KeyCode::RightControl))));
        if (Chance(0.002)) fl::InputFeed::SetGamepadAxis(Chance(0.5) ? "Horizontal" : "Vertical", Uniform(-1.5f, 1.5f));
    }

    void PressKey(fl::KeyCode key) {
        // A key already down is left alone, so each KeyDown gets its own KeyUp one to eight frames
        // later.
        if (m_KeysHeld.count(key)) return;
        m_KeysHeld.insert(key);
        fl::InputFeed::KeyDown(key);
        At(Between(1, 8), [this, key] {
            fl::InputFeed::KeyUp(key);
            m_KeysHeld.erase(key);
        });
    }

    // A finger from a plane towards a finish line (or anywhere), as a player draws a path.
    void DragPlane() {
        fl::Camera* camera = fl::Camera::Main();
        std::vector<RaycastLineDrawer*> planes = fl::FindObjectsOfType<RaycastLineDrawer>();
        if (!camera || planes.empty()) return;
        std::vector<FinishLine*> finishes = fl::FindObjectsOfType<FinishLine>();
        const fl::Vector3 from = camera->WorldToScreenPoint(planes[Between(0, static_cast<int>(planes.size()) - 1)]
                                                                ->GetTransform()
                                                                ->Position());
        Vector2 a{from.x, from.y};
        Vector2 b = RandomPoint();
        if (!finishes.empty() && Chance(0.8)) {
            const fl::Vector3 to = camera->WorldToScreenPoint(
                finishes[Between(0, static_cast<int>(finishes.size()) - 1)]->GetTransform()->Position());
            b = {to.x, to.y};
        }
        // Projecting a world point can yield values that are not finite; such a stroke is dropped
        // before any touch begins.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
        // Finger 4 is kept for these strokes, so they never cross the random fingers 0 to 2.
        const int frames = Between(10, 60);
        fl::InputFeed::TouchBegin(4, a);
        Stroke(a, b, frames, [](Vector2 p) { fl::InputFeed::TouchMove(4, p); });
        At(frames + 1, [b] { fl::InputFeed::TouchEnd(4, b); });
        m_TouchFree = m_Frame + frames + 3;
    }

    // A tap on the centre of a button, toggle or touch target that is on the screen now.
    void TapButton() {
        std::vector<fl::RectTransform*> targets;
        // Only objects with a RectTransform can be aimed at. An object found by more than one of
        // the searches below is listed once for each, and is then more likely to be picked.
        auto add = [&](fl::Component* c) {
            if (auto* r = fl::RectTransform::Of(c->GetSceneObject())) targets.push_back(r);
        };
        for (auto* b : fl::FindObjectsOfType<UIButton>()) add(b);
        for (auto* b : fl::FindObjectsOfType<fl::Button>()) add(b);
        for (auto* t : fl::FindObjectsOfType<fl::Toggle>()) add(t);
        if (targets.empty()) return;
        fl::Vector3 corners[4];
        targets[Between(0, static_cast<int>(targets.size()) - 1)]->GetWorldCorners(corners);
        // Corners 0 and 2 are opposite, so their average is the middle: (100, 200) and (300, 260)
        // give (200, 230).
        const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
        // Mouse and touch are equally likely, but a touch tap is given up while other touches are
        // in progress. The caller has already checked that the mouse is free.
        if (Chance(0.5)) {
            fl::InputFeed::PointerDown(centre);
            At(1, [centre] { fl::InputFeed::PointerUp(centre); });
            m_MouseFree = m_Frame + 2;
        } else if (m_Frame >= m_TouchFree) {
            fl::InputFeed::TouchBegin(5, centre);
            At(1, [centre] { fl::InputFeed::TouchEnd(5, centre); });
            m_TouchFree = m_Frame + 2;
        }
    }

    // ---- the wins style: C wins the level, then money and a save, each printed once stored ----
    void StartWins() {
        fl::Engine& engine = fl::Engine::Get();
        // The holder goes into the persistent scene rather than a level's, because m_Saves is a
        // plain pointer used for the whole run.
        fl::SceneObject* holder = engine.CreateObject("MonkeySaves", engine.PersistentScene());
        m_Saves = holder->AddComponent<IOManager>();
        MonkeyProgress progress;
        m_Saves->Load(kProgressSave, progress);
        m_SaveCount = progress.Count;
        StorageManager* storage = StorageManager::Instance();
        // Recorded as the starting point, so ReportWins speaks only of levels stored during this
        // run.
        m_StoredLevel = storage->CurrentLevel();
        m_StoredMoney = static_cast<int64_t>(storage->PlayerMoney());
        Print("start level=%d high=%d money=%" PRId64 " save=%d", m_StoredLevel, storage->HighScoreLevel(),
              m_StoredMoney, m_SaveCount);
    }

    void FeedWins() {
        if (!m_Game.Get()) m_Game = fl::FindObjectOfType<GameManager>();
        if (!m_Game.Get()) return;
        // An eight-frame cycle, with each key held for one frame: C goes down at frame 8 and up at
        // 9, R goes down at 13 and up at 14.
        switch (m_Frame % 8) {
            case 0: fl::InputFeed::KeyDown(fl::KeyCode::C); break;
            case 1: fl::InputFeed::KeyUp(fl::KeyCode::C); break;
            case 5: fl::InputFeed::KeyDown(fl::KeyCode::R); break;
            case 6: fl::InputFeed::KeyUp(fl::KeyCode::R); break;
            default: break;
        }
    }

    // Runs after the frame: whatever the frame stored is printed, then money and the save follow.
    void ReportWins() {
        StorageManager* storage = StorageManager::Instance();
        const int32_t level = storage->CurrentLevel();
        if (level == m_StoredLevel) return;
        m_StoredLevel = level;
        Print("level=%d", level);
        if (GameManager* game = m_Game.Get()) {
            game->UpdateMoney(1);
            m_StoredMoney = static_cast<int64_t>(storage->PlayerMoney());
            Print("money=%" PRId64, m_StoredMoney);
        }
        // The count moves on only when Save reports success. From 4 it tries 5; after a failure it
        // stays at 4 and the next stored level tries 5 again.
        MonkeyProgress progress{m_SaveCount + 1};
        if (m_Saves && m_Saves->Save(kProgressSave, progress)) {
            m_SaveCount = progress.Count;
            Print("save=%d", m_SaveCount);
        }
    }

    template <class... A>
    static void Print(const char* format, A... args) {
        std::printf("progress ");
        std::printf(format, args...);
        std::printf("\n");
        // Flushed line by line, so a value already reported is not lost in the buffer if the
        // process is killed.
        std::fflush(stdout);
    }

    // ---- the state summary the stall check watches ----
    std::string Summary() {
        if (!m_Game.Get()) m_Game = fl::FindObjectOfType<GameManager>();
        GameManager* game = m_Game.Get();
        // The text changes every 600 frames, so time without a game manager does not trip the
        // default stall limit of 7200.
        if (!game) return "no game manager, frame " + std::to_string(m_Frame / 600);
        m_LevelCount = static_cast<int>(game->Levels.size());
        const int32_t stored = StorageManager::Instance()->CurrentLevel();
        // The stored level may run past the number of levels, so it is wrapped: 12 with 10 levels
        // counts as level 2. A negative value counts as 0.
        if (m_LevelCount > 0) m_Visited.insert(std::max(stored, 0) % m_LevelCount);
        m_States.insert(static_cast<int>(game->GameState()));
        return "state " + std::to_string(static_cast<int>(game->GameState())) + ", stored level " +
               std::to_string(stored) + ", load " + std::to_string(g_LevelLoads);
    }

    fl::PlatformBackend& m_Backend;
    MonkeyOptions m_Options;
    std::mt19937_64 m_Rng;
    MonkeyWatch m_Watch;
    // Keyed by the frame at which the action is due.
    std::multimap<int, std::function<void()>> m_Due;
    std::set<fl::KeyCode> m_KeysHeld;
    std::set<int> m_Visited;
    std::set<int> m_States;
    int m_LevelCount = 0;
    int m_Frame = 0;
    // First frame at which a new mouse press may start; m_TouchFree is the same for random
    // touches, plane drags and touch taps alike.
    int m_MouseFree = 0;
    int m_TouchFree = 0;
    fl::Ref<GameManager> m_Game;
    IOManager* m_Saves = nullptr;
    int32_t m_StoredLevel = 0;
    int64_t m_StoredMoney = 0;
    int32_t m_SaveCount = 0;
};

}  // namespace

int Monkey::Run(fl::PlatformBackend& backend, const MonkeyOptions& options) {
    return MonkeyRun(backend, options).Run();
}
