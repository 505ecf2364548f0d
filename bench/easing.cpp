// Each of the 31 easing functions called directly, against tweeny's equivalent (run from 0 to 1, so it
// returns the eased fraction too), over the same fractions in the same run. Both are inlined into
// the same sweep loop; the ratio counter is ours over tweeny's, from the best sweep of each. The last benchmark prints the
// geometric mean of the 31 ratios.
#include <benchmark/benchmark.h>
#include <tweeny/easing.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/library/tween/Easing.h"

namespace {

using OrvaneLibrary::Core::EasingTools::Easing;
using Clock = std::chrono::steady_clock;
using Tw = tweeny::easing;

// Fractions as an operation's steps see them: spread over 0..1, a few just past 1.
const std::vector<float>& Fractions() {
    static const std::vector<float> xs = [] {
        std::vector<float> v(4096);
        for (size_t i = 0; i < v.size(); ++i) v[i] = float(i) / float(v.size() - 64);
        return v;
    }();
    return xs;
}

// One loop per function, the function inlined into it; the results are stored so nothing is dropped.
// Not vectorised: an operation eases one fraction per step, so the scalar call is what counts.
// gcc takes the switches per function, clang per loop.
#if defined(__clang__)
#define FL_SCALAR_SWEEP __attribute__((noinline))
#else
#define FL_SCALAR_SWEEP __attribute__((noinline, optimize("no-tree-vectorize", "no-tree-loop-distribute-patterns")))
#endif
template <class F>
FL_SCALAR_SWEEP void Sweep(F f, const float* xs, float* out, size_t n) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
    for (size_t i = 0; i < n; ++i) out[i] = f(xs[i]);
    benchmark::ClobberMemory();
}

// The last ratio of each pair (the library runs a benchmark more than once while it sizes the run).
std::map<std::string, double>& Ratios() {
    static std::map<std::string, double> r;
    return r;
}

template <class Ours, class Peer>
void BM_EasingVersusTweeny(benchmark::State& state, const char* name, Ours ours, Peer peer) {
    const std::vector<float>& xs = Fractions();
    std::vector<float> out(xs.size());
    // The best sweep of each: a loaded machine only ever adds time, so the minimum is the cost.
    double oursTime = 1e9, peerTime = 1e9;
    int64_t sweeps = 0;
    for (auto _ : state) {
        // Which one goes first alternates, so neither gains from the other warming the caches.
        const bool oursFirst = sweeps % 2 == 0;
        const auto a = Clock::now();
        if (oursFirst) Sweep(ours, xs.data(), out.data(), xs.size());
        else Sweep(peer, xs.data(), out.data(), xs.size());
        const auto b = Clock::now();
        if (oursFirst) Sweep(peer, xs.data(), out.data(), xs.size());
        else Sweep(ours, xs.data(), out.data(), xs.size());
        const auto c = Clock::now();
        double& first = oursFirst ? oursTime : peerTime;
        double& second = oursFirst ? peerTime : oursTime;
        first = std::min(first, std::chrono::duration<double>(b - a).count());
        second = std::min(second, std::chrono::duration<double>(c - b).count());
        ++sweeps;
    }
    benchmark::DoNotOptimize(out.data());
    const double calls = double(sweeps) * double(xs.size());
    const double oursNs = oursTime * 1e9 / double(xs.size());
    const double peerNs = peerTime * 1e9 / double(xs.size());
    state.counters["ours_ns"] = oursNs;
    state.counters["tweeny_ns"] = peerNs;
    state.counters["ratio"] = peerNs > 0 ? oursNs / peerNs : 0;
    state.SetItemsProcessed(int64_t(calls));
    if (peerNs > 0) Ratios()[name] = oursNs / peerNs;
}

#define FL_EASE_PAIR(name, ours, peer)                                                                   \
    benchmark::RegisterBenchmark("BM_EasingVersusTweeny/" name, [](benchmark::State& s) {              \
        BM_EasingVersusTweeny(s, name, [](float x) { return Easing::ours(x); },                               \
                              [](float x) { return Tw::peer.run(x, 0.0f, 1.0f); });                      \
    })->Unit(benchmark::kNanosecond)

const bool kRegistered = [] {
    FL_EASE_PAIR("Linear", EaseLinear, linear);
    FL_EASE_PAIR("InSine", EaseInSine, sinusoidalIn);
    FL_EASE_PAIR("OutSine", EaseOutSine, sinusoidalOut);
    FL_EASE_PAIR("InOutSine", EaseInOutSine, sinusoidalInOut);
    FL_EASE_PAIR("InQuad", EaseInQuad, quadraticIn);
    FL_EASE_PAIR("OutQuad", EaseOutQuad, quadraticOut);
    FL_EASE_PAIR("InOutQuad", EaseInOutQuad, quadraticInOut);
    FL_EASE_PAIR("InCubic", EaseInCubic, cubicIn);
    FL_EASE_PAIR("OutCubic", EaseOutCubic, cubicOut);
    FL_EASE_PAIR("InOutCubic", EaseInOutCubic, cubicInOut);
    FL_EASE_PAIR("InQuart", EaseInQuart, quarticIn);
    FL_EASE_PAIR("OutQuart", EaseOutQuart, quarticOut);
    FL_EASE_PAIR("InOutQuart", EaseInOutQuart, quarticInOut);
    FL_EASE_PAIR("InQuint", EaseInQuint, quinticIn);
    FL_EASE_PAIR("OutQuint", EaseOutQuint, quinticOut);
    FL_EASE_PAIR("InOutQuint", EaseInOutQuint, quinticInOut);
    FL_EASE_PAIR("InExpo", EaseInExpo, exponentialIn);
    FL_EASE_PAIR("OutExpo", EaseOutExpo, exponentialOut);
    FL_EASE_PAIR("InOutExpo", EaseInOutExpo, exponentialInOut);
    FL_EASE_PAIR("InCirc", EaseInCirc, circularIn);
    FL_EASE_PAIR("OutCirc", EaseOutCirc, circularOut);
    FL_EASE_PAIR("InOutCirc", EaseInOutCirc, circularInOut);
    FL_EASE_PAIR("InBack", EaseInBack, backIn);
    FL_EASE_PAIR("OutBack", EaseOutBack, backOut);
    FL_EASE_PAIR("InOutBack", EaseInOutBack, backInOut);
    FL_EASE_PAIR("InElastic", EaseInElastic, elasticIn);
    FL_EASE_PAIR("OutElastic", EaseOutElastic, elasticOut);
    FL_EASE_PAIR("InOutElastic", EaseInOutElastic, elasticInOut);
    FL_EASE_PAIR("InBounce", EaseInBounce, bounceIn);
    FL_EASE_PAIR("OutBounce", EaseOutBounce, bounceOut);
    FL_EASE_PAIR("InOutBounce", EaseInOutBounce, bounceInOut);
    // Registered last, so it runs after the 31 pairs and reports over all of them.
    benchmark::RegisterBenchmark("BM_EasingVersusTweeny/GeometricMeanOf31", [](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(Ratios().size());
        double logSum = 0, worst = 0;
        for (const auto& [name, r] : Ratios()) {
            logSum += std::log(r);
            worst = std::max(worst, r);
        }
        const size_t n = Ratios().size();
        s.counters["pairs"] = double(n);
        s.counters["geomean_ratio"] = n ? std::exp(logSum / double(n)) : 0;
        s.counters["worst_ratio"] = worst;
    })->Iterations(1);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
