#pragma once
// The monkey: random presses, drags, multi-touch, keys and button taps fed through the real input
// feed, frame after frame, with checks after every frame. Its "wins" style only wins levels, earns
// money and saves, printing each value once it is stored, so a kill test can tell what must be on disk.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fl {
class PlatformBackend;
}

struct MonkeyOptions {
    int frames = 0;
    uint64_t seed = 1;
    bool winsOnly = false;
};

// The checks a run applies after each frame. Fed by the runner; kept apart so the verdicts can be tested.
class MonkeyWatch {
public:
    struct Limits {
        // A level cannot last longer than this with the monkey pressing developer keys every few seconds.
        int stallFrames = 120 * 60;
        // Resident memory may grow this much over what it was at baselineFrame.
        int64_t rssGrowthBytes = int64_t{256} << 20;
        int baselineFrame = 600;
    };

    MonkeyWatch() = default;
    explicit MonkeyWatch(Limits limits) : m_Limits(limits) {}

    // Any error line fails the run.
    void ErrorLine(const std::string& text);
    // After frame `frame` (from 1): `state` summarises the game (state, level, loads); `rss` in bytes,
    // 0 when unknown; `nonFinite` names a transform holding a value that is not finite, or is empty.
    // False once a fault is found; Fault() then names it.
    bool AfterFrame(int frame, const std::string& state, int64_t rss, const std::string& nonFinite);

    bool Failed() const { return !m_Fault.empty(); }
    const std::string& Fault() const { return m_Fault; }

    // The first transform in any scene with a position, rotation or scale that is not finite, as
    // "object path: what"; empty when all are finite.
    static std::string FindNonFiniteTransform();
    // The process's resident memory in bytes, 0 when it cannot be read.
    static int64_t ResidentBytes();

private:
    void Fail(std::string why);

    Limits m_Limits;
    std::string m_Fault;
    std::string m_LastState;
    int m_StateSince = 0;
    int64_t m_Baseline = 0;
};

class Monkey {
public:
    // Runs options.frames frames on the loaded scenes with fixed 1/60 s frame times and no pacing.
    // Prints frames per second and the levels visited; returns 0, or 1 when a check failed.
    static int Run(fl::PlatformBackend& backend, const MonkeyOptions& options);
};
