// Each of the 31 easing functions called directly, against tweeny's equivalent (run from 0 to 1, so it
// returns the eased fraction too), over the same fractions in the same run. Both are inlined into the
// same sweep loop, placed alike; the samples of the two alternate, and the ratio counter is ours over
// tweeny's from the best sample of each (paired_ratio: the median over the pairs of samples). The last
// benchmark prints, over every run of the 31 pairs, the geometric mean and the worst of their median
// ratios and the worst ratio of any single run.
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

constexpr size_t kFractions = 4096;

// Fractions as an operation's steps see them: spread over 0..1, a few just past 1. The results go to
// one fixed place half a page off the fractions' own offset, the same in every run: a buffer allocated
// per run could land a multiple of 4 KiB away, where stores falsely hold up the loads that follow.
struct Buffers {
    alignas(64) float xs[kFractions];
    float gap[512];
    float out[kFractions];
};
Buffers& Data() {
    static Buffers b = [] {
        Buffers d{};
        for (size_t i = 0; i < kFractions; ++i) d.xs[i] = float(i) / float(kFractions - 64);
        return d;
    }();
    return b;
}

// One loop per function, the function inlined into it; the results are stored so nothing is dropped.
// Not vectorised: an operation eases one fraction per step, so the scalar call is what counts.
// Every sweep and its loop start on a 64-byte line: left to the linker's layout, two loops of the same
// instructions differ by up to a quarter (a plain x * x once measured 1.26x its peer's x * x + 0).
// gcc takes the switches per function, clang per loop.
#if defined(__clang__)
#define FL_SCALAR_SWEEP __attribute__((noinline, aligned(64)))
#else
#define FL_SCALAR_SWEEP \
    __attribute__((noinline, aligned(64),                                                                   \
                   optimize("no-tree-vectorize", "no-tree-loop-distribute-patterns", "align-loops=64")))
#endif
template <class F>
FL_SCALAR_SWEEP void Sweep(F f, const float* xs, float* out, size_t n) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
    for (size_t i = 0; i < n; ++i) out[i] = f(xs[i]);
    benchmark::ClobberMemory();
}

// A timed sample is several passes over the fractions, so the clock's own cost (some 25 ns a read here)
// stays a small share of the cheapest pair's sample; added to both, it would pull every ratio towards 1.
constexpr int kPassesPerSample = 8;
// Samples of each side per run: a fixed count, so every run the library makes is a whole measure.
constexpr int64_t kSamplesPerRun = 1000;

template <class F>
double TimeSample(F f, Buffers& d) {
    const auto start = Clock::now();
    for (int p = 0; p < kPassesPerSample; ++p) Sweep(f, d.xs, d.out, kFractions);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ratio of every run of each pair, in the order they ran.
std::map<std::string, std::vector<double>>& Ratios() {
    static std::map<std::string, std::vector<double>> r;
    return r;
}

template <class Ours, class Peer>
void BM_EasingVersusTweeny(benchmark::State& state, const char* name, Ours ours, Peer peer) {
    Buffers& d = Data();
    // The best sample of each: a loaded machine only ever adds time, so the minimum is the cost.
    double oursTime = 1e9, peerTime = 1e9;
    // Also the median of each sample pair's own ratio, the two samples of a pair run back to back: this
    // is the cost under the load of the moment (with the neighbouring hardware thread busy, say), where
    // the ratio of the minimums is the cost on a quiet core.
    std::vector<double> pairRatios;
    pairRatios.reserve(size_t(kSamplesPerRun));
    // Untimed samples of both first, so neither side's first samples meet a cold core.
    for (const auto start = Clock::now(); Clock::now() - start < std::chrono::milliseconds(5);) {
        TimeSample(ours, d);
        TimeSample(peer, d);
    }
    int64_t samples = 0;
    for (auto _ : state) {
        // Which one goes first alternates, so neither gains from the other warming the caches.
        double o, p;
        if (samples % 2 == 0) {
            o = TimeSample(ours, d);
            p = TimeSample(peer, d);
        } else {
            p = TimeSample(peer, d);
            o = TimeSample(ours, d);
        }
        benchmark::DoNotOptimize(d.out);
        oursTime = std::min(oursTime, o);
        peerTime = std::min(peerTime, p);
        if (p > 0) pairRatios.push_back(o / p);
        ++samples;
    }
    const double perSample = double(kPassesPerSample) * double(kFractions);
    const double oursNs = oursTime * 1e9 / perSample;
    const double peerNs = peerTime * 1e9 / perSample;
    double pairedRatio = 0;
    if (!pairRatios.empty()) {
        const auto mid = pairRatios.begin() + std::ptrdiff_t(pairRatios.size() / 2);
        std::nth_element(pairRatios.begin(), mid, pairRatios.end());
        pairedRatio = *mid;
    }
    state.counters["ours_ns"] = oursNs;
    state.counters["tweeny_ns"] = peerNs;
    state.counters["ratio"] = peerNs > 0 ? oursNs / peerNs : 0;
    state.counters["paired_ratio"] = pairedRatio;
    state.SetItemsProcessed(int64_t(2 * double(samples) * perSample));
    if (peerNs > 0) Ratios()[name].push_back(oursNs / peerNs);
}

#define FL_EASE_PAIR(name, ours, peer)                                                                   \
    benchmark::RegisterBenchmark("BM_EasingVersusTweeny/" name, [](benchmark::State& s) {              \
        BM_EasingVersusTweeny(s, name, [](float x) { return Easing::ours(x); },                               \
                              [](float x) { return Tw::peer.run(x, 0.0f, 1.0f); });                      \
    })->Unit(benchmark::kNanosecond)->Iterations(kSamplesPerRun)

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
    // Registered last, so it runs after every repetition of the 31 pairs (random interleaving of
    // benchmarks would break that) and reports over all of them, once.
    benchmark::RegisterBenchmark("BM_EasingVersusTweeny/Summary", [](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(Ratios().size());
        double logSum = 0, worstMedian = 0, worstRun = 0, runs = 0;
        for (const auto& [name, ratios] : Ratios()) {
            std::vector<double> sorted = ratios;
            std::sort(sorted.begin(), sorted.end());
            const size_t n = sorted.size();
            const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            logSum += std::log(median);
            worstMedian = std::max(worstMedian, median);
            worstRun = std::max(worstRun, sorted.back());
            runs += double(n);
        }
        const size_t pairs = Ratios().size();
        s.counters["pairs"] = double(pairs);
        s.counters["runs_per_pair"] = pairs ? runs / double(pairs) : 0;
        s.counters["geomean_ratio"] = pairs ? std::exp(logSum / double(pairs)) : 0;
        s.counters["worst_ratio"] = worstMedian;
        s.counters["worst_run_ratio"] = worstRun;
    })->Iterations(1)->Repetitions(1);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
