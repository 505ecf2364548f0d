/*
 * Converts the math types to and from JSON through the to_json and from_json overloads that
 * nlohmann::json finds by argument type. Float components are read through ReadFloat, which
 * settles what counts as a number, while layer masks have their own integer rules. Bounds and
 * Curve build on the converters of the types they contain. Errors leave as the library's
 * exceptions, so a caller must be ready to catch them.
 */
#include "engine/math/MathJson.h"

#include <cmath>
#include <limits>
#include <string>

namespace fl {

using nlohmann::json;

namespace {

// The library would quietly turn true into 1.0f; a component must really be a number.
float ReadFloat(const json& j, const char* key) {
    // at() throws when the key is missing, which is what makes a component required.
    const json& value = j.at(key);
    // JSON has no NaN or infinity; the field writer puts these texts in their place.
    if (value.is_string()) {
        // Only these three exact spellings are accepted; any other text falls through to the type
        // error below.
        const auto& text = value.get_ref<const std::string&>();
        if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    if (!value.is_number())
        throw json::type_error::create(302, std::string("\"") + key + "\" must be a number, but is " +
                                                value.type_name(), &value);
    // A finite number beyond a float's range would silently become infinity. Non-finite values
    // come from the save's own text form ("NaN", "Infinity") and are kept.
    const double d = value.get<double>();
    // For example, 1e39 is a valid double but is refused here, as a float ends near 3.4e38.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw json::out_of_range::create(406, std::string("\"") + key + "\" is out of range for a float: " + value.dump(),
                                         &value);
    return static_cast<float>(d);
}

} // namespace

void to_json(json& j, const Vector2& v) { j = json{{"x", v.x}, {"y", v.y}}; }
// Each component is read before the assignment, so a throw leaves v unchanged.
void from_json(const json& j, Vector2& v) { v = {ReadFloat(j, "x"), ReadFloat(j, "y")}; }

void to_json(json& j, const Vector3& v) { j = json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
void from_json(const json& j, Vector3& v) { v = {ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "z")}; }

void to_json(json& j, const Vector4& v) { j = json{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}; }
void from_json(const json& j, Vector4& v) {
    v = {ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "z"), ReadFloat(j, "w")};
}

void to_json(json& j, const Quaternion& q) { j = json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
// The four values are taken as they stand; nothing here normalizes them.
void from_json(const json& j, Quaternion& q) {
    q = {ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "z"), ReadFloat(j, "w")};
}

void to_json(json& j, const Color& c) { j = json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }
void from_json(const json& j, Color& c) {
    c = {ReadFloat(j, "r"), ReadFloat(j, "g"), ReadFloat(j, "b"), ReadFloat(j, "a")};
}

void to_json(json& j, const Rect& r) {
    j = json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}
void from_json(const json& j, Rect& r) {
    r = {ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "width"), ReadFloat(j, "height")};
}

// The nested vectors go through the Vector3 overloads. The half-size is stored, not the full size.
void to_json(json& j, const Bounds& b) { j = json{{"center", b.center}, {"extents", b.extents}}; }
void from_json(const json& j, Bounds& b) {
    b = {j.at("center").get<Vector3>(), j.at("extents").get<Vector3>()};
}

// Written as an unsigned number, so Everything() becomes 4294967295.
void to_json(json& j, const LayerMask& m) { j = m.value; }
void from_json(const json& j, LayerMask& m) {
    if (!j.is_number_integer())
        throw json::type_error::create(302, std::string("layer mask must be an integer, but is ") + j.type_name(),
                                       &j);
    // The parser stores non-negative integers as unsigned, so masks that use layer 31 arrive here,
    // beyond the range of int32_t.
    if (j.is_number_unsigned()) {
        const auto bits = j.get<std::uint64_t>();
        if (bits > 0xFFFFFFFFull)
            throw json::out_of_range::create(406, "layer mask " + std::to_string(bits) + " does not fit in 32 bits",
                                             &j);
        m = LayerMask{static_cast<uint32_t>(bits)};
        return;
    }
    const auto bits = j.get<std::int64_t>();
    if (bits < INT32_MIN)
        throw json::out_of_range::create(406, "layer mask " + std::to_string(bits) + " does not fit in 32 bits", &j);
    // Going through int32_t keeps the bit pattern: -1 becomes 0xFFFFFFFF, and -2147483648 becomes
    // layer 31 alone.
    m = LayerMask{static_cast<uint32_t>(static_cast<int32_t>(bits))};
}

void to_json(json& j, const CurveKey& k) {
    j = json{{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}};
}
void from_json(const json& j, CurveKey& k) {
    k.time = ReadFloat(j, "time");
    k.value = ReadFloat(j, "value");
    // The key is looked up first because ReadFloat throws on a missing one. A tangent that is
    // present but not a number is still an error.
    k.inTangent = j.contains("inTangent") ? ReadFloat(j, "inTangent") : 0.0f;
    k.outTangent = j.contains("outTangent") ? ReadFloat(j, "outTangent") : 0.0f;
}

void to_json(json& j, const Curve& c) { j = json{{"keys", c.Keys()}}; }
void from_json(const json& j, Curve& c) {
    const json& keys = j.at("keys");
    if (!keys.is_array())
        throw json::type_error::create(302, std::string("\"keys\" must be an array, but is ") + keys.type_name(),
                                       &keys);
    // Filled separately and moved into c at the end, so a bad key halfway through leaves the
    // caller's curve untouched.
    Curve result;
    for (const json& item : keys) {
        const CurveKey key = item.get<CurveKey>();
        // AddKey sorts the keys by time and returns -1 for a time already taken. The Curve
        // constructor would drop the second key silently, so keys are added one by one here.
        if (result.AddKey(key) < 0)
            throw json::other_error::create(501, "two curve keys at time " + std::to_string(key.time), &item);
    }
    c = std::move(result);
}

} // namespace fl
