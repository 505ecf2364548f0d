/*
 * Checks how DataPath chooses the folder for persistent data, creates it, reports failure and
 * takes an override from the command line. The order of choice is the override,
 * FLIGHTLINES_DATA_DIR, an absolute XDG_DATA_HOME and then HOME. The override and the environment
 * belong to the whole process, so the fixture saves the three variables when it is built, restores
 * them when it is destroyed, and drops the override after each test. Folders are made under a
 * temporary directory.
 */
#include "engine/core/DataPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace fl {
namespace {

// Puts an environment variable back the way it was.
class EnvVar {
public:
    // An unset variable leaves m_Saved without a value, which is different from a variable set to
    // an empty string. The destructor relies on this to unset the one and restore the other.
    explicit EnvVar(const char* name) : m_Name(name) {
        if (const char* v = std::getenv(name)) m_Saved = v;
    }
    ~EnvVar() {
        if (m_Saved) setenv(m_Name, m_Saved->c_str(), 1);
        else unsetenv(m_Name);
    }
    // No value removes the variable, while an empty string leaves it set but empty. The resolve
    // cases need both.
    void Set(const std::optional<std::string>& value) {
        if (value) setenv(m_Name, value->c_str(), 1);
        else unsetenv(m_Name);
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the string literals used
    // below do.
    const char* m_Name;
    std::optional<std::string> m_Saved;
};

class DataPathTest : public ::testing::Test {
protected:
    void TearDown() override { DataPath::ClearOverride(); }

    // Declared first and so destroyed last, after the variables have been restored.
    test::TempDir m_Dir;
    EnvVar m_DataDir{"FLIGHTLINES_DATA_DIR"};
    EnvVar m_Xdg{"XDG_DATA_HOME"};
    EnvVar m_Home{"HOME"};
};

struct ResolveCase {
    const char* name;
    std::optional<std::string> override, dataDir, xdg;  // relative to the temp dir unless absolute
    std::string expected;
};

TEST_F(DataPathTest, ChoosesTheFirstSourceThatIsSet) {
    const std::string d = m_Dir.Path();
    // The override and FLIGHTLINES_DATA_DIR are used as they are, apart from trailing slashes in
    // the override case. The XDG folder gets "/flightlines" added, and HOME gets
    // "/.local/share/flightlines".
    const ResolveCase cases[] = {
        {"override wins", d + "/o", d + "/env", d + "/xdg", d + "/o"},
        {"env over xdg", std::nullopt, d + "/env", d + "/xdg", d + "/env"},
        {"empty env is ignored", std::nullopt, "", d + "/xdg", d + "/xdg/flightlines"},
        {"relative xdg is ignored", std::nullopt, std::nullopt, "rel/xdg", d + "/home/.local/share/flightlines"},
        {"empty xdg is ignored", std::nullopt, std::nullopt, "", d + "/home/.local/share/flightlines"},
        {"home last", std::nullopt, std::nullopt, std::nullopt, d + "/home/.local/share/flightlines"},
        {"trailing slashes dropped", d + "/t//", std::nullopt, std::nullopt, d + "/t"},
    };
    // HOME is the last resort for several cases. Since resolving a path also creates it, leaving
    // the real value here would make folders in the user's home.
    m_Home.Set(d + "/home");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the override from the first case would win in all the cases after it.
        DataPath::ClearOverride();
        if (c.override) DataPath::SetOverride(*c.override);
        m_DataDir.Set(c.dataDir);
        m_Xdg.Set(c.xdg);
        EXPECT_EQ(DataPath::Persistent(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
}

TEST_F(DataPathTest, ClearOverrideFallsBackToTheEnvironment) {
    m_DataDir.Set(m_Dir.File("env"));
    DataPath::SetOverride(m_Dir.File("o"));
    DataPath::ClearOverride();
    EXPECT_EQ(DataPath::Persistent(), m_Dir.File("env"));
}

TEST_F(DataPathTest, FailureToCreateIsLoggedOnceAndThePathStillReturned) {
    test::TempDir::WriteBytes(m_Dir.File("file"), "x");
    // A regular file stands where a parent folder is needed, so creation fails whatever the user's
    // permissions are.
    const std::string blocked = m_Dir.File("file") + "/data";
    DataPath::SetOverride(blocked);
    LogCapture log;
    EXPECT_EQ(DataPath::Persistent(), blocked);
    // The second call gives the same path but must not log again; the counts below cover both
    // calls.
    EXPECT_EQ(DataPath::Persistent(), blocked);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, blocked), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "will not be kept"), 1);
}

TEST_F(DataPathTest, PrepareCreatesTheFolderAndChecksThatItCanBeWritten) {
    test::TempDir::WriteBytes(m_Dir.File("file"), "x");
    struct Case {
        std::string dir;
        bool usable;
        const char* says;
    };
    const Case cases[] = {
        {m_Dir.File("new/nested"), true, ""},
        {m_Dir.Path(), true, ""},
        {m_Dir.File("file"), false, "a file of that name is in the way"},
        {m_Dir.File("file") + "/data", false, "cannot create it"},
        {"/proc/self/flightlines", false, "cannot create it"},  // not writable, even for root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        std::string reason;
        EXPECT_EQ(DataPath::Prepare(c.dir, reason), c.usable);
        // Searching for an empty string succeeds at position 0, so the usable rows pass this
        // whatever the reason holds. It checks the wording of the failures alone.
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        if (c.usable) {
            EXPECT_TRUE(std::filesystem::is_directory(c.dir));
        }
    }
    // The write check leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.File("new/nested")));
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the temp dir
    bool ok;
    std::vector<std::string> rest;   // args afterwards
    // No value means that the override must be left as it was before the call.
    std::optional<std::string> dir;  // the override afterwards
};

TEST_F(DataPathTest, ConsumeArgs) {
    // Parsing is all or nothing. On success the flag and its value are removed and the other
    // arguments keep their order. On failure the arguments and the override stay unchanged, even
    // if an earlier flag was good.
    const ArgsCase cases[] = {
        {"separate value", {"app", "--data-dir", "@/a", "--fast"}, true, {"app", "--fast"}, "@/a"},
        {"joined value", {"app", "--data-dir=@/b c", "x"}, true, {"app", "x"}, "@/b c"},
        {"last one wins", {"--data-dir", "@/a", "--data-dir=@/b"}, true, {}, "@/b"},
        {"similar flags are left alone", {"app", "--data-directory", "--data-dirx=@/a"}, true,
         {"app", "--data-directory", "--data-dirx=@/a"}, std::nullopt},
        {"missing value at the end", {"app", "--data-dir"}, false, {"app", "--data-dir"}, std::nullopt},
        {"empty joined value", {"app", "--data-dir=", "x"}, false, {"app", "--data-dir=", "x"}, std::nullopt},
        {"empty separate value", {"--data-dir", ""}, false, {"--data-dir", ""}, std::nullopt},
        {"a good flag before a bad one is not applied", {"--data-dir=@/a", "--data-dir"}, false,
         {"--data-dir=@/a", "--data-dir"}, std::nullopt},
    };
    // Replaces the first "@" alone and does not scan the inserted path again, so each argument in
    // the table may use one.
    auto expand = [&](std::string s) {
        if (!s.empty() && s.find('@') != std::string::npos) s.replace(s.find('@'), 1, m_Dir.Path());
        return s;
    };
    auto expandAll = [&](std::vector<std::string> v) {
        for (auto& s : v) s = expand(s);
        return v;
    };
    // An override left unchanged shows up as this sentinel.
    const std::string sentinel = m_Dir.File("before");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since a successful case leaves its own override behind.
        DataPath::SetOverride(sentinel);
        std::vector<std::string> args = expandAll(c.args);
        std::string error;
        EXPECT_EQ(DataPath::ConsumeArgs(args, error), c.ok);
        EXPECT_EQ(args, expandAll(c.rest));
        // The error text must be empty on success and filled in on failure.
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
        }
        // The override is read back through Persistent, which prefers it to the environment, so
        // the variables need no setup here. For "last one wins" this gives the temporary folder's
        // "/b", and for a failed case the sentinel.
        EXPECT_EQ(DataPath::Persistent(), c.dir ? expand(*c.dir) : sentinel);
    }
}

}  // namespace
}  // namespace fl
