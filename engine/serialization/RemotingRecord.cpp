/*
 * Frames one string as a fixed run of little-endian fields and reads it back strictly. WriteString
 * appends the fields in order, and ReadString checks the same order through a Cursor that moves
 * forward with each step. The first step that fails records its message and returns false, which
 * ends the chain. Both directions share the constants below, so a field added, dropped or moved in
 * one function needs the same change in the other.
 */
#include "engine/serialization/RemotingRecord.h"

#include <cstdint>
#include <limits>

#include "engine/core/Log.h"

namespace fl {
namespace {

constexpr uint8_t kSerializationHeader = 0;
constexpr uint8_t kObjectString = 6;
constexpr uint8_t kMessageEnd = 11;
constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
constexpr int32_t kObjectId = 1;
// Five groups of 7 bits hold 35 bits, enough for the 31 bits of kMaxLength; four groups would stop
// at 28.
constexpr size_t kMaxLengthBytes = 5;
constexpr uint64_t kMaxLength = std::numeric_limits<int32_t>::max();

// Least significant byte first, whatever the host's byte order. Shifting the unsigned copy keeps
// negative values simple: -1 becomes FF FF FF FF.
void PutInt32(std::string& out, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Seven bits per byte, lowest group first, with the high bit set on every byte but the last. 300
// becomes AC 02: the low group 2C with the high bit, then 300 >> 7 = 2. Zero still writes one
// byte, 00.
void PutLength(std::string& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Walks the input and remembers where it is, so every error can name its offset.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_Bytes(bytes) {}

    size_t Offset() const { return m_Pos; }
    size_t Left() const { return m_Bytes.size() - m_Pos; }
    const std::string& Error() const { return m_Error; }

    // Returns false so that a check can record its message and fail in one expression. Callers
    // that have already consumed bytes pass the offset saved at the start of the field.
    bool Fail(size_t at, const std::string& what) {
        m_Error = what + " at byte offset " + std::to_string(at);
        return false;
    }

    bool Byte(const char* what, uint8_t& out) {
        if (Left() < 1) return Fail(m_Pos, std::string("Truncated: ") + what + " missing");
        out = static_cast<uint8_t>(m_Bytes[m_Pos++]);
        return true;
    }

    bool ExpectRecord(const char* what, uint8_t expected) {
        size_t at = m_Pos;
        uint8_t type = 0;
        if (!Byte(what, type)) return false;
        if (type != expected)
            return Fail(at, std::string("Expected ") + what + " (record type " + std::to_string(expected) +
                                "), found record type " + std::to_string(type));
        return true;
    }

    bool ExpectInt32(const char* what, int32_t expected) {
        size_t at = m_Pos;
        if (Left() < 4) return Fail(at, std::string("Truncated: ") + what + " needs 4 bytes, " +
                                            std::to_string(Left()) + " left");
        uint32_t u = 0;
        // Each byte goes through uint8_t first: where char is signed, FF would otherwise widen to
        // FFFFFFFF and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i) u |= uint32_t(static_cast<uint8_t>(m_Bytes[m_Pos++])) << (8 * i);
        auto value = static_cast<int32_t>(u);
        if (value != expected)
            return Fail(at, std::string("Wrong ") + what + ": expected " + std::to_string(expected) + ", found " +
                                std::to_string(value));
        return true;
    }

    bool Length(uint32_t& out) {
        size_t at = m_Pos;
        uint64_t value = 0;
        for (size_t i = 0;; ++i) {
            // Tested before the sixth byte is read, so five bytes that all have the high bit set
            // fail here even when the input ends after them.
            if (i == kMaxLengthBytes) return Fail(at, "Length prefix longer than 5 bytes");
            uint8_t b = 0;
            if (!Byte("length prefix", b)) return false;
            // Summed in 64 bits because the fifth group is shifted by 28 and reaches bit 34. FF FF
            // FF FF 7F gives 2^35 - 1, which the limit below then rejects instead of wrapping.
            value |= uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                // The writer never ends a multi-byte prefix with a zero group.
                if (i > 0 && b == 0) return Fail(at, "Length prefix has a needless trailing zero byte");
                break;
            }
        }
        if (value > kMaxLength)
            return Fail(at, "Length " + std::to_string(value) + " is larger than 2147483647");
        out = static_cast<uint32_t>(value);
        return true;
    }

    bool Text(uint32_t length, std::string& out) {
        // Checked before the copy, so a huge claimed length allocates nothing, and substr cannot
        // quietly return a shorter text.
        if (length > Left())
            return Fail(m_Pos, "Truncated: text of " + std::to_string(length) + " bytes, only " +
                                   std::to_string(Left()) + " left");
        out.assign(m_Bytes.substr(m_Pos, length));
        m_Pos += length;
        return true;
    }

private:
    std::string_view m_Bytes;
    size_t m_Pos = 0;
    std::string m_Error;
};

}  // namespace

std::string RemotingRecord::WriteString(std::string_view text) {
    if (text.size() > kMaxLength) {
        Log::Error("Cannot write a remoting string of " + std::to_string(text.size()) +
                   " bytes: the format holds at most 2147483647");
        return {};
    }
    std::string out;
    // 23 is the fixed part: three single bytes (header, object string, message end) and five
    // 4-byte integers. An empty text gives 24 bytes, with one for its length.
    out.reserve(23 + kMaxLengthBytes + text.size());
    out.push_back(static_cast<char>(kSerializationHeader));
    PutInt32(out, kRootId);
    PutInt32(out, kHeaderId);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    out.push_back(static_cast<char>(kObjectString));
    PutInt32(out, kObjectId);
    PutLength(out, static_cast<uint32_t>(text.size()));
    out.append(text);
    out.push_back(static_cast<char>(kMessageEnd));
    return out;
}

RemotingRecord::ReadResult RemotingRecord::ReadString(std::string_view bytes) {
    ReadResult result;
    Cursor c(bytes);
    uint32_t length = 0;
    std::string text;
    // The && order is the byte order, and Length must run before Text, which uses the length it
    // stored.
    bool ok = c.ExpectRecord("serialization header", kSerializationHeader) && c.ExpectInt32("root id", kRootId) &&
              c.ExpectInt32("header id", kHeaderId) && c.ExpectInt32("major version", kMajorVersion) &&
              c.ExpectInt32("minor version", kMinorVersion) && c.ExpectRecord("object string", kObjectString) &&
              c.ExpectInt32("object id", kObjectId) && c.Length(length) && c.Text(length, text) &&
              c.ExpectRecord("message end", kMessageEnd);
    if (ok && c.Left() > 0)
        ok = c.Fail(c.Offset(), std::to_string(c.Left()) + " trailing bytes after the message end");
    if (!ok) {
        result.error = c.Error();
        return result;
    }
    result.ok = true;
    result.text = std::move(text);
    return result;
}

}  // namespace fl
