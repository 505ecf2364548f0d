/*
 * Checks that a write either replaces the whole target or leaves it as it was, with no stray files
 * beside it, and that errors name the path concerned. It also checks the sweep that removes
 * temporaries, which judges by the process id inside the file name. Each test works in its own
 * temporary folder, whose entries are listed or looked up afterwards.
 */
#include "engine/storage/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

namespace fl {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    // Everything in the folder except the names given: a failed or finished write leaves no temporaries.
    std::vector<std::string> Leftovers(std::initializer_list<std::string> expected) const {
        std::vector<std::string> extra;
        // Looks at the top level only and counts subfolders as entries, so a test that makes a
        // folder has to list it as expected.
        for (auto& e : std::filesystem::directory_iterator(m_Dir.Path())) {
            std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
        }
        return extra;
    }

    test::TempDir m_Dir;
};

TEST_F(AtomicFileTest, WritesAndReadsBackAnyBytes) {
    // The explicit length keeps the bytes after the NUL. All cases share one path, so the second
    // and third also replace an existing file.
    const std::string cases[] = {std::string(), std::string("a\0b\xff\n", 5), std::string(200000, 'z')};
    const std::string path = m_Dir.File("save");
    for (const auto& bytes : cases) {
        // The old content of out shows that Read replaces it, even when the file is empty.
        std::string error, out = "stale";
        ASSERT_TRUE(AtomicFile::Write(path, bytes, error)) << error;
        ASSERT_TRUE(AtomicFile::Read(path, out, error)) << error;
        EXPECT_EQ(out, bytes);
    }
    EXPECT_TRUE(Leftovers({"save"}).empty());
}

TEST_F(AtomicFileTest, ReplacingKeepsThePermissionsOfTheOldFile) {
    const std::string path = m_Dir.File("save");
    test::TempDir::WriteBytes(path, "old");
    // Set explicitly, so the starting mode does not depend on the umask of whoever runs the tests.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(AtomicFile::Write(path, "new", error)) << error;
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheTargetAndNoTemporaries) {
    const std::string folder = m_Dir.File("folder");
    std::filesystem::create_directory(folder);
    test::TempDir::WriteBytes(folder + "/inside", "kept");
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", m_Dir.File("missing/save")},
        {"target is a directory", folder},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(AtomicFile::Write(c.path, "bytes", error));
        // The path is expected in quotes, so even the empty path shows up in the message, as "".
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
    }
    EXPECT_EQ(test::TempDir::ReadBytes(folder + "/inside"), "kept");
    EXPECT_TRUE(Leftovers({"folder"}).empty());
}

TEST_F(AtomicFileTest, ReadFailuresNameTheFile) {
    struct Case {
        const char* name;
        std::string path;
        const char* cause;
    } cases[] = {
        {"missing", m_Dir.File("none"), "No such file"},
        {"directory", m_Dir.Path(), "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty, so the check below proves that a failed Read clears it.
        std::string out = "stale", error;
        EXPECT_FALSE(AtomicFile::Read(c.path, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
}

// The pid of a process that has ended.
pid_t DeadPid() {
    pid_t child = fork();
    // _exit skips the exit handlers and stream flushing that the child copied from the test
    // process.
    if (child == 0) _exit(0);
    int status = 0;
    // Waiting also reaps the child. Until then its pid would still exist as a zombie and look
    // alive to a signal check.
    waitpid(child, &status, 0);
    return child;
}

TEST_F(AtomicFileTest, TemporariesOfProcessesThatAreGoneAreRemoved) {
    const std::string dead = std::to_string(DeadPid());
    // The parent is a running process other than this one, so its temporary has to stay.
    const std::string live = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A name qualifies only with something before ".tmp-", a numeric pid and a numeric suffix. For
    // a dead pid, "-123" is removed, but "-12x" and a bare "-" are kept, as is a name that starts
    // with ".tmp-".
    const Case cases[] = {
        {"slot.tmp-" + dead + "-123", true},
        {"slot.tmp-" + own + "-7", true},  // this process writes nothing at the time it is called
        {"slot.tmp-" + live + "-5", false},
        {"slot", false},
        {"slot.tmp-abc-1", false},
        {"slot.tmp-" + dead + "-12x", false},
        {"slot.tmp-" + dead + "-", false},
        {".tmp-" + dead + "-1", false},
    };
    for (const Case& c : cases) test::TempDir::WriteBytes(m_Dir.File(c.name), "x");
    // The name fits and the pid is dead, but it is a directory, so the sweep must leave it and not
    // count it.
    std::filesystem::create_directory(m_Dir.File("folder.tmp-" + dead + "-1"));

    // The two removed are the first two cases, one from the dead process and one from this
    // process.
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(m_Dir.Path()), 2);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(m_Dir.File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("folder.tmp-" + dead + "-1")));
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(m_Dir.File("missing")), 0);
}

}  // namespace
}  // namespace fl
