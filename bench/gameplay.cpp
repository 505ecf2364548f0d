// Plane flight. (1) A plane flies a path of 1,000 and of 10,000 points to its end, one point eaten per
// physics step: the ratio of the two totals is about 10 when flying costs O(1) per point. (2) One frame
// (one physics step) of a four-plane level in flight, its planes inside trigger zones so that contacts
// are reported every step, against the same level whose planes wait for their paths; it also counts the
// heap allocations of those frames (a steady-state frame should make none).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"

#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kLineLayer = 8;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The game's data folder in a scratch directory, so the benchmark leaves no progress behind.
struct ScratchData {
    ScratchData() {
        path = (std::filesystem::temp_directory_path() / ("fl-bench-gameplay-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
        fl::DataPath::SetOverride(path);
        fl::Log::SetQuiet(true);
    }
    ~ScratchData() {
        fl::Prefs::Close();
        fl::DataPath::ClearOverride();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

fl::SceneObject* Child(fl::SceneObject* parent, const std::string& name, const fl::Vector3& at) {
    fl::SceneObject* o = fl::Engine::Get().CreateObject(name, parent->GetScene());
    o->GetTransform()->SetParent(parent->GetTransform());
    o->GetTransform()->SetPosition(at);
    return o;
}

// A level template with `planes` planes side by side, each with a line renderer and a body, and a
// large trigger zone around each plane's lane (the contacts of the second benchmark).
fl::SceneObject* BuildLevel(int planes, bool zones) {
    fl::Engine& engine = fl::Engine::Get();
    fl::SceneObject* root = engine.CreateObject("Level", engine.TemplateScene());
    Level* level = root->AddComponent<Level>();
    fl::SceneObject* ground = Child(root, "Ground", {0, 0, 0});
    ground->SetLayer(kLineLayer);
    auto* slab = ground->AddComponent<fl::BoxCollider>();
    slab->SetSize({200, 1, 20000});
    slab->SetCenter({0, -0.5f, 0});
    level->Ground = ground->GetTransform();
    for (int i = 0; i < planes; ++i) {
        const float x = static_cast<float>(i) * 4.0f;
        fl::SceneObject* plane = Child(root, "Plane" + std::to_string(i), {x, 1, 0});
        plane->SetTag(std::string(TagName(eTags::Plane)));
        plane->AddComponent<fl::BoxCollider>()->SetSize({1, 0.5f, 1});
        auto* body = plane->AddComponent<fl::Rigidbody>();
        body->SetUseGravity(false);
        auto* drawer = plane->AddComponent<RaycastLineDrawer>();
        auto* line = Child(plane, "Line", {x, 1, 0})->AddComponent<fl::LineRenderer>();
        // Editor data as a level file gives it.
        std::vector<std::string> errors;
        fl::ReadFieldsJson(*drawer,
                           {{"lineRenderer", {{"instanceID", line->InstanceId()}}},
                            {"m_Rigidbody", {{"instanceID", body->InstanceId()}}},
                            {"moveSpeed", 60},
                            {"rotationSpeed", 5},
                            {"bankAngle", 30},
                            {"lineLayerMask", 1 << kLineLayer}},
                           "bench", errors);
        level->Planes.push_back(drawer);
        if (zones) {
            fl::SceneObject* zone = Child(root, "Zone" + std::to_string(i), {x, 1, 5000});
            auto* box = zone->AddComponent<fl::BoxCollider>();
            box->SetSize({2, 2, 10000});
            box->SetIsTrigger(true);
        }
    }
    return root;
}

// Wakes a game manager that copies the template and starts the level.
Level* Play(fl::SceneObject* levelTemplate) {
    fl::SceneObject* o = fl::Engine::Get().CreateObject("GameManager");
    o->SetActive(false);
    auto* gm = o->AddComponent<GameManager>();
    gm->Levels = {levelTemplate->GetComponent<Level>()};
    o->SetActive(true);
    gm->StartLevel();
    return gm->CurrentLevel.Get();
}

// Gives the plane a drawn path of `n` points straight ahead, one unit apart.
void GivePath(RaycastLineDrawer& plane, int n) {
    const fl::Vector3 p = plane.GetTransform()->Position();
    nlohmann::json points = nlohmann::json::array();
    for (int i = 1; i <= n; ++i) points.push_back({{"x", p.x}, {"y", p.y}, {"z", p.z + static_cast<float>(i)}});
    std::vector<std::string> errors;
    fl::ReadFieldsJson(plane, {{"linePoints", points}, {"IsLineDrawn", true}}, "bench", errors);
    auto* line = plane.GetSceneObject()->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<fl::LineRenderer>();
    line->SetPositions(plane.LinePoints());
}

// Seconds to fly an n-point path to its end (the frames only, not the set-up).
double FlyPath(int n, int& frames) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    Level* level = Play(BuildLevel(1, false));
    RaycastLineDrawer& plane = *level->Planes[0];
    GivePath(plane, n);
    frames = 0;
    auto a = Clock::now();
    while (!plane.IsStopped && frames < 2 * n + 10) {
        engine.Step(kStep);
        ++frames;
    }
    return Seconds(a, Clock::now());
}

void BM_FlyPath1000And10000Points(benchmark::State& state) {
    ScratchData data;
    double small = 0, large = 0;
    int smallFrames = 0, largeFrames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        small += FlyPath(1000, smallFrames);
        large += FlyPath(10000, largeFrames);
        ++runs;
    }
    state.counters["fly_1k_ms"] = small / double(runs) * 1e3;
    state.counters["fly_10k_ms"] = large / double(runs) * 1e3;
    state.counters["ratio_10k_to_1k"] = small > 0 ? large / small : 0;
    state.counters["frames_1k"] = smallFrames;
    state.counters["frames_10k"] = largeFrames;
    fl::Engine::Get().Reset();
}
BENCHMARK(BM_FlyPath1000And10000Points)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mean seconds of one frame (one physics step) over `frames` frames; counts their allocations.
double FrameTime(Level& level, bool flying, int frames, long& allocations) {
    fl::Engine& engine = fl::Engine::Get();
    if (flying)
        for (auto& plane : level.Planes) GivePath(*plane, 100000);
    for (int i = 0; i < 20; ++i) engine.Step(kStep);  // contacts begin, buffers settle
    g_Allocations = 0;
    g_Counting = true;
    auto a = Clock::now();
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
    auto b = Clock::now();
    g_Counting = false;
    allocations += g_Allocations.load();
    return Seconds(a, b) / frames;
}

void BM_FourPlaneStepInFlightVersusWaiting(benchmark::State& state) {
    ScratchData data;
    fl::Engine& engine = fl::Engine::Get();
    double flying = 0, waiting = 0;
    long waitingAllocations = 0, flyingAllocations = 0;
    int64_t runs = 0;
    constexpr int kFrames = 2000;
    for (auto _ : state) {
        engine.Reset();
        waiting += FrameTime(*Play(BuildLevel(4, true)), false, kFrames, waitingAllocations);
        engine.Reset();
        flying += FrameTime(*Play(BuildLevel(4, true)), true, kFrames, flyingAllocations);
        ++runs;
    }
    state.counters["flying_allocs_per_frame"] = double(flyingAllocations) / double(runs * kFrames);
    state.counters["waiting_allocs_per_frame"] = double(waitingAllocations) / double(runs * kFrames);
    state.counters["flying_frame_us"] = flying / double(runs) * 1e6;
    state.counters["waiting_frame_us"] = waiting / double(runs) * 1e6;
    state.counters["ratio"] = waiting > 0 ? flying / waiting : 0;
    engine.Reset();
}
BENCHMARK(BM_FourPlaneStepInFlightVersusWaiting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
