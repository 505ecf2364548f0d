// The replay file reader. Promises: a text that is refused names the file and the line; a text that is
// taken holds only finite frame times and positions; what the writer makes of it reads back and writes
// the same text again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/input/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fl::Replay replay;
    std::string error;
    if (!fl::ReplayFile::Parse(text, "fuzz.replay", replay, error)) {
        FUZZ_CHECK(error.rfind("fuzz.replay:", 0) == 0, "a refusal that does not name the file and line: " + error);
        return 0;
    }
    for (const fl::ReplayFrame& f : replay.frames) {
        FUZZ_CHECK(std::isfinite(f.dt) && f.dt >= 0, "a frame time that is not a time: " + std::to_string(f.dt));
        for (const fl::InputFeedEvent& e : f.events)
            FUZZ_CHECK(e.position.IsFinite() && std::isfinite(e.value), "an event that is not finite was taken");
    }
    const std::string written = fl::ReplayFile::Write(replay);
    fl::Replay again;
    FUZZ_CHECK(fl::ReplayFile::Parse(written, "written.replay", again, error), "what the writer wrote is refused: " + error);
    FUZZ_CHECK(fl::ReplayFile::Write(again) == written, "writing what was read gives another text:\n" + written);
    return 0;
}
