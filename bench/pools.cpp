// Object pools in steady state. Each round takes every object of a pool of 100 and gives every one
// back. (1) The pool core against a plain walk over the same handles with a free flag (the baseline,
// same run): the ratio shows what the pool's records cost. (2) The pool manager and the simple
// activation pool, whose objects are activated and deactivated on the way, next to the same activation
// toggles alone. Every benchmark counts the heap allocations of its measured rounds: the pools' own
// steady-state take and return make none; what activation costs is the engine's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/PoolManager.h"
#include "game/services/PoolTables.h"
#include "game/services/SimplePooling.h"

#define FL_COUNT_MALLOC  // library mallocs count too
#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kObjects = 100;
constexpr int kRounds = 2000;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs `round` kRounds times after a warm-up; returns seconds per round and adds its allocations.
template <class F>
double Measure(F&& round, long& allocations) {
    for (int i = 0; i < 20; ++i) round();
    g_Allocations = 0;
    g_Counting = true;
    auto a = Clock::now();
    for (int i = 0; i < kRounds; ++i) round();
    auto b = Clock::now();
    g_Counting = false;
    allocations += g_Allocations.load();
    return Seconds(a, b) / kRounds;
}

fl::SceneObject* Template() {
    return fl::Engine::Get().CreateObject("Shell", fl::Engine::Get().TemplateScene());
}

void BM_PoolCoreVersusPlainWalk(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    double pool = 0, plain = 0;
    long poolAllocations = 0, plainAllocations = 0;
    int64_t runs = 0;
    std::vector<fl::SceneObject*> out(kObjects);
    for (auto _ : state) {
        engine.Reset();
        fl::SceneObject* shell = Template();
        Pool core([shell] { return fl::Instantiate(shell); }, kObjects);
        pool += Measure(
            [&] {
                for (auto& o : out) o = core.GetFromPool();
                for (auto* o : out) core.BackToPool(o);
                benchmark::DoNotOptimize(out.data());
            },
            poolAllocations);

        struct Slot {
            fl::Ref<fl::SceneObject> object;
            bool free = true;
        };
        std::vector<Slot> slots;
        for (auto& [object, record] : core.ObjectsInPool) slots.push_back({object, true});
        plain += Measure(
            [&] {
                for (auto& o : out) {
                    for (auto& s : slots)
                        if (s.free && s.object) {
                            s.free = false;
                            o = s.object.Get();
                            break;
                        }
                }
                for (auto* o : out)
                    for (auto& s : slots)
                        if (s.object.Get() == o) {
                            s.free = true;
                            break;
                        }
                benchmark::DoNotOptimize(out.data());
            },
            plainAllocations);
        ++runs;
    }
    state.counters["pool_round_us"] = pool / double(runs) * 1e6;
    state.counters["plain_round_us"] = plain / double(runs) * 1e6;
    state.counters["ratio"] = plain > 0 ? pool / plain : 0;
    state.counters["pool_allocs_per_round"] = double(poolAllocations) / double(runs * kRounds);
    state.counters["plain_allocs_per_round"] = double(plainAllocations) / double(runs * kRounds);
}

void BM_ManagerAndSimplePoolingWithActivation(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    double manager = 0, simple = 0, activation = 0;
    long managerAllocations = 0, simpleAllocations = 0, activationAllocations = 0;
    int64_t runs = 0;
    std::vector<fl::SceneObject*> out(kObjects);
    for (auto _ : state) {
        engine.Reset();
        fl::SceneObject* shell = Template();
        auto* pools = fl::SceneObject::Create("Pools")->AddComponent<PoolManager>();
        pools->PoolItems.Set(ePoolItem::Item, PoolDefinition{shell, kObjects});
        pools->Prebake();
        manager += Measure(
            [&] {
                for (auto& o : out) o = pools->SpawnObject(ePoolItem::Item);
                for (auto* o : out) pools->BackToPool(o, ePoolItem::Item);
            },
            managerAllocations);

        fl::SceneObject* holder = fl::SceneObject::Create("Shots");
        holder->SetActive(false);
        auto* shots = holder->AddComponent<SimplePooling>();
        shots->prefab = shell;
        holder->SetActive(true);
        simple += Measure(
            [&] {
                for (auto& o : out) o = shots->Spawn();
                for (auto* o : out) shots->BackToPool(o);
            },
            simpleAllocations);
        // The same activation toggles alone: what the engine's activation itself costs.
        std::vector<fl::SceneObject*> copies;
        for (auto& copy : shots->Pool) copies.push_back(copy.Get());
        activation += Measure(
            [&] {
                for (int i = 0; i < kObjects; ++i) copies[static_cast<size_t>(i)]->SetActive(true);
                for (int i = 0; i < kObjects; ++i) copies[static_cast<size_t>(i)]->SetActive(false);
            },
            activationAllocations);
        ++runs;
    }
    state.counters["activation_only_round_us"] = activation / double(runs) * 1e6;
    state.counters["activation_only_allocs_per_round"] = double(activationAllocations) / double(runs * kRounds);
    state.counters["manager_round_us"] = manager / double(runs) * 1e6;
    state.counters["simple_round_us"] = simple / double(runs) * 1e6;
    state.counters["manager_allocs_per_round"] = double(managerAllocations) / double(runs * kRounds);
    state.counters["simple_allocs_per_round"] = double(simpleAllocations) / double(runs * kRounds);
}

}  // namespace

BENCHMARK(BM_PoolCoreVersusPlainWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ManagerAndSimplePoolingWithActivation)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
