/*
 * Feeds argument lists to LaunchArgs::Parse and reads back the LaunchOptions and the error text it
 * fills in. Accepted lists are checked field by field; refused ones must return false with an
 * error that contains a given fragment, so the wording around it is free to change. Parsing is not
 * confined to the struct: --data-dir also changes the process-wide DataPath, which the fixture
 * clears after each test. The last test leaves the parser out, sets the output paths by hand and
 * asks LaunchArgs::CheckPaths about them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/LaunchOptions.h"
#include "engine/core/DataPath.h"

namespace fl {
namespace {

class LaunchOptionsTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed ASSERT, so an override cannot leak into the next
    // test.
    void TearDown() override { DataPath::ClearOverride(); }
};

TEST_F(LaunchOptionsTest, NoArgumentsOpenAWindowUntilQuit) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchArgs::Parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.WantsScreenshot());
    // Zero stands for no frame limit, which is why the window stays open until quit.
    EXPECT_EQ(o.frames, 0);
}

TEST_F(LaunchOptionsTest, ReadsEveryFlag) {
    LaunchOptions o;
    std::string error;
    // The list mixes both ways to pass a value: joined with an equals sign (--frames=3) and as the
    // next argument (--size 320x480).
    ASSERT_TRUE(LaunchArgs::Parse({"--headless", "--screenshot", "/tmp/a.png", "--frames=3", "--size", "320x480",
                                   "--safe-area", "--test-scene", "--data-dir", "/tmp/fl-data"},
                                  o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshotPath, "/tmp/a.png");
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 480);
    EXPECT_TRUE(o.safeArea);
    EXPECT_TRUE(o.testScene);
    // The folder is read from DataPath, not from the options, because Parse applies it while
    // parsing.
    EXPECT_EQ(DataPath::Persistent(), "/tmp/fl-data");
}

TEST_F(LaunchOptionsTest, AScreenshotDefaultsToTheFirstFrame) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchArgs::Parse({"--screenshot=shot.png"}, o, error));
    // No --frames was given: the screenshot alone raises the count from 0 to 1. An explicit 0 next
    // to --screenshot is refused, see the "at least 1" case below.
    EXPECT_EQ(o.frames, 1);
    ASSERT_TRUE(LaunchArgs::Parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
}

TEST_F(LaunchOptionsTest, ReadsTheAssetsFolderAndTheMonkey) {
    LaunchOptions o;
    std::string error;
    // The seed is 2^64 - 1, the largest unsigned 64-bit value; reading it through a signed or
    // floating-point type would lose it.
    ASSERT_TRUE(LaunchArgs::Parse({"--assets=/opt/fl", "--monkey", "200", "--seed", "18446744073709551615",
                                   "--monkey-wins"},
                                  o, error))
        << error;
    EXPECT_EQ(o.assetsDir, "/opt/fl");
    EXPECT_EQ(o.monkeyFrames, 200);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_TRUE(o.monkeyWins);
    // Parsing again into the same struct has to start from the defaults: the 200 monkey frames go
    // back to 0 and the seed to 1.
    ASSERT_TRUE(LaunchArgs::Parse({}, o, error));
    EXPECT_EQ(o.monkeyFrames, 0);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.assetsDir.empty());
}

TEST_F(LaunchOptionsTest, BadArgumentsNameWhatIsWrong) {
    // Each row needs at least one argument, because the failure message below prints args[0].
    // Where a row looks for the bad value itself, as with 3x, the error has to quote what was
    // typed. The --help and -h row shows that two spellings count as one option, and 8193x100 that
    // one side over 8192 is enough to refuse a size.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "3x"}, "3x"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--screenshot", "a.png", "--frames", "0"}, "at least 1"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--size", "0x100"}, "WIDTHxHEIGHT"},
        {{"--headless=yes"}, "takes no value"},
        {{"--data-dir"}, "--data-dir"},
        {{"extra"}, "extra"},
        {{"--assets"}, "--assets needs a value"},
        {{"--assets="}, "--assets needs a folder"},
        {{"--monkey", "0"}, "--monkey expects"},
        {{"--monkey", "many"}, "many"},
        {{"--monkey", "5", "--seed", "-3"}, "--seed expects"},
        {{"--monkey-wins"}, "needs --monkey"},
        // Strict: a value that looks like an option is a forgotten value; no option twice.
        {{"--record", "--autoplay"}, "--record needs a value, got the option \"--autoplay\""},
        {{"--replay=--headless"}, "--replay needs a value, got the option"},
        {{"--scene", "--levels", "2"}, "--scene needs a value"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--level", "2", "--level=3"}, "--level is given twice"},
        {{"--help", "-h"}, "-h is given twice"},
        {{"--levels", "0", "--autoplay"}, "--levels expects a whole number >= 1"},
        {{"--level", "x"}, "--level expects"},
        {{"--seed", "12a"}, "--seed expects"},
        {{"--size", "8193x100"}, "larger than the renderer can make (at most 8192x8192)"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--levels", "3"}, "--levels goes with --autoplay"},
        {{"--autoplay", "--replay", "a"}, "exclude each other"},
        {{"--validate-levels", "--monkey", "9"}, "exclude each other"},
        {{"--replay", "a", "--level", "2"}, "from the file"},
        {{"--validate-levels", "--record", "a"}, "--validate-levels plays every level file on its own"},
        {{"--scene", "s.json", "--test-scene"}, "--scene and --test-scene exclude each other"},
        {{"--version=1"}, "takes no value"},
    };
    // Options and error are new for each row, so text left by an earlier row cannot satisfy the
    // search.
    for (const auto& c : cases) {
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(LaunchArgs::Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "error was: " << error;
    }
    EXPECT_NE(std::string(LaunchArgs::Usage()).find("usage: flightlines"), std::string::npos);
}

TEST_F(LaunchOptionsTest, ReadsTheBotAndSessionOptions) {
    LaunchOptions o;
    std::string error;
    // --levels is accepted here only because --autoplay is in the same list; alone it is one of
    // the refused cases above.
    ASSERT_TRUE(LaunchArgs::Parse({"--autoplay", "--levels", "3", "--level=2", "--seed", "42", "--scene",
                                   "scenes/Demo.scene.json", "--record", "run.replay", "--version"},
                                  o, error))
        << error;
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 3);
    EXPECT_EQ(o.level, 2);
    // This flag tells a typed seed from the default, which the number cannot do when someone types
    // --seed 1.
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scenePath, "scenes/Demo.scene.json");
    EXPECT_EQ(o.recordPath, "run.replay");
    EXPECT_TRUE(o.version);
    // The same struct is used again although --replay and --autoplay exclude each other, so
    // nothing of the first list may count against the second.
    ASSERT_TRUE(LaunchArgs::Parse({"--replay", "run.replay", "--headless"}, o, error)) << error;
    EXPECT_EQ(o.replayPath, "run.replay");
    EXPECT_FALSE(o.seedGiven);
    ASSERT_TRUE(LaunchArgs::Parse({"--validate-levels"}, o, error)) << error;
    EXPECT_TRUE(o.validateLevels);
    EXPECT_NE(std::string(LaunchArgs::Version()).find("flightlines "), std::string::npos);
}

TEST_F(LaunchOptionsTest, PathsAreCheckedBeforeAnyWindowOpens) {
    // The system's temporary folder exists, so a row that fails below does so because of the part
    // appended to it, or because the path is the folder itself.
    const std::string here = std::filesystem::temp_directory_path().string();
    const struct {
        std::string screenshot, record;
        const char* mentions;  // nullptr: passes
    } cases[] = {
        {here + "/shot.png", "", nullptr},
        {"shot.png", "run.replay", nullptr},
        {here + "/no-such-folder-here/shot.png", "", "--screenshot"},
        {"", here + "/no-such-folder-here/run.replay", "--record"},
        {"", here, "is a folder"},
    };
    for (const auto& c : cases) {
        LaunchOptions o;
        // An empty path means the option was not asked for and is not checked. A bare name such as
        // shot.png has no folder part and passes.
        o.screenshotPath = c.screenshot;
        o.recordPath = c.record;
        std::string error;
        // One comparison covers both outcomes: a row without a fragment must pass, a row with one
        // must fail.
        EXPECT_EQ(LaunchArgs::CheckPaths(o, error), c.mentions == nullptr) << c.screenshot << c.record;
        if (c.mentions) {
            EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace fl
