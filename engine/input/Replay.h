#pragma once
// Input sessions on file: every accepted InputFeed call, frame by frame, with each frame's time and the
// random seed, so a run can be played again and end in the same state. The file is text, one record a
// line:
//
//   flightlines-replay 1
//   seed 12345
//   scene scenes/Startup.scene.json        (optional)
//   start CurrentLevel 0                    (values the run started from; any number of them)
//   frame 0.016666668                       (a frame of that many seconds; the events below it are
//   down 0 270.5 480.25                      fed before it is stepped)
//   frame 0.016666668 40                    (40 such frames without input)
//   move 271 481 | up 0 271 481 | tbegin 1 10 20 | tmove 1 11 21 | tend 1 11 21 | tcancel 1 11 21
//   keydown 12 | keyup 12 | axis 0 0.5
//   result won 3                            (the state the run ended in; any number of them)
//   end
//
// Reading is strict: an unknown record, a missing or extra field, a number that does not parse or is out
// of range is refused with "file:line: what".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputFeed.h"

namespace fl {

struct ReplayFrame {
    float dt = 0;
    std::vector<InputFeedEvent> events;
};

struct Replay {
    uint32_t seed = 0;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> start;
    std::vector<ReplayFrame> frames;
    std::vector<std::pair<std::string, std::string>> result;

    // The value recorded under `key` in `result` or `start`, or empty.
    static std::string Find(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key);
};

class ReplayFile {
public:
    static std::string Write(const Replay& replay);
    // False with "name:line: what" in `error`.
    static bool Parse(const std::string& text, const std::string& name, Replay& out, std::string& error);
    static bool Read(const std::string& path, Replay& out, std::string& error);
    // Written through a temporary file and a rename, so a crash leaves no half file behind.
    static bool Save(const std::string& path, const Replay& replay, std::string& error);
};

// Records what is fed into InputFeed. One recorder at a time.
class ReplayRecorder {
public:
    ReplayRecorder();
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Closes the frame about to be stepped: the events fed since the last call belong to it.
    void Frame(float dt);
    Replay& Recording() { return m_Replay; }

private:
    static void Observe(const InputFeedEvent& e);
    Replay m_Replay;
    std::vector<InputFeedEvent> m_Pending;
};

// Feeds a recorded frame's events into InputFeed.
void FeedReplayFrame(const ReplayFrame& frame);

}  // namespace fl
