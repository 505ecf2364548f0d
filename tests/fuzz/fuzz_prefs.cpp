// The preference database. An input is a prefs.db and its write-ahead log: two bytes (little endian)
// give the length of the database, the rest is the log. Promises: the store opens the files, or moves
// them aside with a message and starts afresh (keeping the old bytes), or falls back to memory with an
// error; it never crashes; and a value it had committed is there after the next open.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace {

namespace fs = std::filesystem;

std::string g_Folder;
int g_Messages = 0;

// FUZZ_VERBOSE=1 shows what the store said while a finding is looked into.
void Count(const fl::LogEntry& e) {
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "store: %s\n", e.text.c_str());
    if (e.level != fl::LogLevel::Info) ++g_Messages;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good(), "cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The keys a shipped store holds; what they read must not change across a close and an open.
constexpr const char* kKeys[] = {"CurrentLevel", "HighScoreLevel", "_HapticsOn", "_SoundOn", "level_progress", "level"};

struct Snapshot {
    int32_t ints[std::size(kKeys)];
    std::string strings[std::size(kKeys)];
    float money;
    bool operator==(const Snapshot& o) const {
        for (size_t i = 0; i < std::size(kKeys); ++i)
            if (ints[i] != o.ints[i] || strings[i] != o.strings[i]) return false;
        return money == o.money || (money != money && o.money != o.money);
    }
};

Snapshot Take(const fl::PreferenceStore& store) {
    Snapshot s{};
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        s.ints[i] = store.GetInt(kKeys[i], -7);
        s.strings[i] = store.GetString(kKeys[i], "none");
    }
    s.money = store.GetFloat("PlayerMoney", -7.0f);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetSink(&Count);
    g_Folder = fuzz::ScratchFolder("fuzz-prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t dbSize = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    const std::string_view db(reinterpret_cast<const char*>(data) + 2, dbSize);
    const std::string_view wal(reinterpret_cast<const char*>(data) + 2 + dbSize, size - 2 - dbSize);

    fuzz::Empty(g_Folder);
    const std::string path = g_Folder + "/prefs.db";
    WriteFile(path, db);
    if (!wal.empty()) WriteFile(path + "-wal", wal);

    g_Messages = 0;
    Snapshot held{};
    {
        fl::PreferenceStore store(path);
        FUZZ_CHECK(store.IsOpen(), "the store is neither on disk nor in memory");
        if (!store.IsPersistent()) FUZZ_CHECK(g_Messages > 0, "the store fell back to memory without a word");

        // A file that could not be used is kept, byte for byte, beside the fresh one.
        for (const auto& entry : fs::directory_iterator(g_Folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) != 0) continue;
            FUZZ_CHECK(g_Messages > 0, "the file was moved aside without a word");
            const bool log = name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0;
            FUZZ_CHECK(ReadFile(entry.path().string()) == (log ? wal : db),
                       std::string("the ") + (log ? "log" : "file") + " moved aside is not the one that was there");
        }

        store.SetInt("fuzz.int", 424242);
        store.SetFloat("fuzz.float", -2.5f);
        store.SetString("fuzz.text", "kept ✈");
        FUZZ_CHECK(store.GetInt("fuzz.int") == 424242 && store.GetFloat("fuzz.float") == -2.5f &&
                       store.GetString("fuzz.text") == "kept ✈",
                   "a value just written does not read back");
        if (!store.IsPersistent()) return 0;
        held = Take(store);
    }

    g_Messages = 0;
    fl::PreferenceStore reopened(path);
    FUZZ_CHECK(reopened.IsPersistent(), "the store it wrote itself cannot be opened again");
    FUZZ_CHECK(g_Messages == 0, "the store it wrote itself was reported as broken");
    FUZZ_CHECK(reopened.GetInt("fuzz.int") == 424242 && reopened.GetFloat("fuzz.float") == -2.5f &&
                   reopened.GetString("fuzz.text") == "kept ✈",
               "a committed value was lost across a close and an open");
    FUZZ_CHECK(Take(reopened) == held, "a value the store held changed across a close and an open");
    return 0;
}
