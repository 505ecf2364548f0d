#pragma once
// The key-value preference store: typed values under text keys in one SQLite file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/RepeatedFailure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fl {

// One open preference database. Every write is committed before it returns; no call throws.
// A file whose content is damaged (not a database, failed integrity check, not our table) is moved
// aside to "<file>.corrupt-<time>" and a fresh one started. A file that is fine but cannot be
// written (read-only, a folder where its log goes) stays where it is: its values are copied into
// memory and used for the session, and changes are not kept. When nothing works the store starts
// empty in memory. A write that fails is logged once; repeats are counted until one succeeds.
class PreferenceStore {
public:
    explicit PreferenceStore(const std::string& path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A missing key, or one stored under another type, reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Folds the write-ahead log into the main file. Writes are durable without it.
    void Flush();
    // Folding the log in syncs the file, which is slow: a write never does it (unless the log has
    // grown far past kCheckpointPages with nobody folding it). The process-wide store folds it at
    // the end of a frame once it holds kCheckpointPages pages, so a commit made in a contact
    // callback stays a plain append.
    static constexpr int kCheckpointPages = 1000;
    bool CheckpointDue() const { return m_WalPages >= kCheckpointPages; }
    // Pages in the log since it was last folded in.
    int WalPages() const { return m_WalPages; }
    // Releases the file. Later calls log an error and read as defaults.
    void Close();

    const std::string& Path() const { return m_Path; }
    bool IsOpen() const { return m_Db != nullptr; }
    // False when the file could not be used and the values live in memory only.
    bool IsPersistent() const { return m_Persistent; }

private:
    enum class ValueType : int { Int = 1, Float = 2, String = 3 };
    // What opening found: usable, held by someone else, damaged content, or a file that is fine
    // but cannot be used for writing.
    enum class Outcome { Open, Busy, Damaged, Unwritable };
    struct Statements;

    static Outcome Classify(int sqliteCode);
    static Outcome ClassifyRead(int sqliteCode);
    Outcome OpenAt(const std::string& file, std::string& reason);
    // Copies the values of file into a database in memory.
    Outcome OpenSnapshot(const std::string& file, std::string& reason);
    Outcome CheckContent(std::string& reason, bool& empty);
    Outcome Finish(bool empty, std::string& reason);
    void OpenInMemory();
    void Release();
    static int OnWalCommit(void* self, sqlite3* db, const char* schema, int pages);
    // read(stmt, out) takes the value from the found row; false keeps the default.
    template <class T, class Read>
    T Lookup(const char* operation, std::string_view key, ValueType type, T defaultValue, Read read) const;
    // bind(stmt) binds the value as parameter 3.
    template <class Bind>
    void Store(const char* operation, std::string_view key, ValueType type, Bind bind);
    bool Run(const char* operation, sqlite3_stmt* stmt, std::string_view key);
    bool Ready(const char* operation) const;
    void Report(RepeatedFailure& failures, const char* operation, std::string_view key) const;

    std::string m_Path;
    mutable RepeatedFailure m_WriteFailures;
    mutable RepeatedFailure m_ReadFailures;
    sqlite3* m_Db = nullptr;
    std::unique_ptr<Statements> m_Statements;
    int m_WalPages = 0;
    bool m_Persistent = false;
};

// The process-wide store, opened on first use at DataPath::Persistent() + "/prefs.db".
class Prefs {
public:
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Points the facade at a given file, closing the current one. True when that file is in use
    // (false when it fell back to memory).
    static bool Open(const std::string& path);
    // Closes the store; the next call opens the default file again. A store that kept its values
    // in memory only says so: nothing of this session was kept.
    static void Close();
    // The store in use, opening the default one if none is.
    static PreferenceStore& Store();
    // Grows on every write, delete, open and close through this facade, so callers that keep values
    // in memory can tell when theirs may be stale.
    static uint64_t Revision();
};

}  // namespace fl
