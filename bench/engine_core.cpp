// (1) One engine frame with 1,000 behaviours ticking, against a plain loop making the same virtual call
// on 1,000 ordinary objects: the ratio is what the frame loop costs over the calls themselves.
// (2) Routines: 10,000 ending in one frame, and 10,000 stopped at once (their owner's stop-all, and
// one by one through their handles), each against 1,000 of the same in the same run. Linear costs
// give a ratio near 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

class RoutineHost : public fl::Behaviour {
    FL_OBJECT(RoutineHost, fl::Behaviour)
public:
    fl::Routine OneFrame() { co_await fl::WaitNextFrame{}; }
    fl::Routine Forever() {
        for (;;) co_await fl::WaitNextFrame{};
    }
};
FL_REGISTER(RoutineHost)

enum class RoutineEnd { EndInOneFrame, StopAll, StopEach };

// Seconds to end `count` routines the given way (the frame's own cost without routines taken off).
double EndRoutines(int count, RoutineEnd how) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    auto* host = engine.CreateObject("Host")->AddComponent<RoutineHost>();
    engine.Step(kFrame);
    auto q = Clock::now();
    engine.Step(kFrame);
    const double quiet = Seconds(q, Clock::now());
    std::vector<fl::RoutineHandle> handles;
    handles.reserve(count);
    for (int i = 0; i < count; ++i)
        handles.push_back(host->StartRoutine(how == RoutineEnd::EndInOneFrame ? host->OneFrame() : host->Forever()));
    auto a = Clock::now();
    double spent = 0;
    switch (how) {
        case RoutineEnd::EndInOneFrame:
            engine.Step(kFrame);
            spent = Seconds(a, Clock::now()) - quiet;
            break;
        case RoutineEnd::StopAll:
            host->StopAllRoutines();
            spent = Seconds(a, Clock::now());
            break;
        case RoutineEnd::StopEach:
            for (const fl::RoutineHandle& h : handles) host->StopRoutine(h);
            spent = Seconds(a, Clock::now());
            break;
    }
    if (engine.Routines().RunningCount() != 0) fprintf(stderr, "routines left running\n");
    engine.Reset();
    return spent;
}

void BM_Routines10kVersus1k(benchmark::State& state, RoutineEnd how) {
    double small = 0, large = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        small += EndRoutines(1000, how);
        large += EndRoutines(10000, how);
        ++runs;
    }
    state.counters["end_1k_us"] = small / double(runs) * 1e6;
    state.counters["end_10k_us"] = large / double(runs) * 1e6;
    state.counters["ratio_10k_to_1k"] = small > 0 ? large / small : 0;
}
BENCHMARK_CAPTURE(BM_Routines10kVersus1k, EndInOneFrame, RoutineEnd::EndInOneFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Routines10kVersus1k, StopAll, RoutineEnd::StopAll)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Routines10kVersus1k, StopEach, RoutineEnd::StopEach)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
