// Replay files: what the recorder sees of the input feed, the text it writes, and the strict reader.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Replay.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl {
namespace {

using Kind = InputFeedEvent::Kind;

// Shares the fixture base with no extra state. The tests still need its engine, since recording
// listens to the input feed and playback is checked by stepping.
class ReplayTest : public test::EngineTest {};

// The recorder exists before the first input, and each call to Frame closes a batch: whatever the
// feed accepted since the previous call lands in that frame. Two events come before Frame(0.02f),
// so frames[0] holds exactly those two.
TEST_F(ReplayTest, TheRecorderKeepsEveryAcceptedEventInItsFrame) {
    ReplayRecorder recorder;
    InputFeed::PointerDown({10, 20});
    InputFeed::TouchBegin(3, {1.5f, 2.25f});
    recorder.Frame(0.02f);
    InputFeed::PointerMove({11, 21});
    InputFeed::PointerMove({std::numeric_limits<float>::quiet_NaN(), 0});  // dropped by the feed, so not kept
    InputFeed::KeyDown(KeyCode::Space);
    InputFeed::SetGamepadAxis("Vertical", -0.5f);
    recorder.Frame(0.04f);
    // No input arrives between the last two calls, yet a frame is still stored. Its time step has
    // to survive, or playback would run short.
    recorder.Frame(0.04f);

    const auto& frames = recorder.Recording().frames;
    // This must be an ASSERT, because the lines below index into the vector.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[0].dt, 0.02f);
    ASSERT_EQ(frames[0].events.size(), 2u);
    EXPECT_EQ(frames[0].events[0].kind, Kind::PointerDown);
    EXPECT_EQ(frames[0].events[1].kind, Kind::TouchBegin);
    // The meaning of id depends on the kind: the finger for a touch, the key code for a key, and
    // an index for an axis.
    EXPECT_EQ(frames[0].events[1].id, 3);
    ASSERT_EQ(frames[1].events.size(), 3u);
    EXPECT_EQ(frames[1].events[0].position, Vector2(11, 21));
    EXPECT_EQ(frames[1].events[1].id, static_cast<int>(KeyCode::Space));
    EXPECT_EQ(frames[1].events[2].kind, Kind::Axis);
    // The axis was fed by name, but the event stores a number: "Vertical" is recorded as 1.
    EXPECT_EQ(frames[1].events[2].id, 1);
    EXPECT_FLOAT_EQ(frames[1].events[2].value, -0.5f);
    EXPECT_TRUE(frames[2].events.empty());
}

TEST_F(ReplayTest, WrittenTextReadsBackTheSameAndFeedsTheSameInput) {
    Replay r;
    // Above 2147483647, so a reader that went through a signed 32-bit integer would fail here.
    r.seed = 4000000000u;
    r.scene = "scenes/Demo.scene.json";
    r.start = {{"CurrentLevel", "2"}};
    // This x has no short decimal form. It comes back exactly only if the writer prints enough
    // digits; nine significant digits are enough for a 32-bit float.
    r.frames.push_back({1.0f / 60, {{Kind::PointerDown, 0, {270.123456f, 480.5f}, 0}}});
    // These share their time step with the frame before them, but that one carries an event. The
    // written run must therefore count 40 and not 41.
    for (int i = 0; i < 40; ++i) r.frames.push_back({1.0f / 60, {}});
    r.frames.push_back({0.1f, {{Kind::PointerUp, 0, {1, 2}, 0}, {Kind::TouchCancel, 7, {3, 4}, 0}}});
    r.result = {{"won", "1"}, {"money", "10"}};
    const std::string text = ReplayFile::Write(r);
    EXPECT_NE(text.find("frame 0.0166666675 40\n"), std::string::npos) << "idle frames share a line:\n" << text;

    Replay back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(text, "t.replay", back, error)) << error;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scene, r.scene);
    EXPECT_EQ(back.start, r.start);
    EXPECT_EQ(back.result, r.result);
    // The run is expanded again on reading: 1 frame with a press, 40 idle ones and 1 closing frame
    // make 42.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // Exact equality, not EXPECT_FLOAT_EQ: a time step that is off by one bit would already
        // make the replayed run differ from the recorded one.
        EXPECT_EQ(back.frames[i].dt, r.frames[i].dt) << i;
        ASSERT_EQ(back.frames[i].events.size(), r.frames[i].events.size()) << i;
        for (size_t k = 0; k < r.frames[i].events.size(); ++k) {
            EXPECT_EQ(back.frames[i].events[k].kind, r.frames[i].events[k].kind);
            EXPECT_EQ(back.frames[i].events[k].id, r.frames[i].events[k].id);
            EXPECT_EQ(back.frames[i].events[k].position, r.frames[i].events[k].position) << "positions round-trip exactly";
        }
    }
    EXPECT_EQ(Replay::Find(back.result, "money"), "10");

    // Order matters: the frame's events are fed first, then the engine steps by that frame's own
    // dt, and only then is Input read. The button counts as pressed in this very step.
    FeedReplayFrame(back.frames[0]);
    Engine::Get().Step(back.frames[0].dt);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition().x, 270.123456f);
}

// Each row pairs a bad text with a piece of the error it must give. The piece is matched as a
// substring, so some rows leave out the file name and line and check only the field.
TEST_F(ReplayTest, MalformedFilesAreRefusedWithTheirLineAndField) {
    const std::string head = "flightlines-replay 1\nseed 5\n";
    // Some rows also fix the order of checks. "seed -1" after the head must be reported as a
    // second seed, not as a bad number. The frame limit counts the whole file: two runs of 500000
    // are each accepted as a count, but together they make 1000000 and pass 864000, so the second
    // line is blamed.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "f.replay:1: empty file"},
        {"hello\n", "f.replay:1: not a replay file"},
        {"flightlines-replay 2\n", "f.replay:1: replay format 2 is not known"},
        {"flightlines-replay 1\nframe 0.1\nend\n", "f.replay:4: no \"seed\" record"},
        {"flightlines-replay 1\nend\n", "f.replay:3: no \"seed\" record"},
        {head + "seed 6\nend\n", "f.replay:3: a second \"seed\""},
        {head + "seed -1\n", "a second"},
        {"flightlines-replay 1\nseed 99999999999\nend\n", "f.replay:2: seed: expected a whole number"},
        {head + "move 1 2\nend\n", "f.replay:3: \"move\" before the first frame"},
        {head + "frame 0\nend\n", "f.replay:3: frame: field 1: expected seconds in (0, 1]"},
        {head + "frame nan\nend\n", "frame: field 1"},
        {head + "frame 2\nend\n", "frame: field 1"},
        {head + "frame 0.1 0\nend\n", "f.replay:3: frame: field 2: expected a count"},
        {head + "frame 0.1 2 3\nend\n", "f.replay:3: \"frame\" takes a time and an optional count"},
        // A few bytes must not ask for gigabytes of frames.
        {head + "frame 0.01 50000000\nend\n", "f.replay:3: frame: field 2: expected a count"},
        {head + "frame 0.01 500000\nframe 0.01 500000\nend\n", "f.replay:4: more than 864000 frames"},
        {head + "frame 0.1\ndown 0 1\nend\n", "f.replay:4: \"down\" takes 3 fields, found 2"},
        {head + "frame 0.1\ndown 5 1 2\nend\n", "f.replay:4: down: field 1: expected a button 0..2"},
        {head + "frame 0.1\nmove 1 inf\nend\n", "f.replay:4: move: field 2: expected a pixel y"},
        {head + "frame 0.1\nmove 1e30 2\nend\n", "f.replay:4: move: field 1: expected a pixel x"},
        {head + "frame 0.1\ntbegin -1 1 2\nend\n", "tbegin: field 1: expected a finger id"},
        {head + "frame 0.1\nkeydown 9999\nend\n", "keydown: field 1: expected a key code"},
        {head + "frame 0.1\naxis 0 2\nend\n", "f.replay:4: axis: field 2: expected a value in -1..1"},
        {head + "frame 0.1\nfly 1 2\nend\n", "f.replay:4: unknown record \"fly\""},
        {head + "frame 0.1\nresult won 1\nframe 0.1\nend\n", "f.replay:5: a frame after the result"},
        {head + "start Current-Level 1\nend\n", "f.replay:3: start: the name \"Current-Level\""},
        {head + "frame 0.1\n", "f.replay:4: the file ends without \"end\""},
        {head + "end\nframe 0.1\n", "f.replay:4: text after \"end\""},
    };
    for (const auto& c : cases) {
        // A new replay and error for each row, so that text left by an earlier row cannot satisfy
        // the search below.
        Replay r;
        std::string error;
        EXPECT_FALSE(ReplayFile::Parse(c.text, "f.replay", r, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\nerror was: " << error;
    }
}

TEST_F(ReplayTest, SavingGoesThroughATemporaryFileAndReadingNamesTheFile) {
    test::TempDir dir;
    Replay r;
    r.seed = 3;
    r.frames.push_back({0.5f, {}});
    std::string error;
    ASSERT_TRUE(ReplayFile::Save(dir.File("a.replay"), r, error)) << error;
    // After a successful save only the final name may remain; the temporary one beside it must be
    // gone.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.replay.tmp")));
    Replay back;
    ASSERT_TRUE(ReplayFile::Read(dir.File("a.replay"), back, error)) << error;
    EXPECT_EQ(back.frames.size(), 1u);
    // The folder "missing" was never made, and Save is expected to fail with a message instead of
    // creating it.
    EXPECT_FALSE(ReplayFile::Save(dir.File("missing/a.replay"), r, error));
    EXPECT_NE(error.find("missing/a.replay: cannot be written"), std::string::npos) << error;
    // The error string still holds the failed save's message. Looking for "none.replay" proves
    // that Read replaced or extended it.
    EXPECT_FALSE(ReplayFile::Read(dir.File("none.replay"), back, error));
    EXPECT_NE(error.find("none.replay: cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace fl
