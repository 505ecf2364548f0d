// Stepping 1,000 running tweens in the engine's tween pass, against a plain loop that eases and lerps
// 1,000 positions in an array: the ratio shows what the package costs over the bare maths.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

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

}  // namespace

BENCHMARK_MAIN();
