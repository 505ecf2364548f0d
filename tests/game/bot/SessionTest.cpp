// The executable's command line through its runner, with a null backend: exit statuses, autoplay over
// the build's levels, level validation, and the recorded bot wins kept in replays/ playing back alike.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/LaunchOptions.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/bot/Session.h"
#include "game/core/GameCoreFixture.h"

namespace {

// Built from the source folder the build passes in, so the recordings are found whatever folder
// the test program is started from.
const std::string kReplays = std::string(FL_SOURCE_DIR) + "/tests/game/bot/replays";

// The output text and the status of a run come back by separate ways: Run returns the status and
// leaves the text in out and err. Both hold the latest run alone, so a test that needs the text of
// an earlier run copies it before calling Run again.
class SessionTest : public flow::test::GameCoreTest {
protected:
    // Each run in a child process of its own, as the executable runs: nothing of one run (the quit it
    // ends with, singletons, the store) reaches the next.
    int Run(std::vector<std::string> args) {
        // Emptied first because the tests search these streams with find: text left from an
        // earlier run could satisfy a check meant for this one.
        out.str("");
        err.str("");
        const std::string outFile = m_Data.File("run.out"), errFile = m_Data.File("run.err");
        // fork copies unwritten stdio buffers into the child, where a later flush would print the
        // same text a second time.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // After the fork the child has its own copy of memory, so writing to the fixture's out
            // and err would never reach the parent. The text travels through two files instead.
            std::ofstream o(outFile), e(errFile);
            fl::LogCapture quiet;
            const int code = bot::RunCommandLine(
                args, nullptr, [](const fl::LaunchOptions&) { return std::make_unique<fl::NullBackend>(); }, o, e);
            // _exit runs no destructors, so text still in the buffers of o and e would be lost
            // without these flushes.
            o.flush();
            e.flush();
            // Leaving by return would let the child go on through the rest of the test program as
            // a second copy of it. _exit also skips exit handlers and static destructors, which
            // belong to the parent.
            _exit(code);
        }
        int status = 0;
        // The test for a failed fork must come first: waitpid(-1) would wait for any child. The -1
        // returned matches no status a test expects, so the failure shows.
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        out << Read(outFile);
        err << Read(errFile);
        // A child killed by a signal is reported the way a shell does it: an abort, signal 6,
        // gives 134, which cannot be taken for the statuses 0, 1 and 2 used here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A file that cannot be opened, or is empty, gives an empty string: the insertion then just
    // sets the fail bit of s, and str() does not look at it.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::ostringstream out, err;
};

TEST_F(SessionTest, ExitStatusesOfTheCommandLine) {
    const std::string missing = m_Data.Path() + "/no/such/folder";
    const std::string broken = m_Data.File("broken.replay");
    fl::test::TempDir::WriteBytes(broken, "flightlines-replay 1\nseed 1\nframe 0.5\nmove 10\nend\n");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;  // in the output or the error stream
    } cases[] = {
        {{"--version"}, 0, "flightlines "},
        {{"--help"}, 0, "--validate-levels"},
        {{"--bogus"}, 2, "unknown argument \"--bogus\""},
        {{"--record", "--autoplay"}, 2, "--record needs a value, got the option \"--autoplay\""},
        {{"--levels", "--level", "3"}, 2, "--levels needs a value"},
        {{"--autoplay", "--autoplay"}, 2, "--autoplay is given twice"},
        {{"--seed", "1", "--seed=2"}, 2, "--seed is given twice"},
        {{"--levels", "2"}, 2, "--levels goes with --autoplay"},
        {{"--autoplay", "--validate-levels"}, 2, "exclude each other"},
        {{"--headless", "--screenshot", missing + "/shot.png"}, 2, "the folder does not exist"},
        {{"--headless", "--record", missing + "/s.replay"}, 2, "the folder does not exist"},
        {{"--size", "9000x600"}, 2, "larger than the renderer can make"},
        {{"--headless", "--scene", "scenes/Nowhere.scene.json"}, 2, "no such scene file"},
        {{"--headless", "--replay", m_Data.File("none.replay")}, 2, "none.replay: cannot be read"},
        {{"--headless", "--replay", broken}, 2, "broken.replay:4: \"move\" takes 2 fields, found 1"},
        {{"--headless", "--replay", broken, "--seed", "3"}, 2, "from the file"},
    };
    for (const auto& c : cases) {
        // The arguments joined by spaces serve the failure messages, to tell which row went wrong.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(Run(c.args), c.code) << joined << "\n" << err.str();
        // Both streams are searched as one, since the table does not say whether a row's text is
        // normal output or an error.
        EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << joined << "\n" << out.str() << err.str();
        // The row's expected text decides here, not its arguments. "none.replay: cannot be read"
        // and "broken.replay:4" are faults in a file and need no usage text; the row with the
        // missing folder for s.replay and the "from the file" row still do.
        if (c.code == 2 && std::string(c.says).find("replay") == std::string::npos) {
            EXPECT_NE(err.str().find("usage: flightlines"), std::string::npos) << joined;
        }
    }
}

TEST_F(SessionTest, AutoplayWinsTheBuildsLevelsWithALinePerLevelAndASummary) {
    ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "2", "--seed", "4", "--data-dir", m_Data.Path()}), 0) << out.str();
    // A copy, because the second Run below empties out.
    const std::string text = out.str();
    EXPECT_NE(text.find("level 1 (01-first-flight, 1 plane): won"), std::string::npos) << text;
    EXPECT_NE(text.find("level 2 (02-two-runways, 2 planes): won"), std::string::npos) << text;
    EXPECT_NE(text.find("autoplay: 2 levels played, 2 won, 0 lost"), std::string::npos) << text;
    // --level starts further on, as the screen numbers the levels.
    ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "1", "--level", "4", "--data-dir", m_Data.Path()}), 0) << out.str();
    EXPECT_NE(out.str().find("level 4 (04-three-lanes, 3 planes): won"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("stored level 4"), std::string::npos) << out.str();
}

TEST_F(SessionTest, ValidationPlaysEveryLevelFileAndPrintsATable) {
    ASSERT_EQ(Run({"--validate-levels"}), 0) << out.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("level file"), std::string::npos);
    EXPECT_NE(text.find("levels/01-first-flight.prefab.json"), std::string::npos) << text;
    // The leading space matters: without it "10 failed" would match as well.
    EXPECT_NE(text.find(" 0 failed, 0 with load errors"), std::string::npos) << text;
    // find is case sensitive, so the "0 failed" of the summary does not trip this check.
    EXPECT_EQ(text.find("FAILED"), std::string::npos) << text;
}

TEST_F(SessionTest, ValidationNamesTheFileAndPathOfALoadErrorAndFailsALevelTheBotCannotWin) {
    // An assets folder like the game's, whose levels are one good file and two broken ones.
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(m_Data.Path()) / "assets";
    const fs::path real = fs::path(FL_SOURCE_DIR) / "assets";
    fs::create_directories(assets / "levels");
    // Links to everything but the levels folder, so the run sees the game's real assets around a
    // levels folder of its own. On POSIX this call links plain files as well as folders, so the
    // kind of entry need not be asked.
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    fs::copy_file(real / "levels" / "01-first-flight.prefab.json", assets / "levels" / "01-first-flight.prefab.json");
    // The component is a Level, but its field holds the string "yes" and the prefab has no planes;
    // the checks below look for a message about each.
    fl::test::TempDir::WriteBytes((assets / "levels" / "02-typo.prefab.json").string(),
                                  R"({"root": {"name": "Typo", "components": [{"type": "Level", "fields": {"LevelNoFinishLine": "yes"}}]}})");
    // Valid JSON with no Level component at all.
    fl::test::TempDir::WriteBytes((assets / "levels" / "03-no-level.prefab.json").string(),
                                  R"({"root": {"name": "Bare", "components": [{"type": "Transform"}]}})");

    // Status 1 means the command line was accepted and the check itself failed; a refused command
    // line gives 2.
    EXPECT_EQ(Run({"--validate-levels", "--assets", assets.string()}), 1) << out.str() << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("levels/01-first-flight.prefab.json"), std::string::npos) << text;
    EXPECT_NE(text.find("levels/02-typo.prefab.json"), std::string::npos) << text;
    EXPECT_NE(text.find("02-typo.prefab.json: root.components[0].fields.LevelNoFinishLine"), std::string::npos)
        << "the load error names the file and the JSON path:\n" << text;
    EXPECT_NE(text.find("the level has no planes"), std::string::npos) << text;
    EXPECT_NE(text.find("not a level"), std::string::npos) << text;
    // The counts overlap: 1 passed and 2 failed already make up the 3 files, so the 2 with load
    // errors are among the failed ones.
    EXPECT_NE(text.find("validate-levels: 3 level files, 1 passed, 2 failed, 2 with load errors"), std::string::npos) << text;
}

TEST_F(SessionTest, ASceneFileOutsideTheBuildListPlays) {
    EXPECT_EQ(Run({"--headless", "--scene", "scenes/Game.scene.json", "--frames", "30"}), 0) << out.str() << err.str();
}

TEST_F(SessionTest, RecordedBotWinsReplayToTheSameResult) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kReplays))
        if (e.path().extension() == ".replay") files.push_back(e.path().string());
    // With no recordings the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        // Replays are input: after a deliberate change to a level or the UI, tools/record-replays.sh.
        EXPECT_EQ(Run({"--headless", "--replay", f}), 0) << f << "\n" << out.str() << err.str();
        EXPECT_NE(out.str().find("replay: the same result"), std::string::npos) << f << "\n" << out.str();
    }
}

TEST_F(SessionTest, AReplayThatEndsDifferentlyFailsAndOneCutShortIsRefused) {
    const std::string text = Read(kReplays + "/level1-win.replay");
    // Needed before the edit below: if the text were absent, find would return npos and replace
    // would throw.
    ASSERT_NE(text.find("result won 1"), std::string::npos);

    std::string other = text;
    // 12 is the length of "result won 1". The recorded input stays as it was, so the replay still
    // wins once and just the expected result differs.
    other.replace(other.find("result won 1"), 12, "result won 2");
    const std::string changed = m_Data.File("changed.replay");
    fl::test::TempDir::WriteBytes(changed, other);
    EXPECT_EQ(Run({"--headless", "--replay", changed}), 1);
    EXPECT_NE(out.str().find("ended differently: won 1 (recorded 2)"), std::string::npos) << out.str();

    const std::string cut = m_Data.File("cut.replay");
    // Half the text keeps the header but loses the end. The file is then refused with status 2,
    // unlike a replay that plays through and ends differently, which gives 1.
    fl::test::TempDir::WriteBytes(cut, text.substr(0, text.size() / 2));
    EXPECT_EQ(Run({"--headless", "--replay", cut}), 2);
    EXPECT_NE(err.str().find("cut.replay:"), std::string::npos) << err.str();
}

TEST_F(SessionTest, ARecordedSessionReplaysAlikeAndLeavesThePlayersStoreAlone) {
    const std::string file = m_Data.File("run.replay");
    ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "1", "--seed", "9", "--data-dir", m_Data.Path(), "--record", file}), 0)
        << out.str() << err.str();
    EXPECT_NE(out.str().find("recorded "), std::string::npos);
    // The player goes on playing before the replay: none of that may change.
    fl::DataPath::SetOverride(m_Data.Path());
    // Values far from what the recording ends with, level 1 and money 0, so a replay that read
    // this store would show it in its result line.
    fl::Prefs::SetInt("CurrentLevel", 7);
    fl::Prefs::SetFloat("PlayerMoney", 123);
    // Closed before Run forks, so the child does not start with a copy of this process's open
    // store.
    fl::Prefs::Close();
    // No --seed here: together with --replay it is refused, as the seed comes from the file.
    ASSERT_EQ(Run({"--headless", "--replay", file, "--data-dir", m_Data.Path()}), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("won 1, lost 0, money 0, stored level 1"), std::string::npos) << out.str();
    fl::DataPath::SetOverride(m_Data.Path());
    EXPECT_EQ(fl::Prefs::GetInt("CurrentLevel"), 7) << "a replay plays on a scratch store";
    EXPECT_EQ(fl::Prefs::GetFloat("PlayerMoney"), 123.0f);
}

}  // namespace
