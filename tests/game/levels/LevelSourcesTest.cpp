// The level sources and what tools/levelgen makes of them: the committed prefabs and play order are
// exactly the tool's output, and a faulty source is refused with its file and the place in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "tools/levelgen/LevelGen.h"

namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string, which shows up as a difference from the tool's text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LevelSourcesTest, CommittedPrefabsAndPlayOrderAreWhatTheToolWrites) {
    const std::string assets = std::string(FL_SOURCE_DIR) + "/assets";
    std::vector<std::string> errors;
    const auto outputs = levelgen::GenerateAll(assets, errors);
    // The message is built only when the check fails, that is when the list has an entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The play order is one output, so more than one means that at least one level came out as
    // well. Without this, an empty result would pass the loop below.
    ASSERT_GT(outputs.size(), 1u);
    for (const auto& out : outputs)
        EXPECT_EQ(ReadFile(assets + "/" + out.path), out.text) << out.path << " is stale: run build/default/tools/levelgen assets";
    // Every level prefab in the folder comes from a source, so none is left behind by a removed one.
    for (const auto& entry : std::filesystem::directory_iterator(assets + "/levels")) {
        // Written relative to the asset folder, the form out.path uses, so the two can be compared
        // directly. Folders and files that are not prefabs, such as the play order, are skipped.
        const std::string name = "levels/" + entry.path().filename().string();
        if (!entry.is_regular_file() || name.find(".prefab.json") == std::string::npos) continue;
        bool made = false;
        for (const auto& out : outputs) made = made || out.path == name;
        EXPECT_TRUE(made) << name << " has no source in levels/src";
    }
}

TEST(LevelSourcesTest, TheLevelListKeepsTheOtherFieldsOfTheSetter) {
    // A stand-alone earlier file with one field besides the level list. Its old level must be gone
    // afterwards, which shows that the list is replaced and not extended.
    const levelgen::Json previous = levelgen::Json::parse(R"({"type": "LevelSetter", "fields": {
        "BlockReferences": {"keyData": [5], "valueData": [{"asset": "blocks/Hill.prefab.json"}]},
        "Levels": ["levels/old.prefab.json"]}})");
    const levelgen::Json list = levelgen::BuildLevelList({"levels/a.prefab.json", "levels/b.prefab.json"}, &previous);
    EXPECT_EQ(list["fields"]["BlockReferences"], previous["fields"]["BlockReferences"]);
    EXPECT_EQ(list["fields"]["Levels"], levelgen::Json::parse(R"(["levels/a.prefab.json", "levels/b.prefab.json"])"));
}

// One faulty source and the report it must cause. `name` also becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct BadSource {
    const char* name;
    const char* json;
    const char* expected;  // the start of one reported line, after the file name
};
// GoogleTest finds this by its name and signature and prints the case's name; without it, the
// parameter would appear as raw bytes or pointers.
void PrintTo(const BadSource& b, std::ostream* os) { *os << b.name; }

class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, IsRefusedWithFileAndPath) {
    std::vector<std::string> errors;
    // The text is parsed before the tool sees it, so each case must be valid JSON with a fault in
    // its content. The file name is only passed along to be quoted in the reports.
    const levelgen::Json level = levelgen::BuildLevel(levelgen::Json::parse(GetParam().json), "levels/src/x.json", errors);
    EXPECT_TRUE(level.is_null()) << "no prefab for a faulty source";
    const std::string wanted = std::string("levels/src/x.json: ") + GetParam().expected;
    bool found = false;
    // Any reported line may match, since one source can give rise to several reports. The match is
    // on the start of the line, so the rest of the wording is free.
    for (const auto& e : errors) found = found || e.rfind(wanted, 0) == 0;
    EXPECT_TRUE(found) << "wanted a line starting \"" << wanted << "\", got " << (errors.empty() ? "none" : errors.front());
}

// A sound blue plane, starting at (0, -7) and finishing at (0, 7). It is a string literal, so the
// compiler joins it to the raw strings on either side, and each case then holds just the one fault
// it is about.
#define PLANE R"({"color": "Blue", "at": [0, -7], "finish": [0, 7]})"
// The distances are measured from PLANE's start at (0, -7). A red plane at (1, -7) is 1 unit away,
// under the limit of 2. A finish at (0.5, -6.5) is about 0.71 away, while that red plane's own
// start at (4, -7) is far enough off to raise no second fault. The wall at (1.5, -6.5) is about
// 1.58 away. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadSourceTest,
    ::testing::Values(
        BadSource{"NotAnObject", "[1, 2]", "(root): expected an object"},
        BadSource{"NoPlanes", R"({"planes": []})", "planes: expected a list of at least one plane"},
        BadSource{"UnknownKey", R"({"planes": [)" PLANE R"(], "plains": 1})", "plains: unknown key"},
        BadSource{"UnknownColour", R"({"planes": [{"color": "Purple", "at": [0, -7], "finish": [0, 7]}]})",
                  "planes[0].color: expected one of Blue, Red, Green, Yellow"},
        BadSource{"OffTheBoard", R"({"planes": [{"color": "Blue", "at": [0, -12], "finish": [0, 7]}]})",
                  "planes[0].at: lies off the board"},
        BadSource{"NotANumber", R"({"planes": [{"color": "Blue", "at": [0, "a"], "finish": [0, 7]}]})",
                  "planes[0].at[1]: expected a number"},
        BadSource{"NoFinish", R"({"planes": [{"color": "Blue", "at": [0, -7]}]})", "planes[0].finish: expected [x, z]"},
        BadSource{"FinishWithoutFinishLines",
                  R"({"noFinishLine": true, "hint": "fly off", "planes": [)" PLANE R"(]})",
                  "planes[0].finish: a level without finish lines has no finish"},
        BadSource{"NoHintWithoutFinishLines", R"({"noFinishLine": true, "planes": [{"color": "Blue", "at": [0, -7]}]})",
                  "hint: a level without finish lines needs a hint"},
        BadSource{"TwoPlanesOfOneColour",
                  R"({"planes": [)" PLANE R"(, {"color": "Blue", "at": [4, -7], "finish": [4, 7]}]})",
                  "planes[1].color: two planes of one colour need a level without finish lines"},
        BadSource{"PlanesTooClose",
                  R"({"planes": [)" PLANE R"(, {"color": "Red", "at": [1, -7], "finish": [4, 7]}]})",
                  "planes[1].at: starts closer than 2 units"},
        BadSource{"FinishOnAStart",
                  R"({"planes": [)" PLANE R"(, {"color": "Red", "at": [4, -7], "finish": [0.5, -6.5]}]})",
                  "planes[1].finish: lies closer than 2 units to the start of planes[0]"},
        BadSource{"UnknownObstacle", R"({"planes": [)" PLANE R"(], "obstacles": [{"kind": "Tree", "at": [3, 0]}]})",
                  "obstacles[0].kind: expected one of Rock, Wall, Tower, Balloon"},
        BadSource{"ObstacleOnAStart", R"({"planes": [)" PLANE R"(], "obstacles": [{"kind": "Wall", "at": [1.5, -6.5]}]})",
                  "obstacles[0]: stands too close to the start of planes[0]"},
        BadSource{"ObstacleTooLow", R"({"planes": [)" PLANE R"(], "obstacles": [{"kind": "Rock", "at": [3, 0], "height": 0.5}]})",
                  "obstacles[0].height: expected at least 1.4"},
        BadSource{"CoinNotAPoint", R"({"planes": [)" PLANE R"(], "coins": [[1, 2, 3]]})", "coins[0]: expected [x, z]"}),
    [](const auto& i) { return std::string(i.param.name); });
#undef PLANE

TEST(LevelSourcesTest, AGoodSourceNestsItsPartsAndListsPlanesAndKeysOnTheLevel) {
    std::vector<std::string> errors;
    const levelgen::Json level = levelgen::BuildLevel(levelgen::Json::parse(R"({
        "hint": "Go", "tutorial": true,
        "planes": [{"color": "Green", "at": [-3, -7], "heading": 90, "finish": [-3, 7]},
                   {"color": "Red", "at": [3, -7], "finish": [3, 7]}],
        "obstacles": [{"kind": "Wall", "at": [0, 0], "size": [3, 0.5], "angle": 45}],
        "coins": [[0, 4]], "keys": [[1, 4], [-1, 4]]})"), "levels/src/07-demo.json", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    const auto& root = level["root"];
    // The level is named after its source file, without folder and extension.
    EXPECT_EQ(root["name"], "07-demo");
    const auto& fields = root["components"][1]["fields"];
    EXPECT_EQ(root["components"][1]["type"], "Level");
    EXPECT_EQ(fields["Planes"].size(), 2u);
    EXPECT_EQ(fields["Keys"].size(), 2u);
    EXPECT_EQ(root["components"][2]["fields"]["Text"], "Go");
    std::vector<std::string> prefabs;
    // Collects the children in file order, because the order is part of what is checked: the
    // ground, then each plane preceded by its finish line, then obstacles, coins, keys and the
    // hand.
    for (const auto& c : root["children"]) prefabs.push_back(c["prefab"].get<std::string>());
    const std::vector<std::string> expected{
        "prefabs/Ground.prefab.json", "prefabs/FinishLine.prefab.json", "prefabs/Plane.prefab.json",
        "prefabs/FinishLine.prefab.json", "prefabs/Plane.prefab.json", "prefabs/obstacles/Wall.prefab.json",
        "prefabs/Coin.prefab.json", "prefabs/Key.prefab.json", "prefabs/Key.prefab.json", "prefabs/TutorialHand.prefab.json"};
    EXPECT_EQ(prefabs, expected);
    // The green plane turned a quarter toward +x, its finish line wired to its own copy.
    const auto& green = root["children"][2]["overrides"][""];
    // Child 1 is the finish line made for the first plane. The reference must carry that child's
    // id, as the red plane's finish line comes from the same prefab.
    EXPECT_EQ(green["RaycastLineDrawer"]["m_FinishLine"]["ref"], root["children"][1]["id"]);
    // A turn of 90 degrees about the y axis has the quaternion y part sin(45°) = 0.707107.
    EXPECT_NEAR(green["Transform"]["m_LocalRotation"]["y"].get<double>(), 0.707107, 1e-6);
    // The colour is stored as a number: Green is third in the order Blue, Red, Green, Yellow,
    // counted from zero.
    EXPECT_EQ(green["RaycastLineDrawer"]["m_PlaneColor"], 2);
}

}  // namespace
