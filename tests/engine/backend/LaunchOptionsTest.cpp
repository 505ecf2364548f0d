#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/LaunchOptions.h"
#include "engine/storage/DataPath.h"

namespace fl {
namespace {

class LaunchOptionsTest : public ::testing::Test {
protected:
    void TearDown() override { DataPath::ClearOverride(); }
};

TEST_F(LaunchOptionsTest, NoArgumentsOpenAWindowUntilQuit) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchArgs::Parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.WantsScreenshot());
    EXPECT_EQ(o.frames, 0);
}

TEST_F(LaunchOptionsTest, ReadsEveryFlag) {
    LaunchOptions o;
    std::string error;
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
    EXPECT_EQ(DataPath::Persistent(), "/tmp/fl-data");
}

TEST_F(LaunchOptionsTest, AScreenshotDefaultsToTheFirstFrame) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchArgs::Parse({"--screenshot=shot.png"}, o, error));
    EXPECT_EQ(o.frames, 1);
    ASSERT_TRUE(LaunchArgs::Parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
}

TEST_F(LaunchOptionsTest, ReadsTheAssetsFolderAndTheMonkey) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchArgs::Parse({"--assets=/opt/fl", "--monkey", "200", "--seed", "18446744073709551615",
                                   "--monkey-wins"},
                                  o, error))
        << error;
    EXPECT_EQ(o.assetsDir, "/opt/fl");
    EXPECT_EQ(o.monkeyFrames, 200);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_TRUE(o.monkeyWins);
    ASSERT_TRUE(LaunchArgs::Parse({}, o, error));
    EXPECT_EQ(o.monkeyFrames, 0);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.assetsDir.empty());
}

TEST_F(LaunchOptionsTest, BadArgumentsNameWhatIsWrong) {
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
    };
    for (const auto& c : cases) {
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(LaunchArgs::Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "error was: " << error;
    }
    EXPECT_NE(std::string(LaunchArgs::Usage()).find("usage: flightlines"), std::string::npos);
}

}  // namespace
}  // namespace fl
