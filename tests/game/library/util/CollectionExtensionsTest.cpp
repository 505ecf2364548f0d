/*
 * Checks helpers that pick, remove, shuffle and print the elements of lists, arrays and other
 * ranges. Most tests walk a table of named cases and compare each result with a fixed answer.
 * Where a helper draws from the engine's shared random generator, the test seeds it, makes the
 * same draw itself, seeds it again and then calls the helper, so the expected result is known. The
 * fair shuffles seed themselves and are therefore judged by how often each order turns up.
 * Distance tests place small marker components in the world supplied by the engine fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Register.h"
#include "game/library/util/CollectionExtensions.h"
#include "support/EngineTest.h"

namespace {

using fl::Vector3;

// Adds nothing to the engine fixture but a name for this group; the world it sets up is needed by
// the tests that create scene objects.
class CollectionExtensionsTest : public fl::test::EngineTest {};

// Expects `f` to throw std::out_of_range with exactly `message`.
template <class F>
void ExpectOutOfRange(F f, const std::string& message) {
    // Compares the full text, so a changed message fails as well as a changed type. An exception
    // of another type is not caught here and reaches the test framework, which reports it as a
    // failure.
    try {
        f();
        // Without this line a call that raises nothing would pass unnoticed.
        ADD_FAILURE() << "no error raised; expected: " << message;
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// ---- FirstByGeneratedValue ----

TEST_F(CollectionExtensionsTest, FirstByGeneratedValuePicksTheSmallestQualifyingValueAndKeepsTheEarliestTie) {
    // `evenOnly` adds a predicate on the computed value, and an empty `expected` means that no
    // element qualifies. For {11, 9, 14, 4} the distances are 1, 1, 4 and 6; the smallest even one
    // is 4, so 14 wins although 11 and 9 are nearer.
    struct Case {
        const char* name;
        std::vector<int> list;
        bool evenOnly;
        std::optional<int> expected;
    };
    // Value = distance to 10.
    const Case cases[] = {
        {"empty", {}, false, std::nullopt},
        {"single", {3}, false, 3},
        {"smallest", {1, 12, 7, 20}, false, 12},
        {"tie keeps the earliest", {8, 12, 15}, false, 8},
        {"predicate filters", {11, 9, 14, 4}, true, 14},
        {"predicate rejects all", {1, 3, 5}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Counts its calls so that the test can show that each element is converted exactly once,
        // even one that the predicate rejects. A costly converter is thus not run again for the
        // comparison.
        auto value = [&](int e) {
            ++calls;
            return std::abs(e - 10);
        };
        std::optional<int> got;
        if (c.evenOnly) {
            // The predicate sees the computed value: even distances are elements of even parity here.
            got = SequenceExtensions::FirstByGeneratedValue(c.list, value, [](int v) { return v % 2 == 0; });
        } else {
            got = SequenceExtensions::FirstByGeneratedValue(c.list, value);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(calls, static_cast<int>(c.list.size()));  // once per element
    }
}

TEST_F(CollectionExtensionsTest, FirstByGeneratedValueNeverPicksANaNValue) {
    // The leading NaN is the hard case: nothing compares as smaller than NaN, so a search that
    // took it as its first minimum would never let go of it. The one at the end must not replace
    // the 2 either.
    const std::vector<float> values{std::numeric_limits<float>::quiet_NaN(), 5, 2, std::nanf("")};
    EXPECT_EQ(SequenceExtensions::FirstByGeneratedValue(values, [](float v) { return v; }), 2.0f);
    const std::vector<float> onlyNaN{std::nanf("")};
    // With nothing but NaN there is no smallest value, and the answer is empty rather than NaN.
    EXPECT_FALSE(SequenceExtensions::FirstByGeneratedValue(onlyNaN, [](float v) { return v; }).has_value());
}

TEST_F(CollectionExtensionsTest, FirstByGeneratedValueWorksOnAnyRangeAndPassesAConverterErrorOn) {
    // Elements of a map are key and value pairs, and the whole pair comes back, so the key of the
    // cheapest entry can be read from the result.
    const std::map<std::string, int> prices{{"apple", 3}, {"fig", 1}, {"pear", 2}};
    auto cheapest = SequenceExtensions::FirstByGeneratedValue(prices, [](const auto& kv) { return kv.second; });
    ASSERT_TRUE(cheapest);
    EXPECT_EQ(cheapest->first, "fig");
    // An empty std::function counts as no predicate.
    std::function<bool(const int&)> none;
    // Calling an empty std::function would throw std::bad_function_call, so the helper has to test
    // it before use.
    EXPECT_EQ(SequenceExtensions::FirstByGeneratedValue(std::vector<int>{4, 2}, [](int e) { return e; }, none), 2);

    const std::vector<int> list{1, 2, 3};
    EXPECT_THROW(SequenceExtensions::FirstByGeneratedValue(list,
                                                           [](int e) {
                                                               // Fails on the second element, after one has already
                                                               // been accepted: the error must reach the caller
                                                               // instead of the best result so far.
                                                               if (e == 2) throw std::runtime_error("bad element");
                                                               return e;
                                                           }),
                 std::runtime_error);
}

// ---- Nearest ----

class Marker : public fl::Behaviour {
    // A component with no behaviour of its own; the tests just need something attached to an
    // object that has a position.
    FL_OBJECT(Marker, fl::Behaviour)
};
FL_REGISTER(Marker)

Marker* MarkerAt(const std::string& name, const Vector3& at) {
    // Returns the component, while its object stays in the world; a test that wants it gone
    // destroys the scene object.
    fl::SceneObject* o = fl::SceneObject::Create(name);
    o->GetTransform()->SetPosition(at);
    return o->AddComponent<Marker>();
}

TEST_F(CollectionExtensionsTest, NearestHonoursTheDistanceRangeWithBothEndsIncluded) {
    // The markers lie 1, 2, 2.5 and 4 away from the origin, on different axes and partly on the
    // negative side, so a search that looked at a single axis or forgot the sign would pick
    // wrongly.
    Marker* at2 = MarkerAt("at2", {2, 0, 0});
    Marker* at25 = MarkerAt("at2.5", {0, 2.5f, 0});
    Marker* at1 = MarkerAt("at1", {0, 0, -1});
    Marker* at4 = MarkerAt("at4", {0, -4, 0});
    // `min` and `max` are distances from the origin, both included; a null `expected` means that
    // no marker lies in the range.
    struct Case {
        const char* name;
        std::vector<Marker*> list;
        float min, max;
        Marker* expected;
    };
    const float inf = fl::Mathf::Infinity;
    // The negative limits guard against comparing squares without a look at the sign. Squared, a
    // maximum of -2 would become 4 and admit the markers at 1 and 2, and a minimum of -3 would
    // become 9 and shut out those at 1 and 4.
    const Case cases[] = {
        {"no range", {at4, at2, at25, at1}, 0, inf, at1},
        {"empty", {}, 0, inf, nullptr},
        {"max 2 ignores the only element at 2.5", {at25}, 0, 2, nullptr},
        {"max 2 keeps one at exactly 2", {at25, at2}, 0, 2, at2},
        {"min 2 skips the nearer one, keeps 2", {at1, at25, at2}, 2, inf, at2},
        {"window 2.2..3", {at1, at2, at4, at25}, 2.2f, 3, at25},
        {"negative max holds no distance", {at1, at2}, 0, -2, nullptr},
        {"negative min is no lower bound", {at4, at1}, -3, inf, at1},
        {"max below min", {at1, at2, at4}, 3, 2, nullptr},
        {"none elements are skipped", {nullptr, at4, nullptr}, 0, inf, at4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SequenceExtensions::Nearest(c.list, Vector3::Zero(), c.min, c.max), c.expected);
    }
}

TEST_F(CollectionExtensionsTest, NearestGivesTheFirstOfTwoAtTheSameDistanceAndSkipsDestroyedHandles) {
    // Both are exactly 3 away on different axes. Swapping them in the list swaps the answer, so
    // the order of the list decides a tie.
    Marker* a = MarkerAt("a", {0, 0, 3});
    Marker* b = MarkerAt("b", {3, 0, 0});
    Marker* far = MarkerAt("far", {9, 0, 0});
    EXPECT_EQ(SequenceExtensions::Nearest(std::vector<Marker*>{far, a, b}, Vector3::Zero()), a);
    EXPECT_EQ(SequenceExtensions::Nearest(std::vector<Marker*>{far, b, a}, Vector3::Zero()), b);

    // Handles are used here because a raw pointer to the destroyed marker could not be tested.
    // Before the destruction `a` would win the tie as the earlier one; afterwards its handle is
    // skipped and `b` is left.
    std::vector<fl::Ref<Marker>> refs{far, a, b};
    fl::DestroyImmediate(a->GetSceneObject());
    EXPECT_EQ(SequenceExtensions::Nearest(refs, Vector3::Zero()).Get(), b);
}

// ---- random picks and removals ----

TEST_F(CollectionExtensionsTest, RandomPicksDrawTheIndexFromTheSharedGenerator) {
    const std::vector<std::string> list{"a", "b", "c", "d", "e"};
    const std::array<int, 4> arr{10, 20, 30, 40};
    // Each draw moves the shared generator on, so it is seeded again before every call that should
    // see the same number. Several seeds make it unlikely that a fixed index passes by chance.
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        fl::Random::InitState(seed);
        const int i = fl::Random::Range(0, 5);
        fl::Random::InitState(seed);
        EXPECT_EQ(SequenceExtensions::RandomElement(list), list[static_cast<size_t>(i)]);
        fl::Random::InitState(seed);
        EXPECT_EQ(ShuffleListExtensions::RandomItem(list), list[static_cast<size_t>(i)]);

        fl::Random::InitState(seed);
        // The array has four elements, so its draw uses its own range; the index drawn for the
        // list of five cannot be reused.
        const int j = fl::Random::Range(0, 4);
        fl::Random::InitState(seed);
        EXPECT_EQ(ShuffleListExtensions::RandomItem(arr), arr[static_cast<size_t>(j)]);
        fl::Random::InitState(seed);
        EXPECT_EQ(SequenceExtensions::RandomElement(arr), arr[static_cast<size_t>(j)]);
    }
}

TEST_F(CollectionExtensionsTest, PicksAndRemovalsOnAnEmptyCollectionRaiseAnIndexOutOfRangeError) {
    // The list is empty and the array has length zero, so any index drawn would be invalid. The
    // error has to come before the element access, which would be undefined behaviour.
    std::vector<int> list;
    std::array<int, 0> arr{};
    ExpectOutOfRange([&] { ShuffleListExtensions::RandomItem(list); }, "Cannot select a random item from an empty list");
    ExpectOutOfRange([&] { ShuffleListExtensions::RandomItem(arr); }, "Cannot select a random item from an empty list");
    ExpectOutOfRange([&] { ShuffleListExtensions::RemoveRandom(list); }, "Cannot remove a random item from an empty list");
    ExpectOutOfRange([&] { ShuffleListExtensions::RemoveRandom(arr); }, "Cannot remove a random item from an empty list");
    ExpectOutOfRange([&] { SequenceExtensions::RandomElement(list); },
                     "Cannot select a random element from an empty list");
    EXPECT_TRUE(list.empty());
}

TEST_F(CollectionExtensionsTest, RemoveRandomTakesTheDrawnElementOutOfTheList) {
    // With one element the draw can only give index 0, so no seed is needed.
    std::vector<std::string> one{"only"};
    EXPECT_EQ(ShuffleListExtensions::RemoveRandom(one), "only");
    EXPECT_TRUE(one.empty());

    std::vector<int> list{1, 2, 3, 4, 5};
    fl::Random::InitState(5);
    const int i = fl::Random::Range(0, 5);
    fl::Random::InitState(5);
    // The value at index i is i + 1, so the returned element reveals which index was removed. An
    // index of 2, for instance, returns 3 and leaves 1, 2, 4, 5.
    EXPECT_EQ(ShuffleListExtensions::RemoveRandom(list), i + 1);
    std::vector<int> expected{1, 2, 3, 4, 5};
    expected.erase(expected.begin() + i);
    EXPECT_EQ(list, expected);
}

TEST_F(CollectionExtensionsTest, RemoveRandomOnAnArrayLeavesTheInputAndReturnsTheRestAndTheElement) {
    const std::array<int, 4> arr{10, 20, 30, 40};
    fl::Random::InitState(8);
    const int i = fl::Random::Range(0, 4);
    fl::Random::InitState(8);
    // An array cannot shrink, so the helper returns the remaining elements and the removed one
    // together and leaves its input as it was.
    auto [rest, item] = ShuffleListExtensions::RemoveRandom(arr);
    EXPECT_EQ(item, arr[static_cast<size_t>(i)]);
    EXPECT_EQ(rest, ShuffleListExtensions::RemoveAt(arr, i));
    EXPECT_EQ(arr, (std::array<int, 4>{10, 20, 30, 40}));
}

TEST_F(CollectionExtensionsTest, RemoveAtKeepsTheOrderAroundTheRemovedIndex) {
    // Three elements are enough to remove the first, a middle and the last one, each of which
    // leaves a different part to copy.
    const std::array<std::string, 3> source{"a", "b", "c"};
    struct Case {
        int index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}};
    for (const Case& c : cases) EXPECT_EQ(ShuffleListExtensions::RemoveAt(source, c.index), c.expected) << c.index;
    EXPECT_EQ(source[0], "a");
    const int plain[] = {1, 2, 3};
    EXPECT_EQ(ShuffleListExtensions::RemoveAt(plain, 1), (std::vector<int>{1, 3}));
    // The first index past the end and a negative one are both refused. The message repeats the
    // index with its sign, so -1 must not turn into a huge unsigned number on the way.
    ExpectOutOfRange([&] { ShuffleListExtensions::RemoveAt(source, 3); },
                     "RemoveAt: index 3 is outside the array of length 3");
    ExpectOutOfRange([&] { ShuffleListExtensions::RemoveAt(source, -1); },
                     "RemoveAt: index -1 is outside the array of length 3");
}

// ---- shuffles ----

TEST_F(CollectionExtensionsTest, TheSimpleSwapShuffleSwapsEachIndexWithADrawOverTheWholeRange) {
    std::vector<int> list{0, 1, 2, 3, 4, 5};
    std::vector<int> expected = list;
    fl::Random::InitState(21);
    // Replays the shuffle by hand, with one draw for each index, from 0 up to 5. The draws always
    // cover all six positions, so an index may be swapped with itself or with one already visited.
    // Changing the range or the direction would change the order that a given seed produces.
    for (size_t i = 0; i < expected.size(); ++i) std::swap(expected[i], expected[static_cast<size_t>(fl::Random::Range(0, 6))]);
    fl::Random::InitState(21);
    SequenceExtensions::Shuffle(list);
    EXPECT_EQ(list, expected);

    // The same seed must give a plain array the same order as the vector, so both take the same
    // draws.
    int arr[6] = {0, 1, 2, 3, 4, 5};
    fl::Random::InitState(21);
    SequenceExtensions::Shuffle(arr);
    EXPECT_TRUE(std::equal(std::begin(arr), std::end(arr), expected.begin()));

    std::vector<int> empty;
    SequenceExtensions::Shuffle(empty);  // no draw, no fault
}

// Counts the orders of {0, 1, 2} over many shuffles: a fair shuffle gives each of the six about 1/6.
template <class Shuffler>
std::map<std::vector<int>, int> CountOrders(Shuffler shuffle, int runs) {
    // Keyed by the resulting order, with a count that starts at zero on first use. An order that
    // never occurs has no entry, so callers have to check the number of entries as well. `shuffle`
    // must begin from the same arrangement on each call.
    std::map<std::vector<int>, int> counts;
    for (int r = 0; r < runs; ++r) counts[shuffle()]++;
    return counts;
}

TEST_F(CollectionExtensionsTest, TheListAndArrayShufflesAreFairPermutations) {
    // The shuffles seed themselves, so the counts vary run to run: the tolerance of 250 on 2000 is
    // about six standard deviations.
    const int runs = 12000;
    // The vector is rebuilt for each run; shuffling the previous result again would not show the
    // chances from a fixed start.
    auto listOrders = CountOrders(
        [] {
            std::vector<int> v{0, 1, 2};
            ShuffleListExtensions::Shuffle(v);
            return v;
        },
        runs);
    // Copies the array into a vector so that both kinds are counted in the same type of map.
    auto arrayOrders = CountOrders(
        [] {
            std::array<int, 3> a{0, 1, 2};
            ShuffleListExtensions::Shuffle(a);
            return std::vector<int>(a.begin(), a.end());
        },
        runs);
    for (auto* orders : {&listOrders, &arrayOrders}) {
        // Needed before the loop, which sees just the orders that occurred and could not notice a
        // missing one.
        ASSERT_EQ(orders->size(), 6u);
        for (auto& [order, count] : *orders) {
            // 12000 / 6 is 2000 expected per order, and 2000 / 8 gives the 250 allowed either way.
            // The standard deviation is the root of 12000 * 1/6 * 5/6, about 41.
            EXPECT_NEAR(count, runs / 6, runs / 6 / 8) << order[0] << order[1] << order[2];
            // Sorting must give back 0, 1, 2, which shows that no element was lost or doubled.
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
        }
    }
}

TEST_F(CollectionExtensionsTest, FairShufflesUseTheirOwnAutoSeededGeneratorNotTheSharedOne) {
    // Twenty elements make a chance repeat of the order practically impossible, which the last
    // check below relies on.
    auto shuffledList = [] {
        std::vector<int> v(20);
        for (int i = 0; i < 20; ++i) v[static_cast<size_t>(i)] = i;
        ShuffleListExtensions::Shuffle(v);
        return v;
    };
    auto shuffledArray = [] {
        std::array<int, 20> a{};
        for (int i = 0; i < 20; ++i) a[static_cast<size_t>(i)] = i;
        ShuffleListExtensions::Shuffle(a);
        return std::vector<int>(a.begin(), a.end());
    };
    // The plus sign turns each lambda into a function pointer. Two lambdas have different types
    // and could not stand in one list otherwise.
    for (auto shuffled : {+shuffledList, +shuffledArray}) {
        fl::Random::InitState(77);
        // The first number after seeding is noted, then the seed is set again, so that any draw
        // made by the shuffle would shift the number read afterwards.
        const uint32_t untouched = fl::Random::NextBits();
        fl::Random::InitState(77);
        const auto first = shuffled();
        EXPECT_EQ(fl::Random::NextBits(), untouched);  // the shared sequence goes on as if nothing drew
        fl::Random::InitState(77);
        // The same shared seed does not repeat the order: each call seeds itself (a repeat has odds 1/20!).
        EXPECT_NE(shuffled(), first);
    }
}

// ---- text ----

struct Named {
    // An element type with a ToString of its own. The angle brackets make its text differ from the
    // bare name, so the result shows which of the two was used.
    std::string name;
    std::string ToString() const { return "<" + name + ">"; }
};

TEST_F(CollectionExtensionsTest, ToOneLineStringWrapsAndSeparatesTheElementTexts) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::string separator, encapsulate, expected;
    };
    // A separator depends on whether any text has been written so far, not on the index. With an
    // empty wrap, an empty first element writes nothing, so "b" gets no "-" in front; with a wrap
    // it writes '' and the separator follows.
    const Case cases[] = {
        {"defaults", {"a", "b", "c"}, ", ", "\"", "\"a\", \"b\", \"c\""},
        {"empty", {}, ", ", "\"", ""},
        {"no wrap", {"a", "b"}, "|", "", "a|b"},
        {"empty first text, empty wrap: no separator after it", {"", "b", "c"}, "-", "", "b-c"},
        {"empty first text, with a wrap: separator kept", {"", "b"}, "-", "'", "''-'b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SequenceExtensions::ToOneLineString(c.list, c.separator, c.encapsulate), c.expected);
    }
    // Leaving out the last two arguments must behave like the row named "defaults", for elements
    // that are not text as well.
    EXPECT_EQ(SequenceExtensions::ToOneLineString(std::vector<int>{1, 2}), "\"1\", \"2\"");
    EXPECT_EQ(SequenceExtensions::ToOneLineString(std::vector<float>{1.5f}, ", ", ""), "1.5");
    EXPECT_EQ(SequenceExtensions::ToOneLineString(std::vector<Named>{{"x"}}, ", ", ""), "<x>");
    // A missing element writes no text of its own.
    const char* missing = nullptr;
    // The null pointer cannot be turned into a std::string, so it needs its own handling. It keeps
    // its place, with wrap and separator, and the elements after it do not move up.
    EXPECT_EQ(SequenceExtensions::ToOneLineString(std::vector<const char*>{"a", missing, "c"}), "\"a\", \"\", \"c\"");
}

TEST_F(CollectionExtensionsTest, PrintLogsTheElementsInSquareBrackets) {
    fl::LogCapture log;
    ShuffleListExtensions::Print(std::vector<int>{});
    // An empty text in the middle still gets its separators, which makes the gap visible in the
    // log.
    ShuffleListExtensions::Print(std::vector<std::string>{"a", "", "c"});
    const int arr[] = {1, 2, 3};
    ShuffleListExtensions::Print(arr);
    OrvaneLibrary::Helpers::ArrayHelper::Print(std::span<const int>(arr));
    // One entry per call: the elements are joined before logging, not logged one at a time.
    ASSERT_EQ(log.Entries().size(), 4u);
    EXPECT_EQ(log.Entries()[0].text, "[]");
    EXPECT_EQ(log.Entries()[1].text, "[a, , c]");
    EXPECT_EQ(log.Entries()[2].text, "[1, 2, 3]");
    // The helper that takes a span must print the same text as the one given the array directly.
    EXPECT_EQ(log.Entries()[3].text, "[1, 2, 3]");
    for (const auto& e : log.Entries()) EXPECT_EQ(e.level, fl::LogLevel::Info);
}

}  // namespace
