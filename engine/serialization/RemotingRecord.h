#pragma once
// One string in the binary remoting format: a serialization header, an object string record
// with a length-prefixed UTF-8 text, and the message end.
#include <string>
#include <string_view>

namespace fl {

class RemotingRecord {
public:
    struct ReadResult {
        bool ok = false;
        std::string text;
        std::string error;  // what was wrong and at which byte offset; empty when ok
    };

    // The bytes of a message holding text. A text of 2^31 bytes or more cannot be framed: that
    // logs an error and returns an empty string, which ReadString rejects.
    static std::string WriteString(std::string_view text);

    // Accepts exactly what WriteString writes and nothing else.
    static ReadResult ReadString(std::string_view bytes);
};

}  // namespace fl
