/*
 * Runs the program from its command line to its exit code: 2 for unusable arguments or files,
 * otherwise the result of a validation or of a game session. RunGame prepares the stored values,
 * the random seed, an optional recording, the backend and the first scene, then hands the frame
 * loop a step callback and a closing one that reports the result and tears everything down.
 * ValidateLevelFiles instead steps the engine itself, with a new world and store for each level
 * file. Both work on global state (preferences, data folder, engine, random generator), so the
 * order of closing, redirecting and resetting matters throughout.
 */
#include "game/bot/Session.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetRoot.h"
#include "engine/backend/Backend.h"
#include "engine/backend/FrameLoop.h"
#include "engine/backend/LaunchOptions.h"
#include "engine/backend/TestScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Replay.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/monkey/Monkey.h"

namespace bot {

namespace {

// These three names are keys in the preferences and also in the start values of a replay; the two
// level keys name result fields too. Changing one breaks the match with existing recordings.
constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kHighScoreLevel = "HighScoreLevel";
constexpr const char* kPlayerMoney = "PlayerMoney";
constexpr int kGameSceneIndex = 1;
// A fixed step, so a validated level does not depend on the machine's speed; the 12,000 frames
// allowed below come to 200 s of game time.
constexpr float kBotFrameSeconds = 1.0f / 60.0f;
// Bounds a validation run of one level: planning, drawing and the longest flight the bot accepts.
constexpr int kMaxValidationFrames = 60 * 200;

// Counts decided levels through the game manager's state changes, whoever plays.
struct Tally {
    static inline int won = 0;
    static inline int lost = 0;
    // The state seen last, so that a notification without a change is not counted twice.
    static inline GameStates last = GameStates::Idle;
    static void OnState() {
        GameManager* game = GameManager::Instance();
        if (!game) return;
        const GameStates s = game->GameState();
        if (s == last) return;
        if (s == GameStates::GameComplete) ++won;
        if (s == GameStates::GameOver) ++lost;
        last = s;
    }
    // Resets before subscribing, and must be paired with End. The counts are static, so one
    // session at a time can be tallied.
    static void Begin() {
        won = lost = 0;
        last = GameStates::Idle;
        GameManager::OnGameStateChange.Add(&Tally::OnState);
    }
    static void End() { GameManager::OnGameStateChange.Remove(&Tally::OnState); }
};

// Nine significant digits are enough to bring back the same float, so amounts can be compared as
// text and restored exactly: 0.1f becomes 0.100000001.
std::string Money(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Reads the store currently in use, so it has to run before a replay's scratch store is closed.
SessionResult ReadResult() {
    SessionResult r;
    r.won = Tally::won;
    r.lost = Tally::lost;
    r.money = Money(fl::Prefs::GetFloat(kPlayerMoney, 0));
    r.level = fl::Prefs::GetInt(kCurrentLevel, 0);
    r.highScore = fl::Prefs::GetInt(kHighScoreLevel, 0);
    return r;
}

// A scratch folder that is removed with this object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-run-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place and creates the folder. If it fails,
        // the path stays empty, which is how callers can tell.
        if (mkdtemp(pattern.data())) m_Path = pattern;
    }
    ~ScratchDir() {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Natural order, so Level10 comes after Level9.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The casts are needed because isdigit is undefined for negative char values, which bytes
        // outside ASCII can be.
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            const std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // The longer run of digits is the larger number, so 9 comes before 10 without any
            // conversion that could overflow. Leading zeros count as length, which puts 007 after
            // 10.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name is the start of the other, or they are equal. The shorter goes first, and equal
    // names give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

// The path is relative to the asset root, which must be set first. Errors while looking count as
// not there.
bool SceneExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fl::AssetDatabase::Root() + "/" + path, ec);
}

// The build's start-up scene, or the built-in test scene while the build has none.
void LoadStartScene(const fl::LaunchOptions& o, const std::string& scene) {
    // A named scene wins over everything else, the test scene option included.
    if (!scene.empty()) {
        fl::SceneManager::LoadSceneFile(scene);
        return;
    }
    if (!o.testScene && fl::SceneManager::SceneCountInBuildSettings() > 0) {
        const std::string path = fl::SceneManager::ScenePathByBuildIndex(0);
        // Looked up before loading, so a build list that names an absent scene falls through to
        // the test scene.
        if (SceneExists(path)) {
            fl::SceneManager::LoadScene(0);
            return;
        }
        fl::Log::Info("The start-up scene \"" + path + "\" is not there yet: showing the test scene");
    } else if (!o.testScene) {
        fl::Log::Info("No scenes in the build list: showing the test scene");
    }
    fl::TestScene::Build();
}

// Formats with one decimal; OutcomeLine uses it for milliseconds as well.
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

std::string OutcomeLine(const LevelOutcome& o) {
    std::string line = "level " + std::to_string(o.number) + " (" + o.name + ", " + std::to_string(o.planes) +
                       (o.planes == 1 ? " plane" : " planes") + "): " + (o.won ? "won" : "lost");
    line += " after " + Seconds(o.gameSeconds) + " s of game time, planned in " + Seconds(o.planMs) + " ms";
    if (!o.won) line += ": " + o.reason;
    return line;
}

// Returns 0 only when there was at least one level file and all of them passed, so an empty levels
// folder counts as a failure.
int RunValidation(const fl::LaunchOptions& o, std::ostream& out) {
    const auto t0 = std::chrono::steady_clock::now();
    char head[160];
    // The column widths must match those of the row format below, or the table loses its
    // alignment.
    std::snprintf(head, sizeof head, "%-40s %-6s %-6s %-8s %9s %9s  %s", "level file", "load", "planes", "bot",
                  "plan ms", "total ms", "note");
    out << head << "\n";
    int passed = 0, loadBroken = 0;
    const auto rows = ValidateLevelFiles(o.scenePath, [&](const ValidationRow& r) {
        // snprintf cuts a long note to fit; the load errors are written separately and in full.
        char line[256];
        // A problem that kept the level from being played comes first, then the reason for a loss;
        // a win leaves the column blank.
        const std::string note = !r.problem.empty() ? r.problem : (r.outcome.won ? "" : r.outcome.reason);
        std::snprintf(line, sizeof line, "%-40s %-6s %-6d %-8s %9.1f %9.1f  %s", r.file.c_str(),
                      r.loadErrors.empty() ? "ok" : "errors", r.outcome.planes,
                      r.played && r.outcome.won ? "solved" : "FAILED", r.outcome.planMs, r.ms, note.c_str());
        out << line << "\n";
        for (const std::string& e : r.loadErrors) out << "    " << e << "\n";
        // Flushed for each level because a run can take long, and the finished rows should be
        // visible meanwhile.
        out.flush();
    });
    for (const ValidationRow& r : rows) {
        if (r.Passed()) ++passed;
        if (!r.loadErrors.empty()) ++loadBroken;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out << "validate-levels: " << rows.size() << " level files, " << passed << " passed, " << rows.size() - passed
        << " failed, " << loadBroken << " with load errors (" << Seconds(secs) << " s)\n";
    return !rows.empty() && passed == static_cast<int>(rows.size()) ? 0 : 1;
}

// What a session keeps until its loop ends. In a browser the loop outlives RunGame (FrameLoop::RunThen),
// so all of it lives on the heap, owned by the loop's callbacks.
struct SessionState {
    fl::LaunchOptions o;
    std::optional<fl::Replay> replay;
    // Declared before the backend and the bot, so it is destroyed after them and the folder
    // outlasts both.
    std::unique_ptr<ScratchDir> scratch;
    std::unique_ptr<fl::ReplayRecorder> recorder;
    std::unique_ptr<fl::PlatformBackend> backend;
    std::unique_ptr<LevelBot> player;
    size_t replayFrame = 0;
};

// The callbacks keep references to out and err, so both streams must live as long as the loop, not
// just as long as this call.
int RunGame(const fl::LaunchOptions& options, const fl::Replay* replayed, const BackendFactory& makeBackend,
            std::ostream& out, std::ostream& err) {
    auto st = std::make_shared<SessionState>();
    st->o = options;
    if (replayed) st->replay = *replayed;
    const fl::LaunchOptions& o = st->o;
    // Points into the copy held by st, not at the caller's replay. The callbacks may keep this
    // plain pointer because they hold st as well.
    const fl::Replay* replay = st->replay ? &*st->replay : nullptr;
    // A replay plays on a scratch data folder seeded with the values it started from, so the player's
    // own progress is never touched.
    auto& scratch = st->scratch;
    if (replay) {
        scratch = std::make_unique<ScratchDir>();
        if (scratch->Path().empty()) {
            err << "flightlines: cannot make a scratch folder for the replay\n";
            return 1;
        }
        // The order matters: the open store is closed, the folder is redirected, and only then are
        // the start values written, so they land in the scratch folder.
        fl::Prefs::Close();
        fl::DataPath::SetOverride(scratch->Path());
        // Money is stored as a float and everything else as an integer, and each has to be written
        // by its own type.
        for (const auto& [k, v] : replay->start) {
            if (k == kPlayerMoney) fl::Prefs::SetFloat(k, std::strtof(v.c_str(), nullptr));
            else fl::Prefs::SetInt(k, static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10)));
        }
    } else if (o.level > 0) {
        // Levels are counted from 1 on the command line and from 0 in the store, so --level 1
        // writes 0.
        fl::Prefs::SetInt(kCurrentLevel, o.level - 1);
    }
    // The shared generator takes 32 bits; a longer --seed is folded into them.
    uint32_t seed = static_cast<uint32_t>(o.seed ^ (o.seed >> 32));
    // A replay's seed comes first, then a given one, and otherwise the clock picks one.
    if (replay) seed = replay->seed;
    else if (!o.seedGiven)
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFFu);
    // Seeded before the scene loads, so numbers drawn during loading follow from the seed too.
    fl::Random::InitState(seed);
    const std::string scene = replay ? replay->scene : o.scenePath;

    auto& recorder = st->recorder;
    if (!o.recordPath.empty()) {
        recorder = std::make_unique<fl::ReplayRecorder>();
        fl::Replay& r = recorder->Recording();
        r.seed = seed;
        r.scene = scene;
        // Taken after --level has been applied and before the scene can change anything, so a
        // replay begins from the same values as this session.
        r.start = {{kCurrentLevel, std::to_string(fl::Prefs::GetInt(kCurrentLevel, 0))},
                   {kHighScoreLevel, std::to_string(fl::Prefs::GetInt(kHighScoreLevel, 0))},
                   {kPlayerMoney, Money(fl::Prefs::GetFloat(kPlayerMoney, 0))}};
    }

    auto& backend = st->backend;
    backend = makeBackend(o);
    fl::WindowOptions window;
    if (o.width > 0) {
        window.width = o.width;
        window.height = o.height;
    }
    window.hidden = o.headless;
    window.emulateNotch = o.safeArea;
    // The factory may return null, which is treated like a backend that fails to open.
    if (!backend || !backend->Open(window)) {
        err << "flightlines: cannot start the " << (backend ? backend->Name() : "window") << " backend (see the log above)\n";
        return 1;
    }

    // Subscribed before the scene loads, so a state change during loading is counted.
    Tally::Begin();
    LoadStartScene(o, scene);

    auto& player = st->player;
    if (o.autoplay) {
        LevelBot::Options bo;
        bo.levels = o.levels;
        player = std::make_unique<LevelBot>(bo);
        player->onLevel = [&out](const LevelOutcome& l) { out << OutcomeLine(l) << "\n" << std::flush; };
    }

    fl::FrameLoopOptions loop;
    loop.frames = o.frames;
    loop.screenshotPath = o.screenshotPath;
    // No window and no picture: only then may frames run as fast as they can be computed.
    const bool logicOnly = o.headless && !o.WantsScreenshot();
    // A screenshot always gets fixed frame times, so its picture does not depend on speed, but
    // stays paced. The bot and a replay get fixed and unpaced frames only when nothing is shown.
    loop.fixedFrameTime = o.WantsScreenshot() || ((o.autoplay || replay) && logicOnly);
    loop.unpaced = (o.autoplay || replay) && logicOnly;
    // Called before each step; returning false ends the loop without taking that step.
    loop.beforeStep = [st, replay](int, float& dt) {
        if (replay) {
            if (st->replayFrame >= replay->frames.size()) return false;
            const fl::ReplayFrame& f = replay->frames[st->replayFrame++];
            fl::FeedReplayFrame(f);
            // The recorded frame time replaces the loop's own, since the simulation has to advance
            // by the same amounts to end the same way.
            dt = f.dt;
        }
        if (st->player) {
            st->player->BeforeFrame();
            // Asked after the bot's turn, so the frame on which it finishes is neither recorded
            // nor stepped.
            if (st->player->Done()) return false;
        }
        // Comes last, once a replay has set dt and the bot has had its turn.
        if (st->recorder) st->recorder->Frame(dt);
        return true;
    };
    // What follows the loop; in a browser it runs from the loop's last frame (FrameLoop::RunThen).
    auto finish = [st, replay, &out, &err](int code) {
        const fl::LaunchOptions& o = st->o;
        auto& scratch = st->scratch;
        auto& recorder = st->recorder;
        auto& backend = st->backend;
        auto& player = st->player;
        // Unsubscribed before the engine is reset below, so state changes during teardown do not
        // reach the counts. The result is read next, while the session's store is still open.
        Tally::End();
        const SessionResult result = ReadResult();

        if (player) {
            const auto& outcomes = player->Outcomes();
            const int won = static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(), [](auto& l) { return l.won; }));
            if (!player->Stopped().empty()) out << "autoplay stopped: " << player->Stopped() << "\n";
            out << "autoplay: " << outcomes.size() << " levels played, " << won << " won, " << outcomes.size() - won
                << " lost; money " << result.money << ", stored level " << result.level << "\n";
            // std::max raises a success to 1 but keeps a higher code from the loop.
            if (!player->AllWon() || !player->Stopped().empty()) code = std::max(code, 1);
        }
        if (recorder) {
            // The outcome goes into the recording just before it is saved, so that a later replay
            // has something to compare with.
            recorder->Recording().result = result.Fields();
            std::string error;
            if (!fl::ReplayFile::Save(o.recordPath, recorder->Recording(), error)) {
                err << "flightlines: " << error << "\n";
                code = std::max(code, 1);
            } else {
                out << "recorded " << recorder->Recording().frames.size() << " frames to " << o.recordPath << "\n";
            }
            recorder.reset();
        }
        if (replay) {
            std::string diff;
            // Fields are compared as text, and each mismatch is listed with both values, as in
            // "lost 1 (recorded 0)".
            for (const auto& [k, v] : result.Fields()) {
                const std::string want = fl::Replay::Find(replay->result, k);
                if (want != v) diff += " " + k + " " + v + " (recorded " + (want.empty() ? "nothing" : want) + ")";
            }
            if (diff.empty()) {
                out << "replay: the same result (won " << result.won << ", lost " << result.lost << ", money "
                    << result.money << ", stored level " << result.level << ")\n";
            } else {
                out << "replay: the session ended differently:" << diff << "\n";
                code = std::max(code, 1);
            }
        }
        // The scene objects go first, while the backend is still open, and the backend closes
        // after them.
        fl::Engine::Get().Reset();
        backend->Close();
        // The store is closed and the redirect lifted before st lets go of the scratch folder, so
        // nothing still points into it when it is removed.
        if (scratch) {
            fl::Prefs::Close();
            fl::DataPath::ClearOverride();
        }
        return code;
    };
    // A monkey run takes the place of the frame loop but ends through the same closing steps. It
    // receives the whole --seed value, not the folded one.
    if (o.monkeyFrames > 0) return finish(Monkey::Run(*backend, {o.monkeyFrames, o.seed, o.monkeyWins}));
    return fl::FrameLoop::RunThen(*backend, loop, finish);
}

}  // namespace

// Used both to save a result and to check a replay against it. A field added here makes older
// recordings report a difference, since they hold nothing under that name.
std::vector<std::pair<std::string, std::string>> SessionResult::Fields() const {
    return {{"won", std::to_string(won)},
            {"lost", std::to_string(lost)},
            {"money", money},
            {kCurrentLevel, std::to_string(level)},
            {kHighScoreLevel, std::to_string(highScore)}};
}

std::vector<ValidationRow> ValidateLevelFiles(const std::string& scene, const std::function<void(const ValidationRow&)>& onRow) {
    std::vector<std::string> files;
    // rfind with position 0 matches only at the start of the path, so just the files under levels/
    // are kept.
    for (const std::string& f : fl::AssetDatabase::FindFiles(".prefab.json"))
        if (f.rfind("levels/", 0) == 0) files.push_back(f);
    std::sort(files.begin(), files.end(), NaturalLess);

    std::vector<ValidationRow> rows;
    // One folder for the whole run, with a numbered subfolder for each level. It must outlast the
    // last store used, which is why the redirect is lifted before returning.
    ScratchDir scratch;
    int n = 0;
    for (const std::string& file : files) {
        ValidationRow row;
        row.file = file;
        const auto t0 = std::chrono::steady_clock::now();
        // A fresh world and store for each level, so no level inherits another's state.
        fl::Prefs::Close();
        fl::DataPath::SetOverride(scratch.Path() + "/" + std::to_string(++n));
        fl::Engine::Get().Reset();
        fl::InputFeed::Clear();
        // The same seed for each level, so its result does not depend on which files came before
        // it.
        fl::Random::InitState(1);
        {
            // The entries are read right after loading the level and before the game scene loads,
            // so the scene's messages do not count against the file. Anything above plain
            // information is listed as a load error.
            fl::LogCapture capture;
            Level* level = fl::AssetDatabase::Load<Level>(file);
            for (const fl::LogEntry& e : capture.Entries())
                if (e.level != fl::LogLevel::Info) row.loadErrors.push_back(e.text);
            if (!level) {
                row.problem = "not a level (no Level component on its root)";
            } else {
                if (!scene.empty()) fl::SceneManager::LoadSceneFile(scene);
                else fl::SceneManager::LoadScene(kGameSceneIndex);
                // One step lets the scene start up before its game manager is looked for.
                fl::Engine::Get().Step(kBotFrameSeconds);
                GameManager* game = GameManager::Instance();
                if (!game) {
                    row.problem = "the game scene has no game manager";
                } else {
                    // The copy made at start-up goes at once, so it never shares a physics step with
                    // the level under test; the new one then opens as a first load, in Idle.
                    if (Level* first = game->CurrentLevel.Get()) fl::DestroyImmediate(first->GetSceneObject());
                    // With the tested level alone in the list, it is the one that LoadLevel opens.
                    game->Levels = {level};
                    game->LoadLevel();
                    LevelBot::Options bo;
                    bo.levels = 1;
                    LevelBot bot(bo);
                    // Mirrors the normal loop: the bot acts, then the engine steps. The frame
                    // limit ends a level on which the bot never finishes.
                    for (int frame = 0; frame < kMaxValidationFrames && !bot.Done(); ++frame) {
                        bot.BeforeFrame();
                        fl::Engine::Get().Step(kBotFrameSeconds);
                    }
                    if (!bot.Outcomes().empty()) {
                        row.outcome = bot.Outcomes().front();
                        row.played = true;
                    } else {
                        // Without an outcome, either the bot gave a reason for stopping or the
                        // frame limit ran out.
                        row.problem = bot.Stopped().empty() ? "no result" : bot.Stopped();
                    }
                }
            }
        }
        // Covers loading, planning and play together, unlike the planning time within the outcome.
        row.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The callback runs before the row is moved into the list, as the move would leave it
        // emptied.
        if (onRow) onRow(row);
        rows.push_back(std::move(row));
    }
    // The last level's world is torn down while its store is still in place; then the store closes
    // and the normal data folder returns.
    fl::Engine::Get().Reset();
    fl::Prefs::Close();
    fl::DataPath::ClearOverride();
    return rows;
}

int RunCommandLine(const std::vector<std::string>& args, const char* argv0, const BackendFactory& makeBackend,
                   std::ostream& out, std::ostream& err) {
    fl::LaunchOptions o;
    std::string error;
    if (!fl::LaunchArgs::Parse(args, o, error) || !fl::LaunchArgs::CheckPaths(o, error)) {
        err << "flightlines: " << error << "\n" << fl::LaunchArgs::Usage() << "\n";
        return 2;
    }
    // Answered before the assets are looked for, so help and version work where there are none.
    if (o.help) {
        out << fl::LaunchArgs::Usage() << "\n" << fl::LaunchArgs::Help();
        return 0;
    }
    if (o.version) {
        out << fl::LaunchArgs::Version() << "\n";
        return 0;
    }
    const char* envAssets = std::getenv("FLIGHTLINES_ASSETS");
    // getenv gives null for an unset variable, which cannot be turned into a string, so empty text
    // is passed instead.
    const fl::AssetRoot::Choice assets = fl::AssetRoot::Locate(o.assetsDir, envAssets ? envAssets : "",
                                                               fl::AssetRoot::ExecutablePath(argv0 ? argv0 : ""));
    if (!assets.ok) {
        err << "flightlines: " << assets.error << "\n";
        return 2;
    }
    // Has to come before the scene checks below, which look under this root.
    fl::AssetDatabase::SetRoot(assets.root);
    fl::Log::Info("Assets: " + assets.root);
    if (!o.scenePath.empty() && !SceneExists(o.scenePath)) {
        err << "flightlines: --scene " << o.scenePath << ": no such scene file under " << fl::AssetDatabase::Root() << "\n"
            << fl::LaunchArgs::Usage() << "\n";
        return 2;
    }
    fl::Replay replay;
    // Read and checked here, before a window opens or a stored value changes, so a bad replay file
    // ends with code 2 and no side effects on the session.
    if (!o.replayPath.empty()) {
        if (!fl::ReplayFile::Read(o.replayPath, replay, error)) {
            err << "flightlines: " << error << "\n";
            return 2;
        }
        // An empty scene name is accepted: it means that the recording began with the normal
        // start-up scene.
        if (!replay.scene.empty() && !SceneExists(replay.scene)) {
            err << "flightlines: " << o.replayPath << ": the recorded scene " << replay.scene << " does not exist\n";
            return 2;
        }
    }
    // Validation comes before a replay and needs no backend, so the factory is not called.
    if (o.validateLevels) return RunValidation(o, out);
    // The replay is local to this function; RunGame makes its own copy, because in a browser the
    // loop goes on after this call returns.
    return RunGame(o, o.replayPath.empty() ? nullptr : &replay, makeBackend, out, err);
}

}  // namespace bot
