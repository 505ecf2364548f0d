// Numbers in a file that the field cannot hold are errors that leave the field as it was, never a
// wrapped integer or an infinity.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/math/Vector3.h"

namespace fl {
namespace {

// One named value in a signed byte separates two failures: 128 does not fit int8_t at all, while
// 127 fits but names nothing.
enum class Small : int8_t { A = 1 };

struct Numbers {
    int32_t Count = 3;
    uint8_t Byte = 4;
    float Speed = 1.5f;
    Small Kind = Small::A;
    Vector3 Offset{1, 2, 3};
    template <class V>
    void Fields(V& v) {
        v("Count", Count);
        v("Byte", Byte);
        v("Speed", Speed);
        v("Kind", Kind);
        v("Offset", Offset);
    }
    // Compares every member, so a single check against Numbers{} shows whether a refused value
    // touched any field.
    bool operator==(const Numbers&) const = default;
};

TEST(FieldsRead, NumbersOutOfTheFieldsRangeAreRefused) {
    const struct {
        const char* text;
        // Matched as a substring of the message, so the text around it may differ.
        const char* error;  // empty: read without error
    } cases[] = {
        {R"({"Count": 2147483647, "Byte": 255, "Speed": 3.4e38, "Kind": 1})", ""},
        {R"({"Count": -2147483648, "Byte": 0, "Speed": -3.4e38, "Kind": 1})", ""},
        {R"({"Count": 2147483648})", ".Count: 2147483648 is out of range"},
        {R"({"Count": -2147483649})", ".Count: -2147483649 is out of range"},
        {R"({"Count": 18446744073709551615})", ".Count: 18446744073709551615 is out of range"},
        {R"({"Byte": 256})", ".Byte: 256 is out of range"},
        {R"({"Byte": -1})", ".Byte: -1 is out of range"},
        {R"({"Speed": 1e39})", ".Speed: 1e+39 is out of range"},
        {R"({"Speed": -1e39})", ".Speed: -1e+39 is out of range"},
        {R"({"Kind": 128})", ".Kind: 128 is out of range for this enumeration"},
        {R"({"Kind": 127})", ".Kind: 127 is not a value of the enumeration"},  // fits, but has no name
        {R"({"Offset": {"x": 0, "y": 1e39, "z": 0}})", "out of range for a float"},
    };
    for (const auto& c : cases) {
        Numbers n;
        std::vector<std::string> errors;
        // The reader starts on an empty object because the JSON under test goes straight to
        // Decode; errors is new for each case, so messages never carry over.
        JsonFieldReader r(nlohmann::json::object(), "probe", errors);
        r.Decode(nlohmann::json::parse(c.text), n, "probe");
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(errors.empty()) << c.text << ": " << (errors.empty() ? "" : errors[0]);
            continue;
        }
        // Must be an ASSERT: errors[0] is read next and would be out of bounds on an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // In the Offset case x is valid and differs from its default (0 against 1), so this also
        // catches a vector left half written.
        EXPECT_EQ(n, Numbers{}) << c.text << " changed a field";
    }
}

}  // namespace
}  // namespace fl
