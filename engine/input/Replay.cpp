/*
 * Turns recorded input into a line-based text file and back, and feeds it to InputFeed again one
 * frame at a time. While a recorder lives, InputFeed's observer adds accepted calls to its pending
 * list, and Frame closes that list into one ReplayFrame. Write and Parse are two halves of one
 * format and share the word table, so a change to one side needs the other. Save and Read wrap
 * them with file access, and FeedReplayFrame repeats a frame's calls. One global pointer names the
 * current recorder, because the observer is a plain function pointer that carries no object.
 */
#include "engine/input/Replay.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace fl {

namespace {

constexpr const char* kMagic = "flightlines-replay";
constexpr int kFormat = 1;
constexpr float kMaxCoordinate = 1.0e7f;  // as InputFeed
constexpr float kMaxFrameSeconds = 1.0f;
// RightControl is the last KeyCode. A key added after it would be refused by Parse until this
// names the new last one.
constexpr int kMaxKeyCode = static_cast<int>(KeyCode::RightControl);
constexpr int kMaxFinger = 1 << 20;
// Four hours at 60 Hz. Each frame is held in memory while the replay plays, so a short file that
// asks for more ("frame 0.01 50000000") would take gigabytes: anything larger is refused.
constexpr size_t kMaxFrames = 864'000;

using Kind = InputFeedEvent::Kind;

// The shape of one event line: word, then id, then x y, as the flags say. The axis value has no
// flag; Write and Parse both test for Kind::Axis instead.
struct Word {
    const char* name;
    Kind kind;
    bool position;  // x y follow
    bool id;        // an id comes first
};
// These words are stored in saved files, so renaming one makes existing replays fail as an unknown
// record.
constexpr Word kWords[] = {
    {"down", Kind::PointerDown, true, true},   {"move", Kind::PointerMove, true, false},
    {"up", Kind::PointerUp, true, true},       {"tbegin", Kind::TouchBegin, true, true},
    {"tmove", Kind::TouchMove, true, true},    {"tend", Kind::TouchEnd, true, true},
    {"tcancel", Kind::TouchCancel, true, true}, {"keydown", Kind::KeyDown, false, true},
    {"keyup", Kind::KeyUp, false, true},       {"axis", Kind::Axis, false, true},
};

const Word* WordOf(Kind k) {
    for (const Word& w : kWords)
        if (w.kind == k) return &w;
    return nullptr;
}

std::string Num(float v) {
    char buf[32];
    // Nine significant digits are enough to read back the identical float, so frame times and
    // positions survive the round trip. 1/60 becomes 0.0166666675.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The whole string must be a number: "1.5x" fails because end stops at the x. strtof also accepts
// "inf" and "nan", which isfinite turns away. On failure out keeps its old value.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseLong(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    // strtoll reports overflow only through errno and returns a clamped number, so errno has to be
    // cleared first to tell the two apart.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ValidKey(const std::string& k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Lines are split at whitespace, so a value must be one word. The cast keeps bytes above 127, as
// in UTF-8 text, from counting as negative and being refused where char is signed.
bool ValidValue(const std::string& v) {
    if (v.empty() || v.size() > 256) return false;
    for (char c : v)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

// Not owned. The constructor sets it and the destructor clears it.
ReplayRecorder* g_Recorder = nullptr;

}  // namespace

// With duplicate keys the first one wins. A missing key gives an empty string, which Parse never
// stores as a value.
std::string Replay::Find(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key) {
    for (const auto& [k, v] : list)
        if (k == key) return v;
    return {};
}

// The order of records matters: Parse refuses seed, scene and start after the first frame, and
// frames after a result.
std::string ReplayFile::Write(const Replay& r) {
    std::string out;
    out += std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    out += "seed " + std::to_string(r.seed) + "\n";
    if (!r.scene.empty()) out += "scene " + r.scene + "\n";
    for (const auto& [k, v] : r.start) out += "start " + k + " " + v + "\n";
    for (size_t i = 0; i < r.frames.size(); ++i) {
        const ReplayFrame& f = r.frames[i];
        // Frames without input and of the same time share one line: "frame DT COUNT".
        size_t run = 1;
        // A frame with events never joins a run, since its event lines must follow its own frame
        // line. Five empty frames of 0.5 s become "frame 0.5 5".
        while (f.events.empty() && i + run < r.frames.size() && r.frames[i + run].events.empty() &&
               r.frames[i + run].dt == f.dt)
            ++run;
        if (run > 1) {
            out += "frame " + Num(f.dt) + " " + std::to_string(run) + "\n";
            // The loop's own ++i adds the last step: a run of 5 at i = 10 sets i to 14, and the
            // loop goes on at 15.
            i += run - 1;
            continue;
        }
        out += "frame " + Num(f.dt) + "\n";
        for (const InputFeedEvent& e : f.events) {
            const Word* w = WordOf(e.kind);
            if (!w) continue;
            out += w->name;
            if (w->id) out += " " + std::to_string(e.id);
            if (w->position) out += " " + Num(e.position.x) + " " + Num(e.position.y);
            if (e.kind == Kind::Axis) out += " " + Num(e.value);
            out += "\n";
        }
    }
    for (const auto& [k, v] : r.result) out += "result " + k + " " + v + "\n";
    // The end mark lets Parse tell a complete file from one that was cut short.
    out += "end\n";
    return out;
}

// Reads line by line, with flags that enforce the record order. out is reset first, so after a
// failure it holds whatever was read up to the bad line. name is used only in the error text, as
// "name:line: reason".
bool ReplayFile::Parse(const std::string& text, const std::string& name, Replay& out, std::string& error) {
    out = Replay{};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false, seed = false, ended = false, inResult = false;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Read opens files in binary, so Windows line endings arrive here with their carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (ended) return fail("text after \"end\"");
        std::istringstream words(line);
        std::vector<std::string> f;
        for (std::string w; words >> w;) f.push_back(w);
        if (f.empty()) continue;
        const std::string& head = f[0];
        // Counts the fields after the leading word and sets the error itself, so callers just
        // return false.
        auto fields = [&](size_t n) {
            if (f.size() == n + 1) return true;
            fail("\"" + head + "\" takes " + std::to_string(n) + " field" + (n == 1 ? "" : "s") + ", found " +
                 std::to_string(f.size() - 1));
            return false;
        };
        if (!header) {
            if (head != kMagic) return fail("not a replay file (expected \"" + std::string(kMagic) + " 1\")");
            if (!fields(1)) return false;
            if (f[1] != std::to_string(kFormat)) return fail("replay format " + f[1] + " is not known (expected 1)");
            header = true;
            continue;
        }
        if (head == "seed") {
            long long v = 0;
            if (!fields(1)) return false;
            if (seed) return fail("a second \"seed\"");
            if (!out.frames.empty()) return fail("\"seed\" after the first frame");
            if (!ParseLong(f[1], 0, 0xFFFFFFFFll, v)) return fail("seed: expected a whole number 0..4294967295, got \"" + f[1] + "\"");
            out.seed = static_cast<uint32_t>(v);
            seed = true;
        } else if (head == "scene") {
            if (!fields(1)) return false;
            if (!out.frames.empty()) return fail("\"scene\" after the first frame");
            out.scene = f[1];
        } else if (head == "start" || head == "result") {
            if (!fields(2)) return false;
            if (!ValidKey(f[1])) return fail(head + ": the name \"" + f[1] + "\" is not letters, digits and _");
            if (!ValidValue(f[2])) return fail(head + ": the value of " + f[1] + " is not valid");
            if (head == "start") {
                if (!out.frames.empty()) return fail("\"start\" after the first frame");
                out.start.emplace_back(f[1], f[2]);
            } else {
                // From here on frames and events are refused.
                inResult = true;
                out.result.emplace_back(f[1], f[2]);
            }
        } else if (head == "end") {
            if (!fields(0)) return false;
            ended = true;
        } else if (head == "frame") {
            if (inResult) return fail("a frame after the result");
            if (f.size() != 2 && f.size() != 3) return fail("\"frame\" takes a time and an optional count");
            float dt = 0;
            if (!ParseFloat(f[1], dt) || !(dt > 0) || dt > kMaxFrameSeconds)
                return fail("frame: field 1: expected seconds in (0, 1], got \"" + f[1] + "\"");
            long long count = 1;
            if (f.size() == 3 && !ParseLong(f[2], 1, static_cast<long long>(kMaxFrames), count))
                return fail("frame: field 2: expected a count of frames >= 1, got \"" + f[2] + "\"");
            // count is at most kMaxFrames, so the sum cannot overflow. This guards the total over
            // several lines: 800000 frames plus 70000 more is refused before memory is taken.
            if (out.frames.size() + static_cast<size_t>(count) > kMaxFrames)
                return fail("more than " + std::to_string(kMaxFrames) + " frames");
            out.frames.insert(out.frames.end(), static_cast<size_t>(count), ReplayFrame{dt, {}});
        } else {
            const Word* w = nullptr;
            for (const Word& k : kWords)
                if (head == k.name) w = &k;
            if (!w) return fail("unknown record \"" + head + "\"");
            if (out.frames.empty()) return fail("\"" + head + "\" before the first frame");
            if (inResult) return fail("an event after the result");
            // This gives 3 for "down" (id, x, y), 2 for "move", 1 for "keydown" and 2 for "axis"
            // (id, value).
            const size_t n = (w->id ? 1 : 0) + (w->position ? 2 : 0) + (w->kind == Kind::Axis ? 1 : 0);
            if (!fields(n)) return false;
            InputFeedEvent e;
            e.kind = w->kind;
            // Index of the next unread field; f[0] is the word. It also serves as the field number
            // in messages: x is field 1 of "move" but field 2 of "down".
            size_t at = 1;
            if (w->id) {
                long long lo = 0, hi = 0;
                const char* what = "";
                switch (w->kind) {
                    case Kind::PointerDown:
                    case Kind::PointerUp: hi = 2, what = "button 0..2"; break;
                    case Kind::KeyDown:
                    // Starts at 1 because 0 is KeyCode::None.
                    case Kind::KeyUp: lo = 1, hi = kMaxKeyCode, what = "key code"; break;
                    case Kind::Axis: hi = 1, what = "axis 0 or 1"; break;
                    // Only the four touch kinds get here, as PointerMove has no id.
                    default: hi = kMaxFinger, what = "finger id"; break;
                }
                long long v = 0;
                if (!ParseLong(f[at], lo, hi, v))
                    return fail(head + ": field 1: expected a " + std::string(what) + ", got \"" + f[at] + "\"");
                e.id = static_cast<int>(v);
                ++at;
            }
            if (w->position) {
                float x = 0, y = 0;
                if (!ParseFloat(f[at], x) || std::fabs(x) > kMaxCoordinate)
                    return fail(head + ": field " + std::to_string(at) + ": expected a pixel x, got \"" + f[at] + "\"");
                if (!ParseFloat(f[at + 1], y) || std::fabs(y) > kMaxCoordinate)
                    return fail(head + ": field " + std::to_string(at + 1) + ": expected a pixel y, got \"" + f[at + 1] + "\"");
                e.position = Vector2(x, y);
                at += 2;
            }
            if (w->kind == Kind::Axis) {
                float v = 0;
                if (!ParseFloat(f[at], v) || std::fabs(v) > 1.0f)
                    return fail("axis: field 2: expected a value in -1..1, got \"" + f[at] + "\"");
                e.value = v;
            }
            // Events belong to the latest frame. After "frame 0.01 3" they go to the third of
            // those frames, and the first two stay empty.
            out.frames.back().events.push_back(e);
        }
    }
    ++number;  // what is missing would have come after the last line
    if (!header) return fail("empty file: not a replay");
    if (!seed) return fail("no \"seed\" record");
    if (!ended) return fail("the file ends without \"end\" (cut short?)");
    return true;
}

bool ReplayFile::Read(const std::string& path, Replay& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, out, error);
}

// Writes a temporary file beside the target and renames it at the end, so a failed write leaves an
// existing replay at path as it was.
bool ReplayFile::Save(const std::string& path, const Replay& replay, std::string& error) {
    const std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, which Windows can refuse while the
        // file is open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = path + ": cannot be written";
            return false;
        }
        out << Write(replay);
        // Pushes out buffered bytes so that an error such as a full disk shows in the check below.
        out.flush();
        if (!out) {
            error = path + ": writing failed";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is taken first because remove reuses ec.
        error = path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The newest recorder takes over the single observer slot; an older one gets no more events, even
// after the newer is gone.
ReplayRecorder::ReplayRecorder() {
    if (g_Recorder) Log::Error("ReplayRecorder: a recorder is already running; this one replaces it");
    g_Recorder = this;
    InputFeed::SetObserver(&ReplayRecorder::Observe);
}

ReplayRecorder::~ReplayRecorder() {
    // A recorder that was replaced must not unhook its successor when it is destroyed.
    if (g_Recorder == this) {
        g_Recorder = nullptr;
        InputFeed::SetObserver(nullptr);
    }
}

void ReplayRecorder::Observe(const InputFeedEvent& e) {
    if (g_Recorder) g_Recorder->m_Pending.push_back(e);
}

// Call once per frame: it claims the events that arrived since the previous call. Events after the
// last call stay pending and are not in the replay.
void ReplayRecorder::Frame(float dt) {
    m_Replay.frames.push_back(ReplayFrame{dt, {}});
    // The new frame's list is empty, so the swap also leaves m_Pending empty for the next frame.
    m_Replay.frames.back().events.swap(m_Pending);
}

// InputFeed only queues these calls, so feed a frame before the engine step that should see it.
// frame.dt is not used here; the caller has to apply it. A live recorder observes these calls like
// any others.
void FeedReplayFrame(const ReplayFrame& frame) {
    for (const InputFeedEvent& e : frame.events) {
        switch (e.kind) {
            case Kind::PointerDown: InputFeed::PointerDown(e.position, e.id); break;
            case Kind::PointerMove: InputFeed::PointerMove(e.position); break;
            case Kind::PointerUp: InputFeed::PointerUp(e.position, e.id); break;
            case Kind::TouchBegin: InputFeed::TouchBegin(e.id, e.position); break;
            case Kind::TouchMove: InputFeed::TouchMove(e.id, e.position); break;
            case Kind::TouchEnd: InputFeed::TouchEnd(e.id, e.position); break;
            case Kind::TouchCancel: InputFeed::TouchCancel(e.id, e.position); break;
            case Kind::KeyDown: InputFeed::KeyDown(static_cast<KeyCode>(e.id)); break;
            case Kind::KeyUp: InputFeed::KeyUp(static_cast<KeyCode>(e.id)); break;
            case Kind::Axis: InputFeed::SetGamepadAxis(e.id == 0 ? "Horizontal" : "Vertical", e.value); break;
        }
    }
}

}  // namespace fl
