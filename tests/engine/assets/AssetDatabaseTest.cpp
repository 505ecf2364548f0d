/*
 * Checks how files under one root folder become live asset objects, and what is logged when they
 * cannot. Small asset types are registered first so that JSON files can name them, a loader can
 * build them or a test can make them in code. The fixture points the database at a fresh temporary
 * folder, tests write their input there as text, load it by relative path and compare the result
 * with that text. Failures are checked twice, by the null result and by the captured error log.
 * The root is shared static state, so it is swapped in before a test and put back after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Register.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

class TestConfig : public Asset {
    FL_OBJECT(TestConfig, Asset)
public:
    // The names given here are the keys looked up under "fields" in a file and written back by
    // WriteFieldsJson. AfterLoads is left out on purpose of that list, so no file can change the
    // counter.
    template <class V>
    void Fields(V& v) {
        v("Lives", Lives);
        v("Title", Title);
        v("Other", Other);
    }
    // Counts its calls, which lets a test see that the hook ran exactly once for a load.
    void OnAfterLoad() override { ++AfterLoads; }
    // The defaults matter: a field that is absent or has the wrong JSON type keeps 3 or "none".
    int Lives = 3;
    std::string Title = "none";
    // Stored in files as an object with an "asset" path. It tests false when empty and also once
    // its target has been unloaded.
    Ref<TestConfig> Other;
    int AfterLoads = 0;
};
FL_REGISTER(TestConfig)

class OtherConfig : public Asset {
    FL_OBJECT(OtherConfig, Asset)
};
FL_REGISTER(OtherConfig)

// A loader of another module's kind of file.
class Note : public Asset {
    FL_OBJECT(Note, Asset)
public:
    std::string Text;
};
FL_REGISTER(Note)

class Counted : public Asset {
    FL_OBJECT(Counted, Asset)
public:
    Counted() { ++s_Alive; }
    // The count drops only when the object is really freed, so s_Alive tells freed objects from
    // ones that are merely marked as destroyed.
    ~Counted() override { --s_Alive; }
    static inline int s_Alive = 0;
};
FL_REGISTER(Counted)

// Every test gets its own assets folder.
class AssetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Read before SetRoot overwrites it; TearDown needs the earlier value.
        m_OldRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(m_Dir.Path());
    }
    void TearDown() override {
        AssetDatabase::SetRoot(m_OldRoot);
        EngineTest::TearDown();
    }
    // Creates the parent folders first, so a test can write "more/Second.asset.json" without
    // preparing "more".
    void Write(const std::string& path, std::string_view text) {
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        TempDir::WriteBytes(m_Dir.File(path), text);
    }
    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(AssetTest, DataAssetLoadsOnceWithItsFields) {
    Write("config/Game.asset.json", R"({"type": "TestConfig", "fields": {"Lives": 5, "Title": "hello"}})");
    auto* c = AssetDatabase::Load<TestConfig>("config/Game.asset.json");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Lives, 5);
    EXPECT_EQ(c->Title, "hello");
    EXPECT_EQ(c->AfterLoads, 1);
    EXPECT_EQ(c->AssetPath(), "config/Game.asset.json");
    EXPECT_EQ(c->Name(), "Game");
    // Another spelling of the same path must give the same pointer: "./" and the doubled slash are
    // normalised away before the lookup.
    EXPECT_EQ(AssetDatabase::Load<TestConfig>("./config//Game.asset.json"), c);
    // A list of exactly one entry shows that the second load made no copy.
    EXPECT_EQ(AssetDatabase::LoadedOfType<TestConfig>(), std::vector<TestConfig*>{c});
    EXPECT_EQ(AssetDatabase::PathOf(c), "config/Game.asset.json");
}

TEST_F(AssetTest, AssetReferencesResolveAndAreWrittenAsPaths) {
    Write("a.json", R"({"type": "TestConfig", "fields": {"Other": {"asset": "sub/b.json"}}})");
    Write("sub/b.json", R"({"type": "TestConfig", "fields": {"Lives": 9}})");
    auto* a = AssetDatabase::Load<TestConfig>("a.json");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Other);
    EXPECT_EQ(a->Other->Lives, 9);
    // The reference is written as its path, not as the contents of b.json. The inner braces form
    // one key and value, so the expected JSON is an object.
    EXPECT_EQ(WriteFieldsJson(*a)["Other"], (nlohmann::json{{"asset", "sub/b.json"}}));
}

TEST_F(AssetTest, BrokenFilesAreReportedWithFileAndWhere) {
    Write("bad.json", "{\"type\": \"TestConfig\",\n \"fields\": {\"Lives\": }}");
    Write("notype.json", R"({"fields": {}})");
    Write("unknown.json", R"({"type": "Nope"})");
    Write("component.json", R"({"type": "Transform"})");
    // These two files refer to each other; they are loaded after the table, because that load
    // succeeds in spite of its error.
    Write("a.json", R"({"type": "TestConfig", "fields": {"Other": {"asset": "b.json"}}})");
    Write("b.json", R"({"type": "TestConfig", "fields": {"Other": {"asset": "a.json"}}})");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"missing.json", "missing.json: no such file under"},
        {"bad.json", "bad.json: not valid JSON: parse error at line 2"},
        {"notype.json", "notype.json: expected an object with a \"type\" string"},
        {"unknown.json", "unknown.json: type: 'Nope' is not a registered asset type"},
        {"component.json", "'Transform' is not a registered asset type"},
        {"../outside.json", "must be relative to the assets folder and stay inside it"},
        {"/etc/passwd.json", "must be relative to the assets folder"},
        {"picture.xyz", "picture.xyz: no loader for this kind of file"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of 1 from including messages of earlier
        // paths.
        LogCapture log;
        EXPECT_EQ(AssetDatabase::LoadObject(c.path), nullptr) << c.path;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.message), 1) << c.path;
        // A failed path is remembered, not read again.
        EXPECT_EQ(AssetDatabase::LoadObject(c.path), nullptr);
    }

    LogCapture log;
    // Loading a.json starts b.json, whose reference leads back to the unfinished a.json. That
    // inner reference is the one error; the outer load still returns its object.
    auto* a = AssetDatabase::Load<TestConfig>("a.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "a.json: refers back to itself while loading"), 1);
}

TEST_F(AssetTest, FieldsThatDoNotFitKeepDefaultsAndTheAssetLoads) {
    // Text where a number belongs spoils only its own field: Lives stays 3, and Title, which is
    // read after it, still gets "kept".
    Write("c.json", R"({"type": "TestConfig", "fields": {"Lives": "many", "Title": "kept"}})");
    LogCapture log;
    auto* c = AssetDatabase::Load<TestConfig>("c.json");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Lives, 3);
    EXPECT_EQ(c->Title, "kept");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "c.json: fields.Lives: expected a number, got string"), 1);
}

TEST_F(AssetTest, LoadOfTheWrongTypeIsAnError) {
    Write("o.json", R"({"type": "OtherConfig"})");
    LogCapture log;
    EXPECT_EQ(AssetDatabase::Load<TestConfig>("o.json"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "o.json: holds a OtherConfig, not a TestConfig"), 1);
    // The mismatch belongs to the request, not to the file, so the same path still loads when
    // asked for as the type it holds.
    EXPECT_NE(AssetDatabase::Load<OtherConfig>("o.json"), nullptr);
}

TEST_F(AssetTest, ModulesRegisterLoadersBySuffix) {
    // A loader returns the new object, or an empty result with the reason in error. The database
    // puts the path in front of that reason, giving "empty.note: empty note".
    AssetDatabase::RegisterLoader(".note", [](const AssetFile& f, std::string& error) -> LoadResult {
        auto n = std::make_unique<Note>();
        n->Text = TempDir::ReadBytes(f.fullPath);
        if (n->Text.empty()) {
            error = "empty note";
            return {};
        }
        return n;
    });
    AssetDatabase::RegisterLoader(".bad", [](const AssetFile&, std::string&) -> LoadResult {
        // An exception must not leave LoadObject; its text ends up in the log and the caller gets
        // null.
        throw std::runtime_error("broken decoder");
    });
    Write("x.bad", "?");
    Write("hello.note", "hi");
    Write("empty.note", "");
    auto* n = AssetDatabase::Load<Note>("hello.note");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Text, "hi");
    // The loader sets only Text, so the path has been filled in by the database.
    EXPECT_EQ(n->AssetPath(), "hello.note");
    LogCapture log;
    EXPECT_EQ(AssetDatabase::LoadObject("empty.note"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "empty.note: empty note"));
    EXPECT_EQ(AssetDatabase::LoadObject("x.bad"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "x.bad: the loader failed: broken decoder"));
}

TEST_F(AssetTest, ResourcesFindDataAssetsByNameOrPath) {
    Write("settings/GameConfig.asset.json", R"({"type": "TestConfig", "fields": {"Lives": 1}})");
    Write("more/Second.asset.json", R"({"type": "TestConfig", "fields": {"Lives": 2}})");
    Write("more/Other.asset.json", R"({"type": "OtherConfig"})");
    Write("build.json", R"({"scenes": []})");  // other JSON files are not data assets
    // Has the right type but not the ".asset.json" ending, so the lookup by name below must not
    // find it.
    Write("plain/Third.json", R"({"type": "TestConfig"})");
    LogCapture log;
    auto* byName = Resources::Load<TestConfig>("GameConfig");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Lives, 1);
    // A path without its ending finds the same object as the full path does.
    EXPECT_EQ(Resources::Load<TestConfig>("more/Second"), AssetDatabase::Load<TestConfig>("more/Second.asset.json"));
    EXPECT_EQ(Resources::Load<TestConfig>("Third"), nullptr);
    // A file with this name exists, but it holds an OtherConfig. Like an unknown name, that gives
    // null without an error in the log.
    EXPECT_EQ(Resources::Load<TestConfig>("Other"), nullptr);
    EXPECT_EQ(Resources::Load<TestConfig>("Nothing"), nullptr);
    auto all = Resources::LoadAll<TestConfig>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Lives, 2);  // path order: more/ before settings/
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(AssetTest, ResetOfTheWorldUnloadsAssets) {
    Write("c.json", R"({"type": "TestConfig"})");
    Ref<TestConfig> c = AssetDatabase::Load<TestConfig>("c.json");
    ASSERT_TRUE(c);
    // Add takes over an object made in code. It has no path but counts as loaded, so the list
    // below has two entries.
    auto* made = static_cast<TestConfig*>(AssetDatabase::Add(std::make_unique<TestConfig>()));
    EXPECT_EQ(AssetDatabase::LoadedOfType<TestConfig>().size(), 2u);
    EXPECT_EQ(AssetDatabase::PathOf(made), "");
    Engine::Get().Reset();
    // The reference notices the unload by itself. The raw pointer made does not, and must not be
    // used after Reset.
    EXPECT_FALSE(c);
    EXPECT_TRUE(AssetDatabase::LoadedOfType<TestConfig>().empty());
}

}  // namespace
}  // namespace fl::test

namespace fl::test {
namespace {

TEST_F(AssetTest, DestroyedAssetsMadeInCodeAreFreedAtAFrameEnd) {
    std::vector<Object*> made;
    for (int i = 0; i < 100; ++i) made.push_back(AssetDatabase::Add(std::make_unique<Counted>()));
    // The last of the 100 objects is taken out of the list, so 99 are destroyed and this one has
    // to survive.
    Counted* kept = static_cast<Counted*>(made.back());
    made.pop_back();
    for (Object* o : made) DestroyImmediate(o);
    EXPECT_EQ(Counted::s_Alive, 100);  // not freed inside the frame that destroyed them
    // Freeing happens at the end of this frame, which brings the count from 100 down to 1.
    Step();
    EXPECT_EQ(Counted::s_Alive, 1);
    EXPECT_EQ(AssetDatabase::LoadedOfType<Counted>(), std::vector<Counted*>{kept});
}

}  // namespace
}  // namespace fl::test
