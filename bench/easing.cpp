// Cost of each of the 31 easing functions against EaseLinear, called the same way (through a
// function pointer over the same fractions) in the same run: the ratio counter shows what each
// formula costs over the bare call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/library/tween/Easing.h"

namespace {

using OrvaneLibrary::Core::EasingTools::Easing;
using EaseFn = float (*)(float);
using Clock = std::chrono::steady_clock;

struct Named {
    const char* name;
    EaseFn fn;
};

const Named kEases[] = {
    {"Linear", &Easing::EaseLinear},         {"InSine", &Easing::EaseInSine},
    {"OutSine", &Easing::EaseOutSine},       {"InOutSine", &Easing::EaseInOutSine},
    {"InQuad", &Easing::EaseInQuad},         {"OutQuad", &Easing::EaseOutQuad},
    {"InOutQuad", &Easing::EaseInOutQuad},   {"InCubic", &Easing::EaseInCubic},
    {"OutCubic", &Easing::EaseOutCubic},     {"InOutCubic", &Easing::EaseInOutCubic},
    {"InQuart", &Easing::EaseInQuart},       {"OutQuart", &Easing::EaseOutQuart},
    {"InOutQuart", &Easing::EaseInOutQuart}, {"InQuint", &Easing::EaseInQuint},
    {"OutQuint", &Easing::EaseOutQuint},     {"InOutQuint", &Easing::EaseInOutQuint},
    {"InExpo", &Easing::EaseInExpo},         {"OutExpo", &Easing::EaseOutExpo},
    {"InOutExpo", &Easing::EaseInOutExpo},   {"InCirc", &Easing::EaseInCirc},
    {"OutCirc", &Easing::EaseOutCirc},       {"InOutCirc", &Easing::EaseInOutCirc},
    {"InBack", &Easing::EaseInBack},         {"OutBack", &Easing::EaseOutBack},
    {"InOutBack", &Easing::EaseInOutBack},   {"InElastic", &Easing::EaseInElastic},
    {"OutElastic", &Easing::EaseOutElastic}, {"InOutElastic", &Easing::EaseInOutElastic},
    {"InBounce", &Easing::EaseInBounce},     {"OutBounce", &Easing::EaseOutBounce},
    {"InOutBounce", &Easing::EaseInOutBounce},
};
static_assert(sizeof(kEases) / sizeof(kEases[0]) == 31);

// Fractions as an operation's steps see them: spread over 0..1, a few just past 1.
const std::vector<float>& Fractions() {
    static const std::vector<float> xs = [] {
        std::vector<float> v(4096);
        for (size_t i = 0; i < v.size(); ++i) v[i] = float(i) / float(v.size() - 64);
        return v;
    }();
    return xs;
}

// Kept out of line and fed a volatile pointer, so the compiler cannot see through the call.
__attribute__((noinline)) float Sweep(EaseFn fn, const std::vector<float>& xs) {
    float sum = 0;
    for (float x : xs) sum += fn(x);
    return sum;
}

void BM_Easing(benchmark::State& state, const Named& ease) {
    EaseFn volatile measured = ease.fn;
    EaseFn volatile baseline = &Easing::EaseLinear;
    const std::vector<float>& xs = Fractions();
    double easeTime = 0, linearTime = 0;
    int64_t sweeps = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        benchmark::DoNotOptimize(Sweep(measured, xs));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(Sweep(baseline, xs));
        const auto c = Clock::now();
        easeTime += std::chrono::duration<double>(b - a).count();
        linearTime += std::chrono::duration<double>(c - b).count();
        ++sweeps;
    }
    const double calls = double(sweeps) * double(xs.size());
    const double easeNs = easeTime * 1e9 / calls;
    const double linearNs = linearTime * 1e9 / calls;
    state.counters["ease_ns"] = easeNs;
    state.counters["linear_ns"] = linearNs;
    state.counters["ratio"] = linearNs > 0 ? easeNs / linearNs : 0;
    state.SetItemsProcessed(int64_t(calls));
}
const bool kRegistered = [] {
    for (const Named& ease : kEases)
        benchmark::RegisterBenchmark((std::string("BM_Easing/") + ease.name).c_str(), BM_Easing, ease)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
