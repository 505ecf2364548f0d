// Where the executable looks for its assets, and what it says when there are none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetRoot.h"
#include "support/TempDir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

class AssetRootTest : public ::testing::Test {
protected:
    // prefix/bin/flightlines beside prefix/share/flightlines (with or without a build list), and a
    // folder of its own that holds one.
    void SetUp() override {
        fs::create_directories(m_Dir.File("prefix/bin"));
        fs::create_directories(m_Dir.File("prefix/share/flightlines"));
        fs::create_directories(m_Dir.File("mine"));
        test::TempDir::WriteBytes(m_Dir.File("prefix/bin/flightlines"), "");
        // The build list is what makes "mine" acceptable as an assets folder; its contents can be
        // an empty object.
        test::TempDir::WriteBytes(m_Dir.File("mine/build.json"), "{}");
    }
    // SetUp creates the share folder without a build list, so it is passed over until a test calls
    // this.
    void Install() { test::TempDir::WriteBytes(m_Dir.File("prefix/share/flightlines/build.json"), "{}"); }
    std::string Exe() const { return m_Dir.File("prefix/bin/flightlines"); }

    test::TempDir m_Dir;
};

TEST_F(AssetRootTest, TheInstalledLayoutComesBeforeTheBuildTree) {
    Install();
    AssetRoot::Choice c = AssetRoot::Locate("", "", Exe());
    ASSERT_TRUE(c.ok) << c.error;
    // Links are resolved on both sides, so the comparison holds even if the temporary folder is
    // reached through one.
    EXPECT_EQ(c.root, fs::weakly_canonical(m_Dir.File("prefix/share/flightlines")).string());
}

TEST_F(AssetRootTest, WithoutAnInstallTheBuildTreeIsUsed) {
    AssetRoot::Choice c = AssetRoot::Locate("", "", Exe());
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.root, fs::weakly_canonical(AssetRoot::BuildTreeRoot()).string());
    // The share folder was tried first and rejected for lack of a build list, then the build tree
    // was accepted. Entries in tried are compared in lexically normal form, without resolving
    // links as for root.
    ASSERT_EQ(c.tried.size(), 2u);
    EXPECT_EQ(c.tried[0], fs::path(m_Dir.File("prefix/share/flightlines")).lexically_normal().string());
}

TEST_F(AssetRootTest, TheFlagWinsOverTheEnvironmentAndTheEnvironmentOverTheInstall) {
    Install();
    const std::string mine = fs::weakly_canonical(m_Dir.File("mine")).string();
    // Both folders passed here are valid, so only the order of precedence can decide the result.
    AssetRoot::Choice byFlag = AssetRoot::Locate(m_Dir.File("mine"), m_Dir.File("prefix/share/flightlines"), Exe());
    ASSERT_TRUE(byFlag.ok) << byFlag.error;
    EXPECT_EQ(byFlag.root, mine);
    // With the flag absent, the environment's folder competes with the installed one found from
    // the executable's path.
    AssetRoot::Choice byEnv = AssetRoot::Locate("", m_Dir.File("mine"), Exe());
    ASSERT_TRUE(byEnv.ok) << byEnv.error;
    EXPECT_EQ(byEnv.root, mine);
}

// A folder asked for by name that is not an assets folder is an error, never a quiet fallback.
TEST_F(AssetRootTest, AFolderAskedForThatIsNoAssetsFolderIsAnErrorNamingIt) {
    Install();
    struct Case {
        std::string flag, env, expected;
    };
    const std::string missing = m_Dir.File("nowhere");
    // The first two cases must name the source of the bad folder as well as its path. The third
    // folder exists but holds no build list itself, only its share/flightlines subfolder does.
    for (const Case& k : {Case{missing, "", "--assets " + missing}, Case{"", missing, "FLIGHTLINES_ASSETS=" + missing},
                          Case{m_Dir.File("prefix"), "", "no build.json"}}) {
        AssetRoot::Choice c = AssetRoot::Locate(k.flag, k.env, Exe());
        EXPECT_FALSE(c.ok) << k.expected;
        EXPECT_NE(c.error.find(k.expected), std::string::npos) << c.error;
        // One entry shows that the search ended at the named folder, although Install made a valid
        // one available.
        EXPECT_EQ(c.tried.size(), 1u);
    }
}

TEST_F(AssetRootTest, NothingFoundListsEveryFolderTried) {
    // The last argument takes the place of the build tree, which would otherwise be found. Install
    // is not called, so both candidates fail and both must appear in the error.
    AssetRoot::Choice c = AssetRoot::Locate("", "", Exe(), m_Dir.File("gone"));
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.error.find("prefix/share/flightlines"), std::string::npos) << c.error;
    EXPECT_NE(c.error.find(m_Dir.File("gone")), std::string::npos) << c.error;
    EXPECT_NE(c.error.find("--assets DIR"), std::string::npos) << c.error;
}

TEST(AssetRootFits, OnlyAFolderWithABuildList) {
    EXPECT_TRUE(AssetRoot::Fits(AssetRoot::BuildTreeRoot()));
    EXPECT_FALSE(AssetRoot::Fits(""));
    // The build list's own path is refused, since a folder is needed; "levels" is refused for
    // having no list of its own.
    EXPECT_FALSE(AssetRoot::Fits(AssetRoot::BuildTreeRoot() + "/build.json"));
    EXPECT_FALSE(AssetRoot::Fits(AssetRoot::BuildTreeRoot() + "/levels"));
    // Even without a program name to start from, some path must come back.
    EXPECT_FALSE(AssetRoot::ExecutablePath(nullptr).empty());
}

}  // namespace
}  // namespace fl
