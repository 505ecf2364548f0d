/*
 * Exercises the preference store on real SQLite files in a temporary folder, mostly through
 * PreferenceStore directly and in a few tests through the static Prefs facade. Many tests write
 * with one store, let it go out of scope and read with a second, so the values must have come from
 * the file. Other tests hand the store files that are broken, locked or unwritable, and judge it
 * by whether it is persistent, what it logged and which bytes remain on disk. The facade's store
 * outlives a test body, so the fixture closes it after each test.
 */
#include "engine/storage/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "support/TempDir.h"
#include "engine/storage/FaultyVfs.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/DataPath.h"

namespace fl {
namespace {

using test::FaultyVfs;

// Compares floats by bit pattern, because == would take -0.0f for 0.0f and hide a lost sign.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Runs SQL on a file behind the store's back, as another tool or an older build would.
void RawSql(const std::string& path, const char* sql) {
    // The connection lives only inside this call, so no lock of it is left when a store opens the
    // file next. A failed ASSERT leaves this helper but not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // SQLite allocates the message only on failure; on success err stays null, and sqlite3_free
    // accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Files in the folder whose name starts with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (name.starts_with(prefix)) found.push_back(e.path().string());
    }
    // Directory iteration has no fixed order. Sorting lets callers index the result: a name comes
    // before the same name with "-wal" added.
    std::sort(found.begin(), found.end());
    return found;
}

class PrefsTest : public ::testing::Test {
protected:
    // Runs before m_Dir is destroyed, so the facade lets go of its file while the folder still
    // exists.
    void TearDown() override {
        Prefs::Close();
        DataPath::ClearOverride();
    }

    // Must stay declared above m_File, whose initializer calls it; members are built in the order
    // of declaration.
    test::TempDir m_Dir;
    std::string m_File = m_Dir.File("prefs.db");
};

TEST_F(PrefsTest, ValuesReadBackExactly) {
    PreferenceStore store(m_File);
    ASSERT_TRUE(store.IsPersistent());
    // The default passed to the reads below is 7, which is not in the list, so a failed read
    // cannot pass for a stored value.
    const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (int32_t v : ints) {
        store.SetInt("i", v);
        EXPECT_EQ(store.GetInt("i", 7), v);
    }
    // These are values that a detour through text or integers could spoil: negative zero, the
    // smallest subnormal, both infinities. 16777217 is 2^24 + 1, which a float cannot hold, so the
    // literal is already 16777216.
    const float floats[] = {0.1f, -0.0f, 12.5f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 16777217.0f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        store.SetFloat("f", v);
        EXPECT_EQ(Bits(store.GetFloat("f", 7.0f)), Bits(v)) << v;
    }
    // SQLite cannot keep a NaN as a number; it must still come back as one, not as the default.
    store.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    // Asks for some NaN and not for the same bits, unlike the loop above.
    EXPECT_TRUE(std::isnan(store.GetFloat("f", 7.0f)));
    EXPECT_TRUE(store.HasKey("f"));
}

TEST_F(PrefsTest, MissingKeysReadAsTheDefault) {
    PreferenceStore store(m_File);
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetInt("none", -5), -5);
    EXPECT_EQ(store.GetFloat("none"), 0.0f);
    EXPECT_EQ(store.GetFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetString("none", "dflt"), "dflt");
    EXPECT_FALSE(store.HasKey("none"));
}

TEST_F(PrefsTest, AKeyOfAnotherTypeReadsAsTheDefault) {
    PreferenceStore store(m_File);
    store.SetInt("int", 5);
    store.SetFloat("float", 5.0f);
    store.SetString("string", "5");
    // The stored number is 5 in all three types and the defaults differ from it, so a silent
    // conversion such as int 5 to 5.0f would show up here.
    EXPECT_EQ(store.GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetInt("float", -1), -1);
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetInt("string", -1), -1);
    EXPECT_EQ(store.GetFloat("string", -1.0f), -1.0f);

    // Writing another type replaces the value and its type.
    store.SetString("int", "now text");
    EXPECT_EQ(store.GetInt("int", -1), -1);
    EXPECT_EQ(store.GetString("int"), "now text");
}

TEST_F(PrefsTest, ValuesWrittenByOthersThatDoNotFitReadAsTheDefault) {
    { PreferenceStore create(m_File); }
    // The store in the scope above has created the table, and it is closed again before these rows
    // go in. The columns are key, type and value, with type 1 for int, 2 for float and 3 for
    // string.
    RawSql(m_File,
           "INSERT INTO prefs VALUES ('big', 1, 5000000000), ('intText', 1, '5'), ('floatText', 2, '1.5'),"
           " ('huge', 2, 1e300), ('stringNumber', 3, 42), ('unknown', 9, 1)");
    PreferenceStore store(m_File);
    // 5000000000 is above the int32_t maximum of 2147483647. Cutting it to 32 bits would give
    // 705032704, so the default is the honest answer.
    EXPECT_EQ(store.GetInt("big", -1), -1);
    EXPECT_EQ(store.GetInt("intText", -1), -1);
    EXPECT_EQ(store.GetFloat("floatText", -1.0f), -1.0f);
    // 1e300 is a valid double but far above FLT_MAX, about 3.4e38; a plain narrowing could not
    // keep it.
    EXPECT_EQ(store.GetFloat("huge", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("stringNumber", "d"), "d");
    EXPECT_EQ(store.GetInt("unknown", -1), -1);
    // HasKey asks only whether the row exists, so a key can be present and still read as the
    // default for its type.
    EXPECT_TRUE(store.HasKey("unknown"));
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    PreferenceStore store(m_File);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteKey("a");
    // Deleting an absent key must leave the other keys alone; "b" is checked below.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    store.SetInt("c", 3);  // the store still works afterwards
    EXPECT_EQ(store.GetInt("c"), 3);
}

TEST_F(PrefsTest, StringsAndKeysAreStoredAsTheyAre) {
    // The explicit length of 10 keeps the NUL and the six letters after it; without it the string
    // would end at "nul". The last entry is 1 MiB long, and the first makes the empty string a key
    // as well.
    const std::string texts[] = {
        "",
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x8E\x88",
        std::string("nul\0inside", 10),
        std::string(1 << 20, 'L'),
    };
    {
        // Closed at the end of this scope, so the reads below go through a new store and the file.
        PreferenceStore store(m_File);
        for (size_t i = 0; i < std::size(texts); ++i) {
            store.SetString(texts[i], texts[i]);  // also as the key: keys are parameters, never SQL
            store.SetString("value" + std::to_string(i), texts[i]);
        }
    }
    PreferenceStore store(m_File);
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.GetString(texts[i], "d"), texts[i]);
        EXPECT_EQ(store.GetString("value" + std::to_string(i), "d"), texts[i]);
    }
    // If keys were cut at the NUL, this lookup would find the ten-byte key stored above.
    EXPECT_EQ(store.GetString(std::string("nul"), "d"), "d");  // the NUL is part of the key
}

TEST_F(PrefsTest, ManyKeysSurviveAReopen) {
    constexpr int kCount = 5000;
    {
        PreferenceStore store(m_File);
        for (int i = 0; i < kCount; ++i) store.SetInt("key" + std::to_string(i), i * 3);
    }
    PreferenceStore store(m_File);
    // Mismatches are counted and checked once, so a broken store gives one failure instead of up
    // to 5000. The default -1 can never equal i * 3, which is at least 0 here.
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) wrong += store.GetInt("key" + std::to_string(i), -1) != i * 3;
    EXPECT_EQ(wrong, 0);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("key0"));
    EXPECT_FALSE(store.HasKey("key" + std::to_string(kCount - 1)));
}

TEST_F(PrefsTest, EveryWriteIsCommittedBeforeItReturns) {
    PreferenceStore writer(m_File);
    writer.SetInt("level", 4);
    writer.SetFloat("money", 12.5f);
    // A second connection sees the values while the first is still open and was never flushed.
    PreferenceStore reader(m_File);
    EXPECT_EQ(reader.GetInt("level"), 4);
    EXPECT_EQ(reader.GetFloat("money"), 12.5f);
    // The reader has already read this key, so a copy cached in its store would still show it.
    writer.DeleteKey("level");
    EXPECT_FALSE(reader.HasKey("level"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_File.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PrefsTest, FacadeKeepsValuesAcrossARestart) {
    // The override has to be in place before the facade opens its default file, which happens on
    // the first call after Close.
    DataPath::SetOverride(m_Dir.Path());
    Prefs::Close();  // the next call opens the default file under the data directory
    Prefs::SetInt("CurrentLevel", 3);
    Prefs::SetFloat("PlayerMoney", 0.1f);
    Prefs::SetString("name", "Ada");
    Prefs::Save();
    EXPECT_TRUE(std::filesystem::exists(m_File));
    EXPECT_EQ(Prefs::Store().Path(), m_File);

    Prefs::Close();
    // Reopening by explicit path proves that the default file and m_File are the same and that the
    // values were on disk.
    ASSERT_TRUE(Prefs::Open(m_File));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Bits(Prefs::GetFloat("PlayerMoney")), Bits(0.1f));
    EXPECT_EQ(Prefs::GetString("name"), "Ada");
    EXPECT_TRUE(Prefs::HasKey("name"));
    Prefs::DeleteKey("name");
    EXPECT_FALSE(Prefs::HasKey("name"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("CurrentLevel"));
}

TEST_F(PrefsTest, FacadeOpenPointsAtTheGivenFile) {
    const std::string other = m_Dir.File("other.db");
    ASSERT_TRUE(Prefs::Open(m_File));
    Prefs::SetInt("k", 1);
    ASSERT_TRUE(Prefs::Open(other));
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::SetInt("k", 2);
    // Going back to the first file must give its own 1, not the 2 written to the other file under
    // the same key.
    ASSERT_TRUE(Prefs::Open(m_File));
    EXPECT_EQ(Prefs::GetInt("k"), 1);
}

// One way to spoil a preferences file. The damage function creates the file itself at a path where
// nothing exists yet; the name appears only in failure messages.
struct CorruptCase {
    const char* name;
    void (*damage)(const std::string& path);
};

void Garbage(const std::string& path) { test::TempDir::WriteBytes(path, "this is not a database \x01\x02\x03\xff"); }
// A sound SQLite file with a table of the right name, so only a look at its columns can tell that
// it does not belong to the store.
void WrongColumns(const std::string& path) { RawSql(path, "CREATE TABLE prefs (k TEXT, v)"); }
void ForeignTables(const std::string& path) { RawSql(path, "CREATE TABLE scores (who TEXT, points INTEGER)"); }
// Builds a table with the columns the store uses and 2000 rows of 200 characters, which spreads it
// over many pages. The first page stays whole, so the file still looks right until the pages
// behind it are read.
void DamagedPages(const std::string& path) {
    RawSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                 " INSERT INTO prefs SELECT 'key' || i, 3, printf('%.200c', 'v') FROM n;");
    std::string bytes = test::TempDir::ReadBytes(path);
    // Makes sure that there are pages to damage after the first 4096 bytes; otherwise the loop
    // below would change little or nothing.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Keep the header page, scribble over the tree pages behind it.
    for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
    test::TempDir::WriteBytes(path, bytes);
}

// A schema format number no SQLite knows: the file reads as "unsupported file format".
void UnknownFormat(const std::string& path) {
    RawSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    std::string bytes = test::TempDir::ReadBytes(path);
    ASSERT_GT(bytes.size(), 48u);
    // The format number is a four-byte big-endian value at offsets 44 to 47, so this sets its low
    // byte. SQLite defines formats 1 to 4.
    bytes[47] = 9;
    test::TempDir::WriteBytes(path, bytes);
}

TEST_F(PrefsTest, ABrokenFileIsMovedAsideAndAFreshOneStarted) {
    const CorruptCase cases[] = {
        {"garbage bytes", Garbage},
        {"a format this SQLite does not know", UnknownFormat},
        {"wrong columns", WrongColumns},
        {"someone else's database", ForeignTables},
        {"damaged pages", DamagedPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string file = dir.File("prefs.db");
        c.damage(file);
        // Read before the store touches the file, as the reference for the copy that is moved
        // aside.
        const std::string damaged = test::TempDir::ReadBytes(file);

        LogCapture log;
        {
            PreferenceStore store(file);
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
            // ASSERT and not EXPECT, because the next line indexes the first entry.
            ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
            EXPECT_NE(log.Entries()[0].text.find("\"" + file + "\""), std::string::npos) << log.Entries()[0].text;
            store.SetInt("fresh", 1);
        }
        auto aside = FilesStartingWith(dir.Path(), "prefs.db.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(test::TempDir::ReadBytes(aside[0]), damaged);  // the old bytes are kept, untouched
        // The single warning must name both paths, the original and the new one, so that a
        // player's old file can be found.
        EXPECT_NE(log.Entries()[0].text.find(aside[0]), std::string::npos);

        // The fresh file is used from now on, with no further complaint.
        log.Clear();
        PreferenceStore again(file);
        EXPECT_EQ(again.GetInt("fresh"), 1);
        EXPECT_TRUE(log.Entries().empty());
    }
}

// Closing a connection folds its log into the file; a file that fails its checks keeps its log apart.
TEST_F(PrefsTest, ABrokenFileWithALiveLogIsMovedAsideAsItWas) {
    const std::string source = m_Dir.File("source.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    // With automatic checkpoints off, the table and its rows stay in the log and are not folded
    // into the database file. That gives the copies below a log that matters.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE other (x);"
                           "INSERT INTO other VALUES (1), (2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copies taken while the log is still live, as a crash would leave them.
    std::filesystem::copy_file(source, m_File);
    std::filesystem::copy_file(source + "-wal", m_File + "-wal");
    // Closed only after the copies are made: closing the last connection folds the log in and
    // deletes it.
    sqlite3_close(db);
    const std::string file = test::TempDir::ReadBytes(m_File), log = test::TempDir::ReadBytes(m_File + "-wal");
    // An empty log would make the comparison at the end prove nothing.
    ASSERT_FALSE(log.empty());

    LogCapture capture;
    { PreferenceStore store(m_File); }
    auto aside = FilesStartingWith(m_Dir.Path(), "prefs.db.corrupt-");
    // Sorted order puts the database first and its log second. Both must match the bytes read
    // before the store opened them, so the store may not fold the log in on its way.
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(test::TempDir::ReadBytes(aside[0]), file);
    EXPECT_EQ(test::TempDir::ReadBytes(aside[1]), log);
}

TEST_F(PrefsTest, ASecondBreakageDoesNotOverwriteTheFirstOneMovedAside) {
    LogCapture log;
    Garbage(m_File);
    { PreferenceStore store(m_File); }
    test::TempDir::WriteBytes(m_File, "second garbage");
    { PreferenceStore store(m_File); }
    auto aside = FilesStartingWith(m_Dir.Path(), "prefs.db.corrupt-");
    // The two breakages follow each other at once, so the names given to the moved files must
    // differ even within a very short time.
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(test::TempDir::ReadBytes(aside[0]), test::TempDir::ReadBytes(aside[1]));
}

TEST_F(PrefsTest, AnUnusableLocationFallsBackToMemory) {
    test::TempDir::WriteBytes(m_Dir.File("file"), "x");
    std::filesystem::create_directory(m_Dir.File("dir.db"));
    // Three ways a path can be unusable: its parent is a plain file, its parent does not exist, or
    // the path is itself a folder.
    const std::string cases[] = {m_Dir.File("file") + "/prefs.db", m_Dir.File("missing/prefs.db"),
                                 m_Dir.File("dir.db")};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        LogCapture log;
        PreferenceStore store(path);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "\"" + path + "\""), 1);
        store.SetInt("k", 9);
        EXPECT_EQ(store.GetInt("k"), 9);
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("dir.db")));  // not moved aside
    EXPECT_TRUE(FilesStartingWith(m_Dir.Path(), "dir.db.").empty());
    // The store does not create parent folders on its way to falling back.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("missing")));
}

TEST_F(PrefsTest, AnUnreadableDirectoryFallsBackToMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    {
        PreferenceStore store(m_File);
        store.SetInt("k", 1);
    }
    // Without search permission on the folder, its files cannot be reached even by their owner.
    ASSERT_EQ(chmod(m_Dir.Path().c_str(), 0), 0);
    {
        LogCapture log;
        PreferenceStore store(m_File);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_GE(log.CountContaining(LogLevel::Error, m_File), 1);
        store.SetInt("k", 2);
        EXPECT_EQ(store.GetInt("k"), 2);
    }
    // Permission comes back before the last store opens, which must find the 1 from the start and
    // not the 2 that lived in memory.
    ASSERT_EQ(chmod(m_Dir.Path().c_str(), 0700), 0);
    PreferenceStore store(m_File);
    EXPECT_EQ(store.GetInt("k"), 1);  // the file was left as it was
}

TEST_F(PrefsTest, AFileLockedByAnotherProcessIsNotMovedAside) {
    {
        PreferenceStore store(m_File);
        store.SetInt("k", 1);
    }
    // In WAL mode an exclusive transaction still lets others read. With a rollback journal it
    // shuts out readers too, which is the lock this test needs.
    RawSql(m_File, "PRAGMA journal_mode = DELETE");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(m_File.c_str(), &holder), SQLITE_OK);
    // A second connection in this process holds the lock in place of another program; SQLite
    // treats the two connections as rivals all the same.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        PreferenceStore store(m_File);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "locked"), 1);
        // A warning is what moving a file aside logs, so its absence shows that a lock was not
        // mistaken for damage.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(FilesStartingWith(m_Dir.Path(), "prefs.db.corrupt-").empty());
    PreferenceStore store(m_File);
    EXPECT_EQ(store.GetInt("k"), 1);
}

TEST_F(PrefsTest, AClosedStoreLogsAndReadsDefaults) {
    PreferenceStore store(m_File);
    store.SetInt("k", 1);
    store.Close();
    LogCapture log;
    EXPECT_EQ(store.GetInt("k", 5), 5);
    store.SetInt("k", 2);
    EXPECT_FALSE(store.HasKey("k"));
    // One error for each of the three calls above. The capture starts after Close, so anything
    // Close logs is not counted.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
    // Still 1: the SetInt on the closed store did not reach the file.
    EXPECT_EQ(PreferenceStore(m_File).GetInt("k"), 1);
}

// Rewrites the whole file with one byte changed; the offset must lie inside the file.
void SetHeaderByte(const std::string& file, size_t at, char value) {
    std::string bytes = test::TempDir::ReadBytes(file);
    ASSERT_GT(bytes.size(), at);
    bytes[at] = value;
    test::TempDir::WriteBytes(file, bytes);
}

// A sound file that cannot be written is no reason to lose the player's progress.
TEST_F(PrefsTest, AFileThatCannotBeWrittenKeepsItsValuesForTheSession) {
    // A way to make an existing file unwritable, and its reversal. Both are plain function
    // pointers, so the lambdas below capture nothing and get the path as an argument.
    struct Case {
        const char* name;
        void (*block)(const std::string& file);
        void (*unblock)(const std::string& file);
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a folder in the place of the write-ahead log",
         [](const std::string& f) { std::filesystem::create_directory(f + "-wal"); },
         [](const std::string& f) { std::filesystem::remove(f + "-wal"); }, false},
        {"a file SQLite can only open read-only", [](const std::string&) { FaultyVfs::SetReadOnly(true); },
         [](const std::string&) { FaultyVfs::SetReadOnly(false); }, false},
        {"a file without write permission", [](const std::string& f) { chmod(f.c_str(), 0444); },
         [](const std::string& f) { chmod(f.c_str(), 0644); }, true},
        // Byte 18 of the header is the format's write version: one above 2 may be read, not written.
        {"a file of a format newer than SQLite may write", [](const std::string& f) { SetHeaderByte(f, 18, 18); },
         [](const std::string& f) { SetHeaderByte(f, 18, 2); }, false},
    };
    // Declared outside the loop so that it outlives the stores opened in each case.
    FaultyVfs vfs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) continue;  // file modes do not bind root
        test::TempDir dir;
        const std::string file = dir.File("prefs.db");
        {
            // Writes the progress while the file is still writable. Closing this last connection
            // also removes the log, which frees its name for the folder that the first case
            // creates.
            PreferenceStore store(file);
            ASSERT_TRUE(store.IsPersistent());
            store.SetInt("CurrentLevel", 7);
            store.SetFloat("PlayerMoney", 12.5f);
        }
        c.block(file);
        // Taken after block, because the last case changes a header byte itself; the comparison
        // below is about what the store does.
        const std::string bytes = test::TempDir::ReadBytes(file);
        {
            LogCapture log;
            PreferenceStore store(file);
            // Not persistent, yet not empty either: the saved values are read from the file and
            // later changes stay in memory.
            EXPECT_FALSE(store.IsPersistent());
            EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
            ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
            EXPECT_NE(log.Entries()[0].text.find("\"" + file + "\" cannot be written"), std::string::npos)
                << log.Entries()[0].text;
            EXPECT_NE(log.Entries()[0].text.find("changes will not be kept"), std::string::npos);
            EXPECT_EQ(store.GetInt("CurrentLevel"), 7);
            EXPECT_EQ(store.GetFloat("PlayerMoney"), 12.5f);
            store.SetInt("CurrentLevel", 8);  // visible for the session
            EXPECT_EQ(store.GetInt("CurrentLevel"), 8);
        }
        EXPECT_TRUE(FilesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
        EXPECT_EQ(test::TempDir::ReadBytes(file), bytes);
        c.unblock(file);
        PreferenceStore again(file);
        EXPECT_TRUE(again.IsPersistent());
        // The 8 set during the blocked session is gone and the saved 7 is back.
        EXPECT_EQ(again.GetInt("CurrentLevel"), 7);
    }
}

TEST_F(PrefsTest, AFailingWriteIsLoggedOnceAndThenCounted) {
    FaultyVfs vfs;
    PreferenceStore store(m_File);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("k", 1);
    LogCapture log;
    FaultyVfs::SetFailWrites(true);
    for (int i = 0; i < 20; ++i) store.SetInt("k", 100 + i);
    // With the 20 writes above this makes 21 failures. The first is logged and the other 20 only
    // counted, even though this one has a different key and type.
    store.SetString("s", "x");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("SetInt of key \"k\""), std::string::npos) << log.Entries()[0].text;
    FaultyVfs::SetFailWrites(false);
    // The first write that succeeds reports the count kept so far, and that starts the cycle anew.
    store.SetInt("k", 2);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[1].text, "Writing preferences to \"" + m_File + "\" failed 20 more times");
    EXPECT_EQ(store.GetInt("k"), 2);
    // A new failure after a success is news again.
    FaultyVfs::SetFailWrites(true);
    store.SetInt("k", 3);
    FaultyVfs::SetFailWrites(false);
    // The three errors are the first failure, the summary of 20 more, and the new failure.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
}

TEST_F(PrefsTest, ClosingAStoreKeptInMemorySaysProgressWasNotKept) {
    test::TempDir::WriteBytes(m_Dir.File("file"), "x");
    const std::string blocked = m_Dir.File("file") + "/prefs.db";
    LogCapture log;
    // Open returns false but leaves a store in memory behind, and it is this store that Close
    // reports on.
    EXPECT_FALSE(Prefs::Open(blocked));
    log.Clear();
    Prefs::Close();
    EXPECT_EQ(log.Count(LogLevel::Error, "Progress of this session was not kept: preferences could not be written to \"" +
                                             blocked + "\""),
              1);
    // A store that kept its file says nothing.
    ASSERT_TRUE(Prefs::Open(m_File));
    log.Clear();
    Prefs::Close();
    EXPECT_TRUE(log.Entries().empty());
}

// Folding the log in syncs the file; a coin picked up in a contact callback must not pay for it.
TEST_F(PrefsTest, WritesNeverFoldTheLogInAndTheEndOfAFrameDoes) {
    Engine::Get().Reset();
    ASSERT_TRUE(Prefs::Open(m_File));
    // Well past the checkpoint limit, so a write that folded the log in by itself would leave
    // fewer pages than asserted below. Each write is its own commit and adds at least one page.
    const int writes = PreferenceStore::kCheckpointPages + 50;
    for (int i = 1; i <= writes; ++i) Prefs::SetInt("PlayerMoney", i);
    EXPECT_GE(Prefs::Store().WalPages(), writes);
    Engine::Get().Step(0.02f);
    EXPECT_EQ(Prefs::Store().WalPages(), 0);
    Prefs::SetInt("after", 1);
    // A log that merely went on growing would hold more than kCheckpointPages + 50 pages here.
    EXPECT_LE(Prefs::Store().WalPages(), 2);  // the log starts over
    Prefs::Close();
    PreferenceStore again(m_File);
    EXPECT_EQ(again.GetInt("PlayerMoney"), writes);
    EXPECT_EQ(again.GetInt("after"), 1);
    Engine::Get().Reset();
}

}  // namespace
}  // namespace fl
