// The preference store on SQLite: opening and classifying a file (open, busy, unwritable, damaged),
// the read-only snapshot, moving a damaged file aside, and the prepared reads and writes. One
// concept, kept in one file because each open path decides what the write path may do next.
#include "engine/storage/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SqliteMemory.h"
#include "engine/core/DataPath.h"

namespace fl {
namespace {

// Before SQLite starts: a read or write of the store then reuses the memory of the one before.
[[maybe_unused]] const bool s_SqliteMemory = SqliteMemory::Install();

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

bool Exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// SQLite reads a null pointer as SQL NULL, even with a length of zero.
const char* Chars(std::string_view s) { return s.data() ? s.data() : ""; }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Runs one statement that yields at most a single text column per row.
bool Query(sqlite3* db, const char* sql, std::vector<std::string>& rows, std::string& reason, int& code) {
    rows.clear();
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    bool ok = code == SQLITE_DONE;
    if (!ok) reason = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (ok) code = SQLITE_OK;
    return ok;
}

bool IsBusy(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only what SQLite found in the bytes says the file is damaged; a file it cannot open, lock or
// write (permissions, a folder in the place of the log, a full disk) is left where it is.
bool IsDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The table must be exactly ours; a database with other tables and not ours belongs to someone else.
bool SchemaFits(sqlite3* db, bool& empty, std::string& reason, int& code) {
    std::vector<std::string> tables;
    if (!Query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
               tables, reason, code))
        return false;
    empty = tables.empty();
    if (empty) return true;
    bool ours = false;
    for (auto& t : tables) ours |= t == "prefs";
    if (!ours) {
        reason = "it holds other tables and no preference table";
        return false;
    }
    std::vector<std::string> columns;
    if (!Query(db, "SELECT name || ' ' || upper(type) || ' ' || pk FROM pragma_table_info('prefs') ORDER BY cid",
               columns, reason, code))
        return false;
    const std::vector<std::string> expected = {"key TEXT 1", "type INTEGER 0", "value  0"};
    if (columns != expected) {
        reason = "the preference table has the wrong columns";
        return false;
    }
    return true;
}

// Moves path and its journal files to a name that is not taken yet; returns the new name.
std::optional<std::string> MoveAside(const std::string& path, std::string& reason) {
    std::string base = path + ".corrupt-" + Timestamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
    if (Exists(path) && std::rename(path.c_str(), target.c_str()) != 0) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    // A stale log left next to a fresh file would be replayed into it; keep it with the old file.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string from = path + suffix;
        if (Exists(from) && std::rename(from.c_str(), (target + suffix).c_str()) != 0) {
            reason = std::string("cannot move ") + Quoted(from) + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    std::remove((path + "-shm").c_str());
    return target;
}

}  // namespace

struct PreferenceStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    bool Prepare(sqlite3* db) {
        auto prep = [db](const char* sql, sqlite3_stmt*& s) {
            return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK;
        };
        return prep("SELECT value FROM prefs WHERE key = ?1 AND type = ?2", get) &&
               prep("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", set) &&
               prep("SELECT 1 FROM prefs WHERE key = ?1", has) &&
               prep("DELETE FROM prefs WHERE key = ?1", remove) && prep("DELETE FROM prefs", clear);
    }

    ~Statements() {
        for (sqlite3_stmt* s : {get, set, has, remove, clear}) sqlite3_finalize(s);
    }
};

namespace {

// Leaves a cached statement reset and unbound however the caller leaves the scope.
class Use {
public:
    Use(sqlite3_stmt* stmt, std::string_view key) : m_Stmt(stmt) {
        // The key outlives the statement's use (bindings are cleared below), so SQLite need not copy it.
        sqlite3_bind_text(m_Stmt, 1, Chars(key), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    ~Use() {
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* m_Stmt;
};

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path)
    : m_Path(path),
      m_WriteFailures("Writing preferences to " + Quoted(path)),
      m_ReadFailures("Reading preferences from " + Quoted(path)) {
    std::string reason;
    Outcome outcome = OpenAt(path, reason);
    if (outcome == Outcome::Open) {
        m_Persistent = true;
        return;
    }
    if (outcome == Outcome::Busy) {
        // Another process holds the file: it is not broken, so leave it alone.
        Log::Error("Preferences file " + Quoted(path) + " is locked (" + reason +
                   "); keeping preferences in memory for this session");
        OpenInMemory();
        return;
    }
    // Only a regular file is ours to read or move: anything else in the way is left alone.
    if (!IsRegularFile(path)) {
        Log::Error("Cannot open or create preferences file " + Quoted(path) + " (" + reason +
                   "); keeping preferences in memory for this session");
        OpenInMemory();
        return;
    }
    if (outcome == Outcome::Unwritable) {
        std::string snapshotReason;
        Outcome snapshot = OpenSnapshot(path, snapshotReason);
        if (snapshot == Outcome::Open) {
            Log::Error("Preferences file " + Quoted(path) + " cannot be written (" + reason +
                       "); its values are used for this session, but changes will not be kept");
            return;
        }
        if (snapshot != Outcome::Damaged) {
            Log::Error("Preferences file " + Quoted(path) + " cannot be used (" + reason + ") nor read (" +
                       snapshotReason + "); keeping preferences in memory for this session");
            OpenInMemory();
            return;
        }
        reason = snapshotReason;
    }
    std::string moveReason;
    std::optional<std::string> aside = MoveAside(path, moveReason);
    if (!aside) {
        Log::Error("Preferences file " + Quoted(path) + " is damaged (" + reason + ") and cannot be moved aside (" +
                   moveReason + "); keeping preferences in memory for this session");
        OpenInMemory();
        return;
    }
    Log::Warning("Preferences file " + Quoted(path) + " is damaged (" + reason + "); moved it to " + Quoted(*aside) +
                 " and started a fresh one");
    if (OpenAt(path, reason) == Outcome::Open) {
        m_Persistent = true;
        return;
    }
    Log::Error("Cannot create preferences file " + Quoted(path) + " (" + reason +
               "); keeping preferences in memory for this session");
    OpenInMemory();
}

PreferenceStore::~PreferenceStore() { Release(); }

PreferenceStore::Outcome PreferenceStore::Classify(int code) {
    if (IsBusy(code)) return Outcome::Busy;
    if (IsDamage(code)) return Outcome::Damaged;
    return Outcome::Unwritable;
}

// While only reading, a failure that is not about the file system (a format this SQLite does not
// know, a schema it cannot parse) is about the bytes.
PreferenceStore::Outcome PreferenceStore::ClassifyRead(int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Outcome::Busy;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_NOLFS: return Outcome::Unwritable;
        default: return Outcome::Damaged;
    }
}

PreferenceStore::Outcome PreferenceStore::CheckContent(std::string& reason, bool& empty) {
    std::vector<std::string> rows;
    int code = SQLITE_OK;
    if (!Query(m_Db, "PRAGMA integrity_check", rows, reason, code)) return ClassifyRead(code);
    if (rows.size() != 1 || rows[0] != "ok") {
        reason = "integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0]);
        return Outcome::Damaged;
    }
    if (!SchemaFits(m_Db, empty, reason, code)) return code == SQLITE_OK ? Outcome::Damaged : ClassifyRead(code);
    return Outcome::Open;
}

PreferenceStore::Outcome PreferenceStore::Finish(bool empty, std::string& reason) {
    if (empty && sqlite3_exec(m_Db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(m_Db);
        return Classify(sqlite3_extended_errcode(m_Db));
    }
    m_Statements = std::make_unique<Statements>();
    if (!m_Statements->Prepare(m_Db)) {
        reason = sqlite3_errmsg(m_Db);
        return Classify(sqlite3_extended_errcode(m_Db));
    }
    return Outcome::Open;
}

PreferenceStore::Outcome PreferenceStore::OpenAt(const std::string& file, std::string& reason) {
    Release();
    int code = sqlite3_open_v2(file.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](Outcome outcome, std::string why) {
        reason = std::move(why);
        Release();
        return outcome;
    };
    if (code != SQLITE_OK) return fail(Classify(code), m_Db ? sqlite3_errmsg(m_Db) : "out of memory");
    sqlite3_extended_result_codes(m_Db, 1);
    sqlite3_busy_timeout(m_Db, 2000);
    // Closing folds the log into the file; a file that fails its checks must be moved as it was found.
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_Db, "main") == 1) return fail(Outcome::Unwritable, "it can only be opened read-only");

    // Checks read before anything writes, so a damaged file is not touched before it is moved.
    std::string why;
    bool empty = false;
    if (Outcome checked = CheckContent(why, empty); checked != Outcome::Open) return fail(checked, why);

    std::vector<std::string> rows;
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for a write-ahead log: a rollback journal
    // there. The page copies the folder to its lasting storage after writes.
    if (!Query(m_Db, "PRAGMA journal_mode = DELETE", rows, why, code)) return fail(Classify(code), why);
    if (rows.size() != 1 || rows[0] != "delete") return fail(Outcome::Unwritable, "cannot switch to a rollback journal");
#else
    if (!Query(m_Db, "PRAGMA journal_mode = WAL", rows, why, code)) return fail(Classify(code), why);
    if (rows.size() != 1 || rows[0] != "wal") return fail(Outcome::Unwritable, "cannot switch to write-ahead logging");
    // NORMAL in WAL mode: a commit is written to the log before it returns, so it survives the app
    // being killed; only a power cut may lose the last commits, and never corrupts the file.
    if (!Query(m_Db, "PRAGMA synchronous = NORMAL", rows, why, code)) return fail(Classify(code), why);
#endif
    if (Outcome done = Finish(empty, why); done != Outcome::Open) return fail(done, why);
    // Reads and the mode switches pass on a file SQLite may read but not write (a newer format's
    // write version): one real write, of the value already there, tells.
    if (!Query(m_Db, "PRAGMA user_version", rows, why, code) || rows.size() != 1)
        return fail(Classify(code), why.empty() ? "cannot read the file's version" : why);
    const std::string probe = "PRAGMA user_version = " + std::to_string(std::atoll(rows[0].c_str()));
    if (!Query(m_Db, probe.c_str(), rows, why, code)) return fail(Classify(code), why);
    // The log is folded in by Flush or at the end of a frame, not inside whichever write fills it.
    sqlite3_wal_autocheckpoint(m_Db, 0);
    sqlite3_wal_hook(m_Db, &PreferenceStore::OnWalCommit, this);
    m_WalPages = 0;
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Outcome::Open;
}

int PreferenceStore::OnWalCommit(void* self, sqlite3* db, const char* schema, int pages) {
    auto* store = static_cast<PreferenceStore*>(self);
    store->m_WalPages = pages;
    // Nobody folds it in (no frames run): do it here rather than let the log grow without end.
    if (pages >= 4 * kCheckpointPages &&
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        store->m_WalPages = 0;
    return SQLITE_OK;
}

PreferenceStore::Outcome PreferenceStore::OpenSnapshot(const std::string& file, std::string& reason) {
    Release();
    m_Persistent = false;
    auto fail = [&](Outcome outcome, std::string why) {
        reason = std::move(why);
        Release();
        return outcome;
    };
    if (sqlite3_open_v2(":memory:", &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(Outcome::Unwritable, "out of memory");
    sqlite3_extended_result_codes(m_Db, 1);

    // A read-only connection sees everything, the write-ahead log included.
    bool copied = false;
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(m_Db, "main", source, "main")) {
            int code = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            copied = code == SQLITE_DONE;
            if (IsDamage(code)) {
                sqlite3_close_v2(source);
                return fail(Outcome::Damaged, sqlite3_errstr(code));
            }
        }
    }
    sqlite3_close_v2(source);
    if (!copied) {
        // Without the log (a folder in its place, say) the main file still holds every checkpointed value.
        std::string bytes, error;
        if (!AtomicFile::Read(file, bytes, error)) return fail(Outcome::Unwritable, error);
        if (!bytes.empty()) {
            static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
            if (bytes.size() < 100 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
                return fail(Outcome::Damaged, "file is not a database");
            // Bytes 18 and 19 say "write-ahead log"; a copy in memory reads as a plain file. A write
            // version above 2 only forbids writing, and this copy is the session's own.
            if (bytes[18] >= 2) bytes[18] = 1;
            if (bytes[19] == 2) bytes[19] = 1;
            auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
            if (!image) return fail(Outcome::Unwritable, "out of memory");
            std::memcpy(image, bytes.data(), bytes.size());
            int code = sqlite3_deserialize(m_Db, "main", image, static_cast<sqlite3_int64>(bytes.size()),
                                           static_cast<sqlite3_int64>(bytes.size()),
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
            if (code != SQLITE_OK) return fail(Classify(code), sqlite3_errmsg(m_Db));
        }
    }
    if (copied) {
        // The pages bring the file's header along: a newer format's write version would make this
        // copy read-only too, though it is the session's own.
        sqlite3_int64 size = 0;
        unsigned char* image = sqlite3_serialize(m_Db, "main", &size, 0);
        if (image && size > 19 && image[18] > 2) {
            image[18] = 1;
            if (image[19] == 2) image[19] = 1;  // and a copy in memory reads as a plain file
            if (sqlite3_deserialize(m_Db, "main", image, size, size,
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
                return fail(Outcome::Unwritable, sqlite3_errmsg(m_Db));
        } else {
            sqlite3_free(image);
        }
    }
    std::string why;
    bool empty = false;
    if (Outcome checked = CheckContent(why, empty); checked != Outcome::Open) return fail(checked, why);
    if (Outcome done = Finish(empty, why); done != Outcome::Open) return fail(done, why);
    return Outcome::Open;
}

void PreferenceStore::OpenInMemory() {
    Release();
    m_Persistent = false;
    if (sqlite3_open_v2(":memory:", &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(m_Db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_Statements = std::make_unique<Statements>();
        if (m_Statements->Prepare(m_Db)) return;
    }
    Log::Error("Cannot even keep preferences in memory: " +
               std::string(m_Db ? sqlite3_errmsg(m_Db) : "out of memory"));
    Release();
}

void PreferenceStore::Release() {
    m_WalPages = 0;
    m_Statements.reset();  // statements go before their connection
    if (m_Db) sqlite3_close_v2(m_Db);
    m_Db = nullptr;
}

bool PreferenceStore::Ready(const char* operation) const {
    if (m_Db) return true;
    Log::Error(std::string("PreferenceStore::") + operation + " on a closed store " + Quoted(m_Path));
    return false;
}

void PreferenceStore::Report(RepeatedFailure& failures, const char* operation, std::string_view key) const {
    if (failures.Failing()) {
        failures.Failed(LogLevel::Error, {});  // only counted
        return;
    }
    failures.Failed(LogLevel::Error, std::string("PreferenceStore::") + operation + " of key " + Quoted(key) + " in " +
                                         Quoted(m_Path) + " failed: " + sqlite3_errmsg(m_Db));
}

template <class T, class Read>
T PreferenceStore::Lookup(const char* operation, std::string_view key, ValueType type, T defaultValue,
                          Read read) const {
    if (!Ready(operation)) return defaultValue;
    sqlite3_stmt* stmt = m_Statements->get;
    Use use(stmt, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(type));
    int code = sqlite3_step(stmt);
    if (code == SQLITE_ROW || code == SQLITE_DONE) m_ReadFailures.Succeeded();
    if (code == SQLITE_ROW) {
        T value = defaultValue;
        return read(stmt, value) ? value : defaultValue;
    }
    if (code != SQLITE_DONE) Report(m_ReadFailures, operation, key);
    return defaultValue;
}

bool PreferenceStore::Run(const char* operation, sqlite3_stmt* stmt, std::string_view key) {
    if (sqlite3_step(stmt) == SQLITE_DONE) {
        m_WriteFailures.Succeeded();
        return true;
    }
    Report(m_WriteFailures, operation, key);
    return false;
}

template <class Bind>
void PreferenceStore::Store(const char* operation, std::string_view key, ValueType type, Bind bind) {
    if (!Ready(operation)) return;
    sqlite3_stmt* stmt = m_Statements->set;
    Use use(stmt, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(type));
    bind(stmt);
    Run(operation, stmt, key);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    return Lookup("GetInt", key, ValueType::Int, defaultValue, [](sqlite3_stmt* s, int32_t& out) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return false;
        sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    });
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return Lookup("GetFloat", key, ValueType::Float, defaultValue, [](sqlite3_stmt* s, float& out) {
        int t = sqlite3_column_type(s, 0);
        if (t == SQLITE_NULL) {  // how SQLite keeps a NaN
            out = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        if (t != SQLITE_FLOAT) return false;
        double d = sqlite3_column_double(s, 0);
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return false;
        out = static_cast<float>(d);
        return true;
    });
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Lookup("GetString", key, ValueType::String, std::string(defaultValue), [](sqlite3_stmt* s, std::string& out) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return false;
        const unsigned char* text = sqlite3_column_text(s, 0);
        if (!text) return false;
        out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        return true;
    });
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    Store("SetInt", key, ValueType::Int, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // A float widens to double exactly, so it reads back bit for bit; SQLite turns NaN into NULL.
    Store("SetFloat", key, ValueType::Float, [value](sqlite3_stmt* s) {
        if (std::isnan(value)) sqlite3_bind_null(s, 3);
        else sqlite3_bind_double(s, 3, static_cast<double>(value));
    });
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Store("SetString", key, ValueType::String, [value](sqlite3_stmt* s) {
        sqlite3_bind_text64(s, 3, Chars(value), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

bool PreferenceStore::HasKey(std::string_view key) const {
    if (!Ready("HasKey")) return false;
    Use use(m_Statements->has, key);
    int code = sqlite3_step(m_Statements->has);
    if (code != SQLITE_ROW && code != SQLITE_DONE) Report(m_ReadFailures, "HasKey", key);
    else m_ReadFailures.Succeeded();
    return code == SQLITE_ROW;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (!Ready("DeleteKey")) return;
    Use use(m_Statements->remove, key);
    Run("DeleteKey", m_Statements->remove, key);
}

void PreferenceStore::DeleteAll() {
    if (!Ready("DeleteAll")) return;
    sqlite3_stmt* stmt = m_Statements->clear;
    Run("DeleteAll", stmt, "*");
    sqlite3_reset(stmt);
}

void PreferenceStore::Flush() {
    if (!Ready("Flush") || !m_Persistent) return;
    int code = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (code == SQLITE_OK) m_WalPages = 0;
    else Log::Error("PreferenceStore::Flush of " + Quoted(m_Path) + " failed: " + sqlite3_errmsg(m_Db));
}

void PreferenceStore::Close() {
    m_WriteFailures.Succeeded();
    m_ReadFailures.Succeeded();
    Release();
}

// ---- the process-wide facade ----

namespace {

std::unique_ptr<PreferenceStore>& Current() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

// Folds the process-wide store's log in at the end of a frame, away from the game's callbacks.
class Checkpointer final : public EngineSystem {
public:
    Checkpointer() { Engine::Get().AddSystem(this); }
    ~Checkpointer() override { Engine::Get().RemoveSystem(this); }
    void EndFrame() override {
        if (auto& store = Current(); store && store->CheckpointDue()) store->Flush();
    }
};

void Attach(std::unique_ptr<PreferenceStore> opened) {
    static Checkpointer checkpointer;
    Current() = std::move(opened);
}

}  // namespace

PreferenceStore& Prefs::Store() {
    auto& store = Current();
    if (!store) Attach(std::make_unique<PreferenceStore>(DataPath::Persistent() + "/prefs.db"));
    return *store;
}

namespace {
uint64_t g_Revision = 0;
}  // namespace

uint64_t Prefs::Revision() { return g_Revision; }

bool Prefs::Open(const std::string& path) {
    ++g_Revision;
    Current().reset();
    Attach(std::make_unique<PreferenceStore>(path));
    return Current()->IsPersistent();
}

void Prefs::Close() {
    ++g_Revision;
    auto& store = Current();
    if (store && !store->IsPersistent())
        Log::Error("Progress of this session was not kept: preferences could not be written to " +
                   Quoted(store->Path()));
    store.reset();
}

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int32_t value) {
    ++g_Revision;
    Store().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    ++g_Revision;
    Store().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    ++g_Revision;
    Store().SetString(key, value);
}
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) {
    ++g_Revision;
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    ++g_Revision;
    Store().DeleteAll();
}
void Prefs::Save() { Store().Flush(); }

}  // namespace fl
