/*
 * Checks how an object's fields travel to JSON and back, and what happens to values a field cannot
 * hold. Holder lists integers of several widths, floating-point numbers, enumerations, a vector, a
 * list and a nested struct in its Fields method, which the JSON writer and reader work from. A
 * refused value must give one error that starts with its path and must leave the object writing
 * the same JSON as before. Most tests collect messages in a vector they own; the scene file test
 * reads them from the log instead.
 */
#include "engine/core/Fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Register.h"
#include "engine/math/Vector3.h"
#include "engine/scene/SceneFile.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

// The gap between 1 and 5 lets a number such as 2 fit the underlying type and still have no name.
enum class Mode : int32_t { Off = 0, On = 1, Auto = 5 };
enum class Small : uint8_t { A = 0, B = 1 };

struct Inner {
    int16_t Depth = 0;
    template <class V>
    void Fields(V& v) {
        v("Depth", Depth);
    }
};

class Holder : public Behaviour {
    FL_OBJECT(Holder, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Count", Count);
        v("Big", Big);
        v("Unsigned", Unsigned);
        v("Byte", Byte);
        v("Speed", Speed);
        v("Precise", Precise);
        v("Flag", Flag);
        v("Mode", Mode);
        v("Small", Small);
        v("Offset", Offset);
        v("Speeds", Speeds);
        v("Inner", Inner);
    }
    int32_t Count = 3;
    int64_t Big = 4;
    uint32_t Unsigned = 5;
    uint8_t Byte = 6;
    float Speed = 1.5f;
    double Precise = 2.5;
    bool Flag = true;
    // The member takes over the type's name inside the class, so the type is spelled with its
    // namespace.
    fl::test::Mode Mode = Mode::On;
    fl::test::Small Small = Small::B;
    Vector3 Offset{1, 2, 3};
    std::vector<float> Speeds{1, 2};
    fl::test::Inner Inner;
};
FL_REGISTER(Holder)

uint32_t Bits(float f) {
    uint32_t u;
    // Copies the representation, because == on floats cannot tell -0.0f from 0.0f.
    std::memcpy(&u, &f, sizeof u);
    return u;
}

class FieldsTest : public EngineTest {
protected:
    Holder* Make() { return EngineTest::Make("Holder")->AddComponent<Holder>(); }
};

TEST_F(FieldsTest, NonFiniteFloatsAreWrittenAsTextAndReadBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Holder* h = Make();
    h->Speed = -inf;
    h->Precise = std::numeric_limits<double>::infinity();
    h->Offset = {nan, inf, -0.0f};
    h->Speeds = {nan, 3.0f, -inf};
    const nlohmann::json j = WriteFieldsJson(*h);
    // These have to be strings: nlohmann's dump turns a non-finite number into null, and the value
    // would be lost.
    EXPECT_EQ(j["Speed"], "-Infinity");
    EXPECT_EQ(j["Precise"], "Infinity");
    EXPECT_EQ(j["Offset"]["x"], "NaN");
    EXPECT_EQ(j["Speeds"][2], "-Infinity");
    // The text survives a round trip through JSON text, which has no NaN of its own.
    const nlohmann::json parsed = nlohmann::json::parse(j.dump());

    // A second object still holding its defaults, so the values checked below can only have come
    // from the parsed text.
    Holder* back = Make();
    std::vector<std::string> errors;
    // The streamed message is evaluated only when the assertion fails, so errors.front() is not
    // called on the empty list of a good read.
    ASSERT_TRUE(ReadFieldsJson(*back, parsed, "file.json: fields", errors)) << errors.front();
    EXPECT_EQ(back->Speed, -inf);
    EXPECT_EQ(back->Precise, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(back->Offset.x));
    EXPECT_EQ(back->Offset.y, inf);
    EXPECT_EQ(Bits(back->Offset.z), Bits(-0.0f));
    ASSERT_EQ(back->Speeds.size(), 3u);
    EXPECT_TRUE(std::isnan(back->Speeds[0]));
    EXPECT_EQ(back->Speeds[1], 3.0f);
    EXPECT_EQ(back->Speeds[2], -inf);
}

TEST_F(FieldsTest, ValuesAFieldCannotHoldAreRefusedWithPathAndRange) {
    struct Case {
        const char* json;
        const char* path;    // where the message must point
        const char* range;   // what the message must say about the range
    };
    // Several numbers are picked to look valid if they were narrowed first: 4294967297 is 2^32 + 1
    // and would become 1, 4294967301 would become 5, which is Mode::Auto, and 257 in a byte would
    // become 1, which is Small::B. The range therefore has to be checked on the wide value, before
    // the search for a name.
    const Case cases[] = {
        {R"({"Count": 4294967297})", "f.json: fields.Count", "-2147483648 to 2147483647"},
        {R"({"Count": -2147483649})", "f.json: fields.Count", "-2147483648 to 2147483647"},
        {R"({"Count": 1e300})", "f.json: fields.Count", "expected an integer"},
        {R"({"Big": 18446744073709551615})", "f.json: fields.Big", "-9223372036854775808 to 9223372036854775807"},
        {R"({"Unsigned": -1})", "f.json: fields.Unsigned", "0 to 4294967295"},
        {R"({"Byte": 256})", "f.json: fields.Byte", "0 to 255"},
        {R"({"Speed": 1e300})", "f.json: fields.Speed", "out of range for a float"},
        {R"({"Speed": -3.5e38})", "f.json: fields.Speed", "out of range for a float"},
        {R"({"Flag": 2})", "f.json: fields.Flag", "0 or 1"},
        {R"({"Mode": 2})", "f.json: fields.Mode", "named values: 0, 1, 5"},
        {R"({"Mode": 4294967301})", "f.json: fields.Mode", "-2147483648 to 2147483647"},
        {R"({"Small": 257})", "f.json: fields.Small", "0 to 255"},
        {R"({"Small": 7})", "f.json: fields.Small", "named values: 0, 1"},
        {R"({"Offset": {"x": 0, "y": 1e300, "z": 0}})", "f.json: fields.Offset.y", "out of range for a float"},
        {R"({"Speeds": [1, 2, 1e39]})", "f.json: fields.Speeds[2]", "out of range for a float"},
        {R"({"Inner": {"Depth": 40000}})", "f.json: fields.Inner.Depth", "-32768 to 32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Holder* h = Make();
        // Compared as a whole after the failed read, so a change to a field other than the refused
        // one is caught too.
        const nlohmann::json before = WriteFieldsJson(*h);
        std::vector<std::string> errors;
        EXPECT_FALSE(ReadFieldsJson(*h, nlohmann::json::parse(c.json), "f.json: fields", errors));
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 matches only at the start of the message. The added colon marks
        // the end of the path, so an error on a deeper element does not pass.
        EXPECT_EQ(errors[0].rfind(std::string(c.path) + ":", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.range), std::string::npos) << errors[0];
        EXPECT_EQ(WriteFieldsJson(*h), before);
    }
}

TEST_F(FieldsTest, ValuesAtTheEdgesOfTheirRangeAreTaken) {
    Holder* h = Make();
    std::vector<std::string> errors;
    // Speed takes the largest finite float, while 1e300, refused for a float elsewhere, is fine
    // for the double in Precise. Flag is given as a number, the counterpart of the refused 2.
    ASSERT_TRUE(ReadFieldsJson(*h, nlohmann::json::parse(R"({"Count": -2147483648, "Big": 9223372036854775807,
        "Unsigned": 4294967295, "Byte": 255, "Speed": 3.4028234e38, "Precise": 1e300, "Flag": 0, "Mode": 5,
        "Small": 0, "Inner": {"Depth": -32768}})"), "f.json", errors));
    EXPECT_EQ(h->Count, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(h->Big, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(h->Unsigned, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(h->Byte, 255);
    EXPECT_EQ(h->Speed, std::numeric_limits<float>::max());
    EXPECT_EQ(h->Precise, 1e300);
    EXPECT_FALSE(h->Flag);
    EXPECT_EQ(h->Mode, Mode::Auto);
    EXPECT_EQ(h->Small, Small::A);
    EXPECT_EQ(h->Inner.Depth, -32768);
}

TEST_F(FieldsTest, TheWriterListsEnumerationValuesWithoutANameWhenAsked) {
    Holder* h = Make();
    // Valid C++ even without an enumerator for 3, because the enumeration has a fixed underlying
    // type.
    h->Mode = static_cast<Mode>(3);
    std::vector<std::string> problems;
    // An unnamed value is reported but still written, so the JSON keeps the 3.
    const nlohmann::json j = WriteFieldsJson(*h, nullptr, &problems);
    EXPECT_EQ(j["Mode"], 3);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("Mode: 3 has no name", 0), 0u) << problems[0];
    h->Mode = Mode::Auto;
    // Emptied so that the last check speaks for the second write alone.
    problems.clear();
    WriteFieldsJson(*h, nullptr, &problems);
    EXPECT_TRUE(problems.empty());
}

TEST_F(FieldsTest, SceneFilesRefuseThemWithTheFileAndPath) {
    const nlohmann::json doc = nlohmann::json::parse(R"({"root": {"name": "H", "components": [
        {"type": "Holder", "fields": {"Count": 4294967297, "Speed": 9}}]}})");
    // Has to exist before the build, since the errors are read from what it captures.
    LogCapture log;
    std::vector<SceneObject*> made = SceneFile::BuildTemplates(doc, "levels/h.prefab.json");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "levels/h.prefab.json"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Count: 4294967297 is out of range"), 1);
    // Leaves open whether a template with a bad field is built at all; if a Holder does come out,
    // its Count must still be the default 3.
    for (SceneObject* o : made) {
        auto* h = o->GetComponent<Holder>();
        if (h) {
            EXPECT_EQ(h->Count, 3);
        }
    }
}

}  // namespace
}  // namespace fl::test
