// A committed preference write through our store, against raw SQLite doing the same write in the
// same run: a file in write-ahead-log mode with synchronous NORMAL, the same table and a prepared
// INSERT OR REPLACE. The ratio is what the store costs over SQLite itself (goal: at most 1.3).
// A coin pickup (the game's money update through StorageManager) is measured the same way. Our
// store folds its log in at the end of a frame rather than inside a write; that work is timed too.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/core/StorageManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A scratch folder for the run, removed afterwards.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_Path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    std::string File(const char* name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Per-write times of both sides and what ours costs over the peer.
void ReportPerWrite(benchmark::State& state, double oursTime, double rawTime, double writes) {
    state.counters["ours_us"] = oursTime / writes * 1e6;
    state.counters["raw_us"] = rawTime / writes * 1e6;
    state.counters["ratio"] = rawTime > 0 ? oursTime / rawTime : 0;
}

// The bare peer: the same table, the same statement, WAL and synchronous NORMAL.
class RawStore {
public:
    explicit RawStore(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_Db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(m_Db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &m_Set, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(m_Set);
        sqlite3_close_v2(m_Db);
    }
    bool SetInt(const char* key, int value) {
        sqlite3_bind_text(m_Set, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(m_Set, 2, 1);
        sqlite3_bind_int(m_Set, 3, value);
        const bool done = sqlite3_step(m_Set) == SQLITE_DONE;
        sqlite3_reset(m_Set);
        sqlite3_clear_bindings(m_Set);
        return done;
    }

private:
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Set = nullptr;
};

void BM_CommittedWriteVersusRawSqlite(benchmark::State& state) {
    Scratch dir;
    fl::PreferenceStore ours(dir.File("ours.db"));
    RawStore raw(dir.File("raw.db"));
    if (!ours.IsPersistent()) {
        state.SkipWithError("the store could not open its file");
        return;
    }
    constexpr int kBatch = 64;
    double oursTime = 0, rawTime = 0;
    int value = 0;
    for (auto _ : state) {
        // Alternating batches, so both see the same machine state.
        auto a = Clock::now();
        for (int i = 0; i < kBatch; ++i) ours.SetInt("PlayerMoney", ++value);
        // What the end of a frame does; the peer folds its log in inside the write that fills it.
        if (ours.CheckpointDue()) ours.Flush();
        auto b = Clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(raw.SetInt("PlayerMoney", ++value));
        auto c = Clock::now();
        oursTime += Seconds(a, b);
        rawTime += Seconds(b, c);
    }
    ReportPerWrite(state, oursTime, rawTime, static_cast<double>(state.iterations()) * kBatch);
}
BENCHMARK(BM_CommittedWriteVersusRawSqlite)->Unit(benchmark::kMillisecond);

// A coin pickup reads the money, writes the new total and raises the money event; the peer does
// the one raw write, so the ratio also shows the read and the event.
void BM_CoinPickupVersusRawSqlite(benchmark::State& state) {
    Scratch dir;
    fl::Log::SetQuiet(true);  // the singleton announces itself on every run
    fl::DataPath::SetOverride(dir.Path());
    fl::Prefs::Close();
    fl::Engine::Get().Reset();
    StorageManager* storage = StorageManager::Instance();
    RawStore raw(dir.File("raw.db"));
    constexpr int kBatch = 64;
    double oursTime = 0, rawTime = 0;
    int value = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        for (int i = 0; i < kBatch; ++i) storage->SetPlayerMoney(storage->PlayerMoney() + 1.0f);
        fl::Engine::Get().Step(1.0f / 60.0f);  // the frame ends: the log is folded in when it is due
        auto b = Clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(raw.SetInt("PlayerMoney", ++value));
        auto c = Clock::now();
        oursTime += Seconds(a, b);
        rawTime += Seconds(b, c);
    }
    ReportPerWrite(state, oursTime, rawTime, static_cast<double>(state.iterations()) * kBatch);
    fl::Engine::Get().Reset();
    fl::Prefs::Close();
    fl::DataPath::ClearOverride();
}
BENCHMARK(BM_CoinPickupVersusRawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
