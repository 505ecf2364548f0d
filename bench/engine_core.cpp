// One engine frame with 1,000 behaviours ticking, against a plain loop making the same virtual call on
// 1,000 ordinary objects: the ratio is what the frame loop costs over the calls themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Register.h"

namespace {

constexpr int kCount = 1000;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The same small piece of work in both cases, so only the dispatch around it differs.
inline void Work(float& value) { value = value * 0.999f + 0.001f; }

class BenchTicker : public fl::Behaviour {
    FL_OBJECT(BenchTicker, fl::Behaviour)
public:
    float value = 0;
    void Tick() override { Work(value); }
};
FL_REGISTER(BenchTicker)

class PlainBase {
public:
    virtual ~PlainBase() = default;
    virtual void Tick() = 0;
};
class PlainTicker final : public PlainBase {
public:
    float value = 0;
    void Tick() override { Work(value); }
};

void BM_EngineStep1000BehavioursVersusVirtualCalls(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    std::vector<BenchTicker*> tickers;
    for (int i = 0; i < kCount; ++i) tickers.push_back(engine.CreateObject("BenchTicker")->AddComponent<BenchTicker>());
    engine.Step(kFrame);  // first-frame steps out of the way

    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < kCount; ++i) plain.push_back(std::make_unique<PlainTicker>());
    std::vector<PlainBase*> plainList;
    for (auto& p : plain) plainList.push_back(p.get());

    double stepTime = 0, plainTime = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        engine.Step(kFrame);
        auto b = Clock::now();
        for (PlainBase* p : plainList) p->Tick();
        benchmark::ClobberMemory();
        auto c = Clock::now();
        stepTime += Seconds(a, b);
        plainTime += Seconds(b, c);
        ++frames;
    }
    benchmark::DoNotOptimize(tickers.data());
    const double stepNs = stepTime / double(frames) * 1e9;
    const double plainNs = plainTime / double(frames) * 1e9;
    state.counters["frame_us"] = stepNs / 1e3;
    state.counters["ns_per_behaviour"] = stepNs / kCount;
    state.counters["baseline_ns_per_call"] = plainNs / kCount;
    state.counters["ratio"] = plainNs > 0 ? stepNs / plainNs : 0;
    state.SetItemsProcessed(frames * kCount);
    engine.Reset();
}
BENCHMARK(BM_EngineStep1000BehavioursVersusVirtualCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
