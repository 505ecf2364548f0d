/*
 * Checks the two forms a SerializedDictionary keeps: the lists keyData and valueData, which go to
 * and from JSON, and the working entries behind Find, Set and iteration. OnAfterLoad builds the
 * entries from the lists and OnBeforeStore writes the lists from the entries; the JSON reader and
 * writer have to run these steps themselves. The first tests use a small table of strings, the
 * next follows references through a template copy, and the typed test at the end takes the game's
 * own tables through one round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "game/core/LevelSetter.h"
#include "game/core/SerializedDictionary.h"
#include "game/services/DictionarySounds.h"
#include "game/services/PoolTables.h"
#include "game/ui/ScreenDelay.h"
#include "game/gameplay/PlaneData.h"
#include "support/EngineTest.h"

namespace {

// The table name opens the log messages, which is why the tests below look for "Named:".
struct Named : SerializedDictionary<eColors, std::string> {
    const char* TableName() const override { return "Named"; }
};

// A record holding a table, written and read the way components store their fields.
struct Holder {
    Named Table;
    template <class V>
    void Fields(V& v) {
        v("Table", Table);
    }
};

// The writer stores values under a name, so the holder goes in as "h" and only the inner value is
// returned.
nlohmann::json Write(Holder& h) {
    nlohmann::json out;
    fl::JsonFieldWriter w(out);
    w("h", h);
    return out["h"];
}

// Wraps the value under "h" again to match Write. Errors are added to the caller's list and not
// cleared first, so pass an empty one, or an older error makes the result false.
bool Read(Holder& h, const nlohmann::json& j, std::vector<std::string>& errors) {
    nlohmann::json wrap = {{"h", j}};
    fl::JsonFieldReader r(wrap, "test", errors);
    r("h", h);
    return errors.empty();
}

TEST(SerializedDictionaryTest, RepeatedKeyKeepsLastValueAndStoresOnce) {
    Named d;
    d.keyData = {eColors::Red, eColors::Blue, eColors::Red};
    d.valueData = {"a", "b", "c"};
    // No JSON reader takes part here, so the test calls the step after loading itself.
    d.OnAfterLoad();
    ASSERT_EQ(d.Count(), 2u);
    EXPECT_EQ(*d.Find(eColors::Red), "c");
    EXPECT_EQ(*d.Find(eColors::Blue), "b");

    d.OnBeforeStore();
    // Red keeps the place of its first pair and takes the value of its last, so three pairs are
    // stored back as two.
    EXPECT_EQ(d.keyData, (std::vector<eColors>{eColors::Red, eColors::Blue}));
    EXPECT_EQ(d.valueData, (std::vector<std::string>{"c", "b"}));
}

TEST(SerializedDictionaryTest, StoreAndLoadRoundTripThroughJson) {
    Holder a;
    a.Table.Set(eColors::Yellow, "y");
    a.Table.Set(eColors::Blue, "b");
    a.Table[eColors::Green] = "g";
    nlohmann::json j = Write(a);
    // Keys are written as the numbers of the enumerators, in the order they were set and not
    // sorted.
    EXPECT_EQ(j["Table"]["keyData"], nlohmann::json::array({3, 0, 2}));
    EXPECT_EQ(j["Table"]["valueData"], nlohmann::json::array({"y", "b", "g"}));

    Holder b;
    b.Table.Set(eColors::Red, "stale");
    std::vector<std::string> errors;
    ASSERT_TRUE(Read(b, j, errors));
    ASSERT_EQ(b.Table.Count(), 3u);
    EXPECT_FALSE(b.Table.ContainsKey(eColors::Red));  // the load replaces the working form
    std::vector<eColors> order;
    for (auto& [k, v] : b.Table) order.push_back(k);
    EXPECT_EQ(order, (std::vector<eColors>{eColors::Yellow, eColors::Blue, eColors::Green}));
}

TEST(SerializedDictionaryTest, ShorterValueListUsesThePairsThatExistAndWarns) {
    fl::LogCapture log;
    Named d;
    d.keyData = {eColors::Red, eColors::Blue, eColors::Green};
    d.valueData = {"a"};
    // Takes min(3, 1) = 1 pair. Blue and Green have no value and are left out instead of getting
    // an empty string.
    d.OnAfterLoad();
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(*d.Find(eColors::Red), "a");
    EXPECT_EQ(log.Count(fl::LogLevel::Warning,
                        "Named: keyData has 3 entries but valueData has 1; only the first 1 pairs are used"),
              1);
    EXPECT_EQ(d.keyData.size(), 3u);  // the stored lists are kept as loaded
}

TEST(SerializedDictionaryTest, DictionaryOperations) {
    fl::LogCapture log;
    Named d;
    EXPECT_TRUE(d.Add(eColors::Red, "r"));
    // Add refuses a key that is present and keeps its value; use Set to replace one.
    EXPECT_FALSE(d.Add(eColors::Red, "again"));
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "Named: the key is already present"), 1);
    EXPECT_EQ(*d.Find(eColors::Red), "r");
    d.Set(eColors::Blue, "b");
    std::string out;
    EXPECT_TRUE(d.TryGetValue(eColors::Blue, out));
    EXPECT_EQ(out, "b");
    EXPECT_FALSE(d.TryGetValue(eColors::Green, out));
    EXPECT_TRUE(d.Remove(eColors::Red));
    EXPECT_FALSE(d.Remove(eColors::Red));
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(*d.Find(eColors::Blue), "b");  // the index follows the removal
    d.Clear();
    EXPECT_TRUE(d.Empty());
}

class SerializedDictionaryRefTest : public fl::test::EngineTest {};

// Keys and values that refer to scene objects follow a template copy to the copies.
TEST_F(SerializedDictionaryRefTest, ReferencesFollowTheCopy) {
    auto* model = Make("Model");
    PlaneColors table;
    table.Set(eColors::Red, PlaneData{model, fl::Color::Red()});
    std::unordered_map<const fl::Object*, fl::Object*> map;
    auto* copy = Make("ModelCopy");
    // Leads from the original to its copy, which is how the remapper knows what to put in place of
    // a reference.
    map[model] = copy;
    fl::RefRemapper remap(map);
    remap("m_ColorsDict", table);
    ASSERT_NE(table.Find(eColors::Red), nullptr);
    EXPECT_EQ(table.Find(eColors::Red)->PlaneModel.Get(), copy);
    // The stored lists must follow too: if they still named the original, building the entries
    // from them again would undo the change.
    EXPECT_EQ(table.valueData[0].PlaneModel.Get(), copy);

    // Non-hashable keys (references) use the ordered entries.
    SerializedDictionary<fl::Ref<fl::SceneObject>, int> byObject;
    byObject.Set(model, 1);
    byObject.Set(copy, 2);
    // Finds the first key again by comparing references and replaces 1 with 3, so two entries
    // remain after three calls.
    byObject.Set(model, 3);
    EXPECT_EQ(byObject.Count(), 2u);
    EXPECT_EQ(*byObject.Find(model), 3);
}

}  // namespace

// Every configuration table of the game stores and loads its pairs the same way.
template <class Table>
class ConfigurationTableTest : public fl::test::EngineTest {};

using Tables = ::testing::Types<BlockReferences, PlaneColors, ScreenDelay, DictionarySounds, ObjectsDict,
                                PoolItemDefinitions, PoolDict>;
// Runs the test below once for each type in Tables, so a new table is covered by adding it to that
// list.
TYPED_TEST_SUITE(ConfigurationTableTest, Tables);

TYPED_TEST(ConfigurationTableTest, RoundTripsThroughTheStoredLists) {
    using Table = TypeParam;
    using Key = std::remove_cvref_t<decltype(std::declval<Table&>().keyData[0])>;
    using Value = std::remove_cvref_t<decltype(std::declval<Table&>().valueData[0])>;
    Key key{};
    // A default key would be an empty reference in tables keyed by scene object, so these get a
    // real object that the load can find again.
    if constexpr (std::is_same_v<Key, fl::Ref<fl::SceneObject>>) key = this->Make("Pooled");
    Table table;
    table.Set(key, Value{});
    Table loaded;
    nlohmann::json out;
    fl::JsonFieldWriter w(out);
    w("t", table);
    // Looks at the JSON itself: the writer must have filled the lists from the entries, as Set was
    // the only call made on the table.
    EXPECT_EQ(out["t"]["keyData"].size(), 1u);
    std::vector<std::string> errors;
    fl::JsonFieldReader r(out, "test", errors);
    r("t", loaded);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(loaded.Count(), 1u);
    EXPECT_TRUE(loaded.ContainsKey(key));
    // Each table has to give its own name, or its warnings would not tell which table they are
    // about.
    EXPECT_STRNE(loaded.TableName(), "SerializedDictionary");
}
