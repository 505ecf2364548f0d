/*
 * Checks how the math types are written to JSON and read back. Values go through the conversions
 * that nlohmann::json finds for each type, and the tests cover exact round trips, the layout of
 * the output, the few liberties a reader allows and the input it must refuse. Refusal means
 * throwing, and a failed read must leave the target as it was.
 */
#include "MathTestSupport.h"

using fl::Bounds;
using fl::Color;
using fl::Curve;
using fl::LayerMask;
using fl::Quaternion;
using fl::Rect;
using fl::Vector2;
using fl::Vector3;
using fl::Vector4;
using nlohmann::json;

// Goes through text and not just a json object, so the printing and parsing of numbers is tested
// as well.
template <typename T>
T RoundTrip(const T& value) {
    return json::parse(json(value).dump()).get<T>();
}

TEST(MathJson, RoundTrips) {
    EXPECT_EQ(RoundTrip(Vector2{1.5f, -2.0f}), Vector2(1.5f, -2.0f));
    EXPECT_EQ(RoundTrip(Vector3{1, 2, 3}), Vector3(1, 2, 3));
    EXPECT_EQ(RoundTrip(Vector4{1, 2, 3, 4}), Vector4(1, 2, 3, 4));
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion q2 = RoundTrip(q);
    // Compares the four components exactly, without relying on how the quaternion type itself
    // defines equality.
    EXPECT_EQ(std::vector<float>({q.x, q.y, q.z, q.w}), std::vector<float>({q2.x, q2.y, q2.z, q2.w}));
    EXPECT_EQ(RoundTrip(Color{0.1f, 0.2f, 0.3f, 0.4f}), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(RoundTrip(Rect{1, 2, 3, 4}), Rect(1, 2, 3, 4));
    // The extra parentheses are needed: the preprocessor would split the macro argument at the
    // commas inside the braces.
    EXPECT_EQ(RoundTrip(Bounds{{1, 2, 3}, {4, 5, 6}}), (Bounds{{1, 2, 3}, {4, 5, 6}}));
    // All 32 bits are set, so the number must pass through as 4294967295 without turning negative
    // or being cut.
    EXPECT_EQ(RoundTrip(LayerMask::Everything()), LayerMask::Everything());

    Curve c({{0.0f, 1.0f, 0.5f, -0.5f}, {2.0f, 3.0f}});
    const Curve back = RoundTrip(c);
    ASSERT_EQ(back.Keys().size(), 2u);
    EXPECT_EQ(back.Keys()[0].outTangent, -0.5f);
    EXPECT_EQ(back.Evaluate(1.0f), c.Evaluate(1.0f));
}

TEST(MathJson, Shapes) {
    EXPECT_EQ(json(Vector3{1, 2, 3}), json::parse(R"({"x":1.0,"y":2.0,"z":3.0})"));
    EXPECT_EQ(json(Color{1, 0, 0, 1}), json::parse(R"({"r":1.0,"g":0.0,"b":0.0,"a":1.0})"));
    // A mask is a bare number, not an object with a field.
    EXPECT_EQ(json(LayerMask{37u}), json(37));
    EXPECT_EQ(json(Bounds{{1, 2, 3}, {4, 5, 6}}).at("extents").at("z"), 6.0);
    EXPECT_EQ(json(Curve::Constant(0, 1, 2)).at("keys").at(1).at("time"), 1.0);
}

TEST(MathJson, LenientWhereAllowed) {
    // Integers are numbers too; curve tangents are optional; negative masks are bit patterns.
    EXPECT_EQ(json::parse(R"({"x":1,"y":2})").get<Vector2>(), Vector2(1, 2));
    // The keys are listed latest first on purpose: reading sorts them, so index 0 is the key at
    // time 0. Tangents left out become 0.
    const Curve c = json::parse(R"({"keys":[{"time":1,"value":4},{"time":0,"value":2,"outTangent":1}]})").get<Curve>();
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_EQ(c.Keys()[0].time, 0.0f);
    EXPECT_EQ(c.Keys()[0].outTangent, 1.0f);
    EXPECT_EQ(c.Keys()[1].inTangent, 0.0f);
    // As a 32-bit pattern, -1 has every bit set.
    EXPECT_EQ(json(-1).get<LayerMask>(), LayerMask::Everything());
}

TEST(MathJson, MalformedInputThrows) {
    const char* vectors[] = {
        R"({"x":1,"y":2})",            // missing z
        R"({"x":1,"y":"2","z":3})",    // string component
        R"({"x":1,"y":true,"z":3})",   // boolean component
        R"({"x":1,"y":null,"z":3})",   // null component
        R"([1,2,3])",                  // wrong container
        R"(5)",
    };
    // json::exception is the common base, so a missing field and a wrong type both pass here. The
    // checks below are stricter: out_of_range for a missing field, type_error for a wrong type.
    for (const char* text : vectors) EXPECT_THROW(json::parse(text).get<Vector3>(), json::exception) << text;

    EXPECT_THROW(json::parse(R"({"x":0,"y":0,"z":0})").get<Quaternion>(), json::out_of_range);
    EXPECT_THROW(json::parse(R"({"r":1,"g":1,"b":1})").get<Color>(), json::out_of_range);
    EXPECT_THROW(json::parse(R"({"x":1,"y":1,"width":"wide","height":1})").get<Rect>(), json::type_error);
    EXPECT_THROW(json::parse(R"({"center":{"x":0,"y":0,"z":0}})").get<Bounds>(), json::out_of_range);

    // The last two lie one step beyond the limits: 4294967296 is just above the largest unsigned
    // 32-bit value, and -2147483649 just below the smallest signed one.
    const char* masks[] = {R"("8")", "1.5", "true", "4294967296", "-2147483649"};
    for (const char* text : masks) EXPECT_THROW(json::parse(text).get<LayerMask>(), json::exception) << text;

    // The last entry has two keys at the same time. AddKey would only return -1 for that, but a
    // reader has to throw, or a key would vanish unnoticed.
    const char* curves[] = {
        R"({})",
        R"({"keys":5})",
        R"({"keys":{"time":0,"value":1}})",
        R"({"keys":[{"value":1}]})",
        R"({"keys":[{"time":0,"value":1,"inTangent":"steep"}]})",
        R"({"keys":[{"time":0,"value":1},{"time":0,"value":2}]})",
    };
    for (const char* text : curves) EXPECT_THROW(json::parse(text).get<Curve>(), json::exception) << text;
}

TEST(MathJson, FailedReadLeavesTheTargetUntouched) {
    Vector3 v{7, 8, 9};
    // Calls from_json directly, since get<T>() returns a new value and could not show what happens
    // to an existing one. x and y are valid here, so writing them before finding z missing would
    // show up as (1, 2, 9).
    EXPECT_THROW(fl::from_json(json::parse(R"({"x":1,"y":2})"), v), json::exception);
    EXPECT_EQ(v, Vector3(7, 8, 9));
    Curve c = Curve::Constant(0, 1, 5);
    // The first key is good and the second is bad, so a reader that filled the curve as it went
    // would leave it half replaced.
    EXPECT_THROW(fl::from_json(json::parse(R"({"keys":[{"time":0,"value":1},{"time":"x","value":2}]})"), c),
                 json::exception);
    EXPECT_EQ(c.Keys().size(), 2u);
    // The key count alone proves little, because the refused text also lists two keys; the value 5
    // shows that the old ones are still there.
    EXPECT_EQ(c.Evaluate(0.5f), 5.0f);
}
