// (1) Stepping 1,000 running tweens in the engine's tween pass, against a plain loop that eases and lerps
// 1,000 positions in an array: the ratio shows what the package costs over the bare maths.
// (2) The tween library's runner stepping 1,000 and 10,000 concurrent Position operations (one routine
// each, on the shared runner) against tweeny stepping as many three-float tweens and writing them to the
// same transforms, in the same run. The runner's cost is the median frame with the operations less the
// median frame without them, in the thread's CPU time; tweeny's is its loop's median. Counters: ns per
// tween for both, their ratio, and how the cost per tween grows from 1k to 10k.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/OrvaneTools.h"

namespace {

constexpr int kCount = 1000;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct PlainTween {
    fl::Vector3 from, to, position;
    float elapsed = 0, duration = 1;
};

void StepPlain(std::vector<PlainTween>& tweens, float dt) {
    for (PlainTween& p : tweens) {
        p.elapsed += dt;
        const float e = fl::Evaluate(fl::kDefaultEase, p.elapsed / p.duration);
        p.position = fl::Vector3::LerpUnclamped(p.from, p.to, e);
    }
    benchmark::ClobberMemory();
}

void BM_Tween1000VersusPlainLerps(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    std::vector<fl::Transform*> transforms;
    for (int i = 0; i < kCount; ++i) transforms.push_back(engine.CreateObject("Tweened")->GetTransform());

    // The same frame without tweens, so the per-tween cost is net of the rest of the frame.
    const int emptyFrames = 2000;
    auto t0 = Clock::now();
    for (int i = 0; i < emptyFrames; ++i) engine.Step(kFrame);
    const double emptyFrame = Seconds(t0, Clock::now()) / emptyFrames;

    // Long enough never to finish during the run.
    for (int i = 0; i < kCount; ++i)
        fl::Tween::Move(transforms[i], fl::Vector3(float(i), 1, 2), 1.0e9f);
    std::vector<PlainTween> plain(kCount);
    for (int i = 0; i < kCount; ++i) plain[i] = PlainTween{{}, fl::Vector3(float(i), 1, 2), {}, 0, 1.0e9f};

    double tweenTime = 0, plainTime = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        engine.Step(kFrame);
        auto b = Clock::now();
        StepPlain(plain, kFrame);
        auto c = Clock::now();
        tweenTime += Seconds(a, b);
        plainTime += Seconds(b, c);
        ++frames;
    }
    benchmark::DoNotOptimize(plain.data());
    const double perFrame = tweenTime / double(frames);
    const double tweenNs = (perFrame - emptyFrame) * 1e9 / kCount;
    const double plainNs = plainTime / double(frames) * 1e9 / kCount;
    state.counters["tween_ns"] = tweenNs;
    state.counters["lerp_ns"] = plainNs;
    state.counters["ratio"] = plainNs > 0 ? tweenNs / plainNs : 0;
    state.counters["empty_frame_us"] = emptyFrame * 1e6;
    state.SetItemsProcessed(frames * kCount);
    fl::Tween::KillAll();
    engine.Reset();
}
BENCHMARK(BM_Tween1000VersusPlainLerps)->Unit(benchmark::kMicrosecond);

struct RunnerCost {
    double oursNs = 0, peerNs = 0;  // per tween per frame
};

// The calling thread's CPU time: on a shared, loaded machine the wall clock also counts the time other
// processes held the core.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The median frame: a frame that a page fault or a neighbour's burst slowed leaves it alone.
double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

RunnerCost MeasureRunner(int count, int frames) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    OrvaneLibrary::Core::CoroutineInstance::Instance();  // the runner exists in the quiet frame too
    std::vector<fl::Transform*> transforms;
    for (int i = 0; i < count; ++i) transforms.push_back(engine.CreateObject("Tweened")->GetTransform());
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    // Each frame is timed the same way with and without the operations, so the clock's own cost
    // cancels out of the runner's; the peer's loop has it taken off (an empty interval's median).
    std::vector<double> quiet(frames), ours(frames), peer(frames), empty(frames);
    for (int i = 0; i < frames; ++i) {
        const double a = ThreadSeconds();
        engine.Step(kFrame);
        const double b = ThreadSeconds();
        const double c = ThreadSeconds();
        quiet[i] = b - a;
        empty[i] = c - b;
    }

    // Long enough never to finish during the run.
    for (int i = 0; i < count; ++i)
        OrvaneLibrary::Core::OrvaneTools::Position(transforms[i], fl::Vector3(float(i), 1, 2), 1.0e9f);
    std::vector<tweeny::tween<float, float, float>> peers;
    peers.reserve(count);
    for (int i = 0; i < count; ++i)
        peers.push_back(tweeny::from(0.0f, 0.0f, 0.0f).to(float(i), 1.0f, 2.0f).during(1000000000u));
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);

    for (int f = 0; f < frames; ++f) {
        const double a = ThreadSeconds();
        engine.Step(kFrame);
        const double b = ThreadSeconds();
        for (int i = 0; i < count; ++i) {
            const auto& v = peers[i].step(16);
            transforms[i]->SetPosition(fl::Vector3(v[0], v[1], v[2]));
        }
        const double c = ThreadSeconds();
        ours[f] = b - a;
        peer[f] = c - b;
    }
    OrvaneLibrary::Core::CoroutineInstance::StopAll();
    engine.Reset();
    RunnerCost r;
    r.oursNs = (Median(ours) - Median(quiet)) * 1e9 / count;
    r.peerNs = (Median(peer) - Median(empty)) * 1e9 / count;
    return r;
}

void BM_PositionTweens1kAnd10kVersusTweeny(benchmark::State& state) {
    RunnerCost small, large;
    int64_t runs = 0;
    for (auto _ : state) {
        const RunnerCost s = MeasureRunner(1000, 2000);
        const RunnerCost l = MeasureRunner(10000, 300);
        small.oursNs += s.oursNs;
        small.peerNs += s.peerNs;
        large.oursNs += l.oursNs;
        large.peerNs += l.peerNs;
        ++runs;
    }
    const double n = double(runs);
    state.counters["ours_1k_ns"] = small.oursNs / n;
    state.counters["tweeny_1k_ns"] = small.peerNs / n;
    state.counters["ours_10k_ns"] = large.oursNs / n;
    state.counters["tweeny_10k_ns"] = large.peerNs / n;
    state.counters["ratio_1k"] = small.oursNs / small.peerNs;
    state.counters["ratio_10k"] = large.oursNs / large.peerNs;
    state.counters["per_tween_10k_over_1k"] = large.oursNs / small.oursNs;
}
BENCHMARK(BM_PositionTweens1kAnd10kVersusTweeny)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
