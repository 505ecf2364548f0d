/*
 * Drives IOManager through real files and checks what Save, Load and Delete leave on disk, in the
 * passed object and in the log. A save is one string record whose text is the JSON of the object's
 * fields, so the tests can also build files by hand with RemotingRecord. Most tests fill a probe,
 * save it or place bytes under the save's name, load into a probe and then compare field snapshots
 * and captured log entries. The rule behind the failure cases is all or nothing: a refused load
 * changes no field, and a refused save keeps the earlier file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "support/SaveProbe.h"
#include "engine/core/Fields.h"
#include "engine/core/Register.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/RemotingRecord.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameStates.h"
#include "game/core/IOManager.h"

namespace {

using flow::test::GameCoreTest;
using fl::LogCapture;
using fl::LogLevel;
using fl::test::TempDir;

using savetest::SaveProbe;
using savetest::Tuning;

// A configuration object that points at things in the scene.
class LinkProbe : public fl::Asset {
    FL_OBJECT(LinkProbe, fl::Asset)
public:
    // The names given here become the keys of the saved JSON. The test about runs edits "Target"
    // and "Targets" in the saved text, so a rename must be made there too.
    template <class V>
    void Fields(V& v) {
        v("Target", Target);
        v("Targets", Targets);
        v("Count", Count);
    }
    fl::Ref<fl::SceneObject> Target;
    std::vector<fl::Ref<fl::SceneObject>> Targets;
    int Count = 0;
};
FL_REGISTER(LinkProbe)

std::string Bytes(std::initializer_list<int> values) {
    // Filled with push_back because the lists hold zero bytes, at which a string made from a plain
    // literal would end.
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}
// The 22 bytes expected at the front of a save. The length prefix of the text follows directly,
// which is why the size sums below start from kHead.size().
const std::string kHead = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00});
// Load and Delete give the same warning when no file has the name.
const char* kMissing = "Le nom de sauvegarde n'existe pas";

// Gives the probe values that are hard to carry through text: a float with no exact binary form,
// very small and very large components, a newline, quote and tab that JSON must escape, and
// characters of several UTF-8 bytes. Lost precision or a wrong escape then shows as a difference.
void Change(SaveProbe& p) {
    p.Count = -41;
    p.Speed = 0.1f;
    p.Flag = false;
    p.State = GameStates::Reward;
    p.Offset = {-0.5f, 1e-7f, 3e8f};
    p.Numbers = {7, 8, 9};
    p.Tuning = {11, "tuned é"};
    p.Text = "line\nquote\" tab\t unicode ✈";
}

// Puts one IOManager into the scene for each test. Folder() builds the expected path itself
// instead of asking IOManager::SaveFolder(), so the two can be compared.
class IOManagerTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        m_IO = Make("IO")->AddComponent<IOManager>();
    }
    std::string Folder() const { return m_Data.Path() + "/Scriptables"; }
    std::string FileOf(const std::string& name) const { return Folder() + "/" + name; }
    // The field state as one JSON value, so a single comparison covers what Fields lists. A member
    // left out of Fields would go unnoticed.
    static nlohmann::json Snapshot(SaveProbe& p) { return fl::WriteFieldsJson(p); }
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception. The order is whatever the file system returns, so compare whole lists only where
    // a single entry is expected.
    static std::vector<std::string> FolderEntries(const std::string& folder) {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
        return out;
    }

    IOManager* m_IO = nullptr;
};

TEST_F(IOManagerTest, IsTheInstanceAndRunsAtMinus30) {
    // SetUp only adds the component, so it must have made itself the instance.
    EXPECT_EQ(IOManager::Instance(), m_IO);
    EXPECT_EQ(m_IO->ExecutionOrder(), -30);
    EXPECT_EQ(IOManager::SaveFolder(), Folder());
}

TEST_F(IOManagerTest, SaveCreatesTheFolderAndWritesOneStringRecord) {
    // Adding the component must not create the folder, or the test would not show that Save does.
    ASSERT_FALSE(std::filesystem::exists(Folder()));
    SaveProbe probe;
    Change(probe);
    ASSERT_TRUE(m_IO->Save("config", probe));

    const std::string bytes = TempDir::ReadBytes(FileOf("config"));
    // More than the head, a one-byte length prefix and the end byte, so there is some text in
    // between.
    ASSERT_GT(bytes.size(), kHead.size() + 2);
    EXPECT_EQ(bytes.substr(0, kHead.size()), kHead);
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x0B);
    fl::RemotingRecord::ReadResult record = fl::RemotingRecord::ReadString(bytes);
    ASSERT_TRUE(record.ok) << record.error;
    // Compared as parsed JSON, so neither key order nor spacing matters.
    EXPECT_EQ(nlohmann::json::parse(record.text), Snapshot(probe));
    // Nothing else in the folder: the temporary file was renamed into place.
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"config"});
}

TEST_F(IOManagerTest, LoadRestoresEveryField) {
    // Texts past one and two bytes of length prefix.
    for (size_t textLength : {0, 200, 20000}) {
        SaveProbe saved;
        Change(saved);
        saved.Text += std::string(textLength, 'x');
        ASSERT_TRUE(m_IO->Save("probe", saved));
        SaveProbe loaded;
        ASSERT_TRUE(m_IO->Load("probe", loaded)) << textLength;
        EXPECT_EQ(Snapshot(loaded), Snapshot(saved)) << textLength;
        // Both snapshots come from the same writer, so a value it wrote wrongly in the same way
        // twice would compare equal. The direct checks look at the members themselves.
        EXPECT_EQ(loaded.Count, saved.Count);
        EXPECT_EQ(loaded.Speed, saved.Speed);
        EXPECT_EQ(loaded.Flag, saved.Flag);
        EXPECT_EQ(loaded.State, saved.State);
        EXPECT_EQ(loaded.Offset.y, saved.Offset.y);
        EXPECT_EQ(loaded.Numbers, saved.Numbers);
        EXPECT_EQ(loaded.Tuning, saved.Tuning);
        EXPECT_EQ(loaded.Text, saved.Text);
    }
}

// The length is stored seven bits to a byte: one byte reaches 127, two reach 16383 and three reach
// 2097151. The cases stand on both sides of the first two limits, and 300000 lies well inside the
// third.
TEST_F(IOManagerTest, LengthPrefixGrowsAtTheSevenBitBoundaries) {
    // The JSON around an empty label takes 22 characters. A 'y' needs no escape, so each one adds
    // exactly one character: a length of 127 needs 105 of them. Steps must stay a single digit
    // here and in the saved value, or the sum is off.
    const size_t base = nlohmann::json{{"Steps", 7}, {"Label", ""}}.dump().size();
    struct Case {
        size_t jsonLength;
        size_t prefixBytes;
    };
    for (Case c : {Case{127, 1}, Case{128, 2}, Case{16383, 2}, Case{16384, 3}, Case{300000, 3}}) {
        Tuning saved{7, std::string(c.jsonLength - base, 'y')};
        ASSERT_TRUE(m_IO->Save("sized", saved));
        const std::string bytes = TempDir::ReadBytes(FileOf("sized"));
        // Head, prefix, text and one end byte: for a text of 128 that is 22 + 2 + 128 + 1 = 153.
        // The sum holds only while Save writes compact JSON, because base was measured on that
        // form.
        EXPECT_EQ(bytes.size(), kHead.size() + c.prefixBytes + c.jsonLength + 1) << c.jsonLength;
        EXPECT_EQ(bytes.substr(0, kHead.size()), kHead);
        EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x0B);
        Tuning loaded;
        ASSERT_TRUE(m_IO->Load("sized", loaded)) << c.jsonLength;
        EXPECT_EQ(loaded, saved) << c.jsonLength;
    }
}

TEST_F(IOManagerTest, LoadOverwritesOnlyTheFieldsTheTextNames) {
    // The file is placed without Save, so the test has to make the folder itself.
    std::filesystem::create_directories(Folder());
    TempDir::WriteBytes(FileOf("partial"), fl::RemotingRecord::WriteString(R"({"Count":9,"Unknown":true})"));
    SaveProbe probe;
    Change(probe);
    // Expected is the probe's own snapshot with one edit, Count going from -41 to 9. A load that
    // reset the fields the text does not name would fail here, and "Unknown" must simply be passed
    // over.
    nlohmann::json expected = Snapshot(probe);
    expected["Count"] = 9;
    ASSERT_TRUE(m_IO->Load("partial", probe));
    EXPECT_EQ(Snapshot(probe), expected);
}

TEST_F(IOManagerTest, SaveReplacesAnEarlierSave) {
    SaveProbe probe;
    ASSERT_TRUE(m_IO->Save("slot", probe));
    Change(probe);
    ASSERT_TRUE(m_IO->Save("slot", probe));
    SaveProbe loaded;
    ASSERT_TRUE(m_IO->Load("slot", loaded));
    EXPECT_EQ(Snapshot(loaded), Snapshot(probe));
    // A single entry shows that the second save took the place of the first and left no other file
    // beside it.
    EXPECT_EQ(FolderEntries(Folder()).size(), 1u);
}

// Elsewhere Tuning is a field inside the probe; here it is the whole save, so its own fields form
// the top level of the JSON.
TEST_F(IOManagerTest, PlainRecordsSaveAndLoadToo) {
    Tuning t{5, "record"};
    ASSERT_TRUE(m_IO->Save("record", t));
    Tuning back;
    ASSERT_TRUE(m_IO->Load("record", back));
    EXPECT_EQ(back, t);
}

TEST_F(IOManagerTest, MissingSaveWarnsAndChangesNothing) {
    SaveProbe probe;
    const nlohmann::json before = Snapshot(probe);
    LogCapture log;
    EXPECT_FALSE(m_IO->Load("absent", probe));
    EXPECT_EQ(log.Count(LogLevel::Warning, kMissing), 1);
    // The warning is the only entry: a name without a save is reported, but not as an error.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(Snapshot(probe), before);
    // Load makes sure the folder is there.
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
}

TEST_F(IOManagerTest, DeleteOfAMissingSaveWarnsAndCreatesNothing) {
    LogCapture log;
    m_IO->Delete("absent");
    EXPECT_EQ(log.Count(LogLevel::Warning, kMissing), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
    // Delete differs from Load here: it has nothing to write or read, so it must not make the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(IOManagerTest, DeleteRemovesTheSave) {
    SaveProbe probe;
    ASSERT_TRUE(m_IO->Save("gone", probe));
    // Capture starts after the save, so the zero below speaks for the delete alone.
    LogCapture log;
    m_IO->Delete("gone");
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(FileOf("gone")));
    m_IO->Delete("gone");
    EXPECT_EQ(log.Count(LogLevel::Warning, kMissing), 1);
}

TEST_F(IOManagerTest, FileThatIsNotWhatSaveWritesIsRefusedAndChangesNoField) {
    // An accepted record from which several of the broken cases are cut, so that each differs from
    // a good file in one respect.
    const std::string good = fl::RemotingRecord::WriteString(R"({"Count":9})");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Byte 0 is swapped for the record type and bytes 5 to 8 for the header id. The last byte is
    // the message end, so cutting one byte drops just that, and cutting four also drops the last
    // three characters of the text. The prefix 0x7F promises 127 bytes where 11 characters and the
    // end byte follow. In the six-byte prefix, five bytes say that another follows, while five
    // bytes of seven bits already cover a 32-bit length.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"another record type", Bytes({0x01}) + good.substr(1)},
        {"wrong header id", good.substr(0, 5) + Bytes({0x00, 0x00, 0x00, 0x00}) + good.substr(9)},
        {"truncated text", good.substr(0, good.size() - 4)},
        {"no message end", good.substr(0, good.size() - 1)},
        {"length beyond the end", kHead + Bytes({0x7F}) + R"({"Count":9})" + Bytes({0x0B})},
        {"length prefix of six bytes", kHead + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"trailing bytes", good + "x"},
        {"text that is not JSON", fl::RemotingRecord::WriteString("Count = 9")},
        {"JSON that is not an object", fl::RemotingRecord::WriteString("[9]")},
        // The first field fits and the second does not: neither may change.
        {"JSON of the wrong types", fl::RemotingRecord::WriteString(R"({"Count":9,"Text":"new","Speed":"fast"})")},
        {"fraction for an integer", fl::RemotingRecord::WriteString(R"({"Text":"new","Count":1.5})")},
        {"nested field of the wrong type", fl::RemotingRecord::WriteString(R"({"Text":"new","Tuning":{"Steps":"x"}})")},
    };
    std::filesystem::create_directories(Folder());
    for (const Case& c : cases) {
        TempDir::WriteBytes(FileOf("broken"), c.bytes);
        SaveProbe probe;
        Change(probe);
        const nlohmann::json before = Snapshot(probe);
        // A new capture for each case, so that the counts belong to one load.
        LogCapture log;
        EXPECT_FALSE(m_IO->Load("broken", probe)) << c.what;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << c.what;
        // The single error has to name the file, so that the log tells which save was refused.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, FileOf("broken")), 1) << c.what;
        EXPECT_EQ(Snapshot(probe), before) << c.what;
        // The broken file is left for inspection, not deleted or rewritten.
        EXPECT_EQ(TempDir::ReadBytes(FileOf("broken")), c.bytes) << c.what;
    }
}

TEST_F(IOManagerTest, NamesThatWouldLeaveTheFolderAreRefused) {
    SaveProbe probe;
    // One good save has to exist, so that the listing at the end can show that no refused call
    // removed or replaced it.
    ASSERT_TRUE(m_IO->Save("keep", probe));
    // An empty name or a dot would mean the folder itself, and the others hold a separator or a
    // zero byte. The length 3 keeps that zero byte in the string; without it the name would be
    // just "a", which is a valid one.
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../keep", "a/b", "/x", "..\\keep", std::string("a\0b", 3)}) {
        LogCapture log;
        EXPECT_FALSE(m_IO->Save(name, probe)) << name;
        EXPECT_FALSE(m_IO->Load(name, probe)) << name;
        m_IO->Delete(name);
        // One error from each of the three calls.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 3) << name;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "refused the save name"), 3) << name;
    }
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"keep"});
    // Looks one level up as well, where "../keep" would have landed.
    EXPECT_EQ(FolderEntries(m_Data.Path()), std::vector<std::string>{"Scriptables"});
}

TEST_F(IOManagerTest, FailedSaveLeavesNoTemporaryFileBehind) {
    // A folder of that name stands where the file would go: the rename cannot replace it.
    std::filesystem::create_directories(FileOf("taken") + "/inner");
    SaveProbe probe;
    LogCapture log;
    EXPECT_FALSE(m_IO->Save("taken", probe));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(std::filesystem::is_directory(FileOf("taken") + "/inner"));
    // The folder in the way is all that may remain: the failed save has to remove the temporary
    // file it wrote.
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"taken"});
}

TEST_F(IOManagerTest, FileInThePlaceOfTheFolderFailsTheSaveWithAnError) {
    // With a file under the folder's own name the folder cannot be created, so Save has to give up
    // and leave that file as it is.
    TempDir::WriteBytes(Folder(), "not a folder");
    SaveProbe probe;
    LogCapture log;
    EXPECT_FALSE(m_IO->Save("slot", probe));
    EXPECT_GE(log.CountContaining(LogLevel::Error, Folder()), 1);
    EXPECT_EQ(TempDir::ReadBytes(Folder()), "not a folder");
}

TEST_F(IOManagerTest, TextThatCannotBecomeJsonKeepsTheEarlierSave) {
    SaveProbe probe;
    ASSERT_TRUE(m_IO->Save("slot", probe));
    const std::string before = TempDir::ReadBytes(FileOf("slot"));
    // 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue, so the JSON library refuses
    // to write the text. That has to happen before the earlier file is replaced.
    probe.Text = std::string("bad \xC3\x28 utf-8");
    LogCapture log;
    EXPECT_FALSE(m_IO->Save("slot", probe));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, FileOf("slot")), 1);
    EXPECT_EQ(TempDir::ReadBytes(FileOf("slot")), before);
}

TEST_F(IOManagerTest, NonFiniteFloatsAreSavedAndLoadedBack) {
    const float inf = std::numeric_limits<float>::infinity();
    SaveProbe saved;
    saved.Speed = std::numeric_limits<float>::quiet_NaN();
    saved.Offset = {inf, -inf, 2};
    ASSERT_TRUE(m_IO->Save("odd", saved));
    SaveProbe loaded;
    LogCapture log;
    ASSERT_TRUE(m_IO->Load("odd", loaded));
    // Values written by the current Save come back without a warning, unlike the nulls in the next
    // test.
    EXPECT_TRUE(log.Entries().empty());
    // NaN is not equal to itself, so neither EXPECT_EQ nor a comparison of the floats could check
    // it.
    EXPECT_TRUE(std::isnan(loaded.Speed));
    EXPECT_EQ(loaded.Offset.x, inf);
    EXPECT_EQ(loaded.Offset.y, -inf);
    EXPECT_EQ(loaded.Offset.z, 2.0f);
}

TEST_F(IOManagerTest, ASaveOfAnOlderBuildWithNullForANonFiniteFloatStillLoads) {
    // Older builds wrote NaN and infinity as null and could not read the file back.
    std::filesystem::create_directories(Folder());
    TempDir::WriteBytes(FileOf("old"), fl::RemotingRecord::WriteString(
                                           R"({"Count":8,"Speed":null,"Offset":{"x":1.0,"y":null,"z":3.0}})"));
    SaveProbe probe;
    LogCapture log;
    ASSERT_TRUE(m_IO->Load("old", probe));
    EXPECT_EQ(probe.Count, 8);
    // A null does not tell NaN from infinity, so it is read as NaN in either case.
    EXPECT_TRUE(std::isnan(probe.Speed));
    EXPECT_EQ(probe.Offset.x, 1.0f);
    EXPECT_TRUE(std::isnan(probe.Offset.y));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, ".Speed: null"), 1);
    // Outside saves a null stays what it is: not a number.
    std::vector<std::string> errors;
    EXPECT_FALSE(fl::ReadFieldsJson(probe, nlohmann::json::parse(R"({"Speed":null})"), "scene", errors));
}

TEST_F(IOManagerTest, NumbersAFieldCannotHoldAreRefusedAndChangeNothing) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Each text also holds a valid "Text", so an unchanged snapshot shows that good fields are
    // held back when another is refused. 4294967297 is 2^32 + 1 and would become 1 if cut to 32
    // bits, 2147483648 and -2147483649 lie one past the limits of int, and 1e300 is far above the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"Text":"new","Count":4294967297})", ".Count: 4294967297 is out of range for this integer (-2147483648 to 2147483647)"},
        {R"({"Text":"new","Speed":1e300})", ".Speed: 1e+300 is out of range for a float"},
        {R"({"Text":"new","State":77})", ".State: 77 is not a value of the enumeration"},
        {R"({"Text":"new","Numbers":[1,2,-2147483649]})", ".Numbers[2]: -2147483649 is out of range"},
        {R"({"Text":"new","Tuning":{"Steps":2147483648}})", ".Tuning.Steps: 2147483648 is out of range"},
    };
    std::filesystem::create_directories(Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TempDir::WriteBytes(FileOf("big"), fl::RemotingRecord::WriteString(c.json));
        SaveProbe probe;
        Change(probe);
        const nlohmann::json before = Snapshot(probe);
        LogCapture log;
        EXPECT_FALSE(m_IO->Load("big", probe));
        // An assertion that stops the test, because the next line reads entry 0.
        ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
        // Path and message are searched as one joined text, so the entry must name the file, the
        // field and, for a list, the element counted from 0.
        EXPECT_NE(log.Entries()[0].text.find(FileOf("big") + c.says), std::string::npos) << log.Entries()[0].text;
        EXPECT_EQ(Snapshot(probe), before);
    }
}

TEST_F(IOManagerTest, AValueLoadCouldNotReadBackFailsTheSaveAndKeepsTheEarlierOne) {
    SaveProbe probe;
    ASSERT_TRUE(m_IO->Save("slot", probe));
    const std::string before = TempDir::ReadBytes(FileOf("slot"));
    // No enumerator stands behind 99. Load refuses such numbers, as with 77 above, so Save must
    // not write one.
    probe.State = static_cast<GameStates>(99);
    LogCapture log;
    EXPECT_FALSE(m_IO->Save("slot", probe));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "State: 99 has no name"), 1);
    EXPECT_EQ(TempDir::ReadBytes(FileOf("slot")), before);
}

TEST_F(IOManagerTest, ASceneObjectIsFoundAgainOnlyInTheRunThatSavedIt) {
    fl::SceneObject* first = Make("First");
    fl::SceneObject* second = Make("Second");
    LinkProbe saved;
    saved.Target = first;
    // The null checks that an empty reference keeps its place in the list.
    saved.Targets = {second, nullptr};
    saved.Count = 4;
    ASSERT_TRUE(m_IO->Save("links", saved));

    // In the same run the reference comes back.
    LinkProbe same;
    ASSERT_TRUE(m_IO->Load("links", same));
    EXPECT_EQ(same.Target.Get(), first);
    ASSERT_EQ(same.Targets.size(), 2u);
    EXPECT_EQ(same.Targets[0].Get(), second);

    // A file of another run, or of a build before the run was written, names ids that the objects of
    // this run may have: it must not bind to them.
    const nlohmann::json written =
        nlohmann::json::parse(fl::RemotingRecord::ReadString(TempDir::ReadBytes(FileOf("links"))).text);
    // Both variants keep the object ids of this run and differ only in "run", replaced in one and
    // erased in the other. The ids alone would still lead to First and Second, so only the check
    // of the run can prevent the binding.
    nlohmann::json otherRun = written;
    otherRun["Target"]["run"] = "0123456789abcdef0123456789abcdef";
    otherRun["Targets"][0]["run"] = "0123456789abcdef0123456789abcdef";
    nlohmann::json noRun = written;
    noRun["Target"].erase("run");
    noRun["Targets"][0].erase("run");
    for (const nlohmann::json& text : {otherRun, noRun}) {
        SCOPED_TRACE(text.dump());
        TempDir::WriteBytes(FileOf("links"), fl::RemotingRecord::WriteString(text.dump()));
        fl::SceneObject* mine = Make("Mine");
        LinkProbe loaded;
        loaded.Target = mine;
        // One element here against two in the file: the list grows to two, element 0 keeps its
        // reference because the saved one is not accepted, and the new element 1 is null as saved.
        loaded.Targets = {mine};
        LogCapture log;
        ASSERT_TRUE(m_IO->Load("links", loaded));
        EXPECT_EQ(loaded.Target.Get(), mine);  // left as it was
        ASSERT_EQ(loaded.Targets.size(), 2u);
        EXPECT_EQ(loaded.Targets[0].Get(), mine);
        EXPECT_EQ(loaded.Targets[1].Get(), nullptr);
        EXPECT_EQ(loaded.Count, 4);  // the rest still loads
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
        // Two references are turned down, Target and Targets[0], but one load gives one warning.
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
        EXPECT_NE(log.Entries()[0].text.find(FileOf("links")), std::string::npos);
        EXPECT_NE(log.Entries()[0].text.find(".Target: refers to scene object"), std::string::npos)
            << log.Entries()[0].text;
    }
}

TEST_F(IOManagerTest, AReferenceToAnObjectThatIsGoneIsLeftAsItWas) {
    fl::SceneObject* gone = Make("Gone");
    LinkProbe saved;
    saved.Target = gone;
    saved.Count = 2;
    ASSERT_TRUE(m_IO->Save("links", saved));
    // Destroyed at once, so the object is gone before the load. The run in the file still matches,
    // which makes this a different case from the test above.
    fl::DestroyImmediate(gone);
    fl::SceneObject* kept = Make("Kept");
    LinkProbe loaded;
    loaded.Target = kept;
    LogCapture log;
    ASSERT_TRUE(m_IO->Load("links", loaded));
    EXPECT_EQ(loaded.Target.Get(), kept);
    EXPECT_EQ(loaded.Count, 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no longer exists"), 1);
}

TEST_F(IOManagerTest, UnfinishedSavesOfAnEarlierRunAreRemovedWhenTheFolderIsNextUsed) {
    // What a save killed between writing and renaming leaves: pid 2^22 + 1 is above any pid Linux gives.
    std::filesystem::create_directories(Folder());
    // The number after ".tmp-" is the process id. No running process can have this one, so the
    // file cannot belong to a save still in progress.
    const std::string stale = "slot.tmp-4194305-77";
    TempDir::WriteBytes(FileOf(stale), "half a save");
    TempDir::WriteBytes(FileOf("slot"), fl::RemotingRecord::WriteString(R"({"Count":9})"));
    SaveProbe probe;
    LogCapture log;
    ASSERT_TRUE(m_IO->Load("slot", probe));
    EXPECT_EQ(probe.Count, 9);
    // The clean-up takes the temporary file and must leave the real save next to it.
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"slot"});
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "removed 1 unfinished save file"), 1);
}

TEST_F(IOManagerTest, ASaveThatKeepsFailingIsLoggedOnceAndCounted) {
    std::filesystem::create_directories(FileOf("taken") + "/inner");
    SaveProbe probe;
    LogCapture log;
    // Ten failures of the same kind: the first is logged, the other nine are only counted.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(m_IO->Save("taken", probe));
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(log.Entries()[0].text.find(FileOf("taken")), std::string::npos);
    // The next save that works, even under another name, reports the count: 10 - 1 = 9. The report
    // is itself an error entry, which brings the total to two.
    ASSERT_TRUE(m_IO->Save("free", probe));
    EXPECT_EQ(log.Count(LogLevel::Error, "IOManager.Save: writing saves failed 9 more times"), 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

}  // namespace
