/*
 * Checks the byte form of a single string record: a fixed 22-byte prefix, a variable-length byte
 * count, the text and one end byte. The writer's output is compared with bytes spelled out by hand
 * and then read back. The reader is also given altered or cut records, and must refuse each with a
 * message that names the problem and its byte offset.
 */
#include "engine/serialization/RemotingRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fl {
namespace {

// Takes ints so that values above 0x7F can stand in the braces without a narrowing error. Zeros
// are kept, since each byte is pushed singly.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Offsets: record type at 0, root id at 1, header id at 5, major version at 9, minor version at
// 13, string record type at 17, object id at 18. Ids and versions take four bytes, lowest first,
// so the length prefix starts at 22.
const std::string kPrefix = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00});

TEST(RemotingRecordTest, WritesHeaderStringRecordAndMessageEnd) {
    std::string bytes = RemotingRecord::WriteString("{\"a\":1}");
    EXPECT_EQ(bytes, kPrefix + Bytes({7}) + "{\"a\":1}" + Bytes({0x0B}));
}

struct LengthCase {
    size_t length;
    std::string prefix;
};

TEST(RemotingRecordTest, LengthPrefixAndRoundTrip) {
    // Each length byte carries seven bits, lowest group first, with the high bit set while more
    // follow. 300 is 2 * 128 + 44, giving 0x2C with the high bit, 0xAC, then 0x02. The cases sit
    // on both sides of 2^7, 2^14 and 2^21, where the prefix grows by a byte.
    const LengthCase cases[] = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},
        {300, Bytes({0xAC, 0x02})},
        {16383, Bytes({0xFF, 0x7F})},
        {16384, Bytes({0x80, 0x80, 0x01})},
        {(1u << 21) - 1, Bytes({0xFF, 0xFF, 0x7F})},
        {1u << 21, Bytes({0x80, 0x80, 0x80, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        // A changing pattern reveals shifted or swapped parts that a single repeated letter would
        // hide.
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        std::string bytes = RemotingRecord::WriteString(text);
        // The last 1 is the end byte. This must stop the case on failure, because substr throws
        // when its start lies past the end.
        ASSERT_EQ(bytes.size(), kPrefix.size() + c.prefix.size() + c.length + 1);
        EXPECT_EQ(bytes.substr(0, kPrefix.size()), kPrefix);
        EXPECT_EQ(bytes.substr(kPrefix.size(), c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.back(), '\x0B');
        auto read = RemotingRecord::ReadString(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.text, text);
        EXPECT_TRUE(read.error.empty());
    }
}

TEST(RemotingRecordTest, TextBytesAreKeptAsTheyAre) {
    // The length counts UTF-8 bytes, not characters; quotes, NUL and the end marker byte are plain data.
    const std::string texts[] = {"h\xC3\xA9llo \xF0\x9F\x8E\x88", std::string("a\0\x0B\"'", 5), "\x0B"};
    for (const auto& text : texts) {
        std::string bytes = RemotingRecord::WriteString(text);
        // Looking at one byte is enough because these texts are shorter than 128 bytes.
        EXPECT_EQ(static_cast<uint8_t>(bytes[kPrefix.size()]), text.size());
        auto read = RemotingRecord::ReadString(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.text, text);
    }
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* what;  // part of the message
    size_t offset;
};

TEST(RemotingRecordTest, RejectsAnythingTheWriterWouldNotWrite) {
    const std::string good = RemotingRecord::WriteString("abc");  // text at 23..25, end at 26
    // Overwrites bytes in place without changing the size, so the altered field is the only thing
    // wrong and later offsets still hold.
    auto with = [&](size_t at, std::initializer_list<int> values) {
        std::string s = good;
        std::string b = Bytes(values);
        s.replace(at, b.size(), b);
        return s;
    };
    auto frame = [&](std::string lengthAndRest) { return kPrefix + lengthAndRest; };
    // A malformed length is reported where it starts, 22, but one that is cut off is reported
    // where the next byte was due, 23. The bytes 80 80 80 80 08 give 8 * 2^28 = 2^31, one above
    // the limit. 83 00 decodes to 3, the true size of "abc", yet is refused because the writer
    // would use the single byte 03.
    const BadCase cases[] = {
        {"empty", "", "serialization header", 0},
        {"other first record", with(0, {0x01}), "record type 1", 0},
        {"wrong root id", with(1, {0x02}), "root id", 1},
        {"wrong header id", with(5, {0x00, 0x00, 0x00, 0x00}), "header id", 5},
        {"wrong major version", with(9, {0x02}), "major version", 9},
        {"wrong minor version", with(13, {0x01}), "minor version", 13},
        {"not an object string", with(17, {0x07}), "record type 7", 17},
        {"wrong object id", with(18, {0x02}), "object id", 18},
        {"truncated in an id", good.substr(0, 3), "root id", 1},
        {"truncated before the length", kPrefix, "length prefix", 22},
        {"truncated in the length", frame(Bytes({0x80})), "length prefix", 23},
        {"length prefix of six bytes", frame(Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00})), "longer than 5", 22},
        {"length of 2^31", frame(Bytes({0x80, 0x80, 0x80, 0x80, 0x08}) + "x" + Bytes({0x0B})), "2147483647", 22},
        {"largest five-byte length", frame(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F})), "2147483647", 22},
        {"needless zero length byte", frame(Bytes({0x83, 0x00}) + "abc" + Bytes({0x0B})), "trailing zero", 22},
        {"length past the end", frame(Bytes({0x0A}) + "abc" + Bytes({0x0B})), "text of 10 bytes", 23},
        {"missing message end", good.substr(0, good.size() - 1), "message end", 26},
        {"other final record", with(26, {0x0C}), "record type 12", 26},
        {"trailing bytes", good + Bytes({0x0B, 0x00}), "2 trailing bytes", 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = RemotingRecord::ReadString(c.bytes);
        EXPECT_FALSE(read.ok);
        // This holds even when the text itself was complete, as in the case that lacks only the
        // message end.
        EXPECT_TRUE(read.text.empty());
        EXPECT_NE(read.error.find(c.what), std::string::npos) << read.error;
        EXPECT_NE(read.error.find("at byte offset " + std::to_string(c.offset)), std::string::npos) << read.error;
    }
}

}  // namespace
}  // namespace fl
