// Plane flight. (1) A plane flies a path of 1,000 and of 10,000 points to its end, one point eaten per
// physics step: the ratio of the two totals is about 10 when flying costs O(1) per point. (2) One frame
// (one physics step) of a four-plane level in flight, its planes inside trigger zones so that contacts
// are reported every step, against the same level whose planes wait for their paths; it also counts the
// heap allocations of those frames (a steady-state frame should make none). (3) The build's own levels
// played from the start-up scene: a level won with a coin taken on the way (coin, finish lines, level
// end), a level lost by two planes crossing (crash, level end), and a level won with its key taken
// (key, finish lines, level end). Each flight frame until the end
// screen has opened, against the quiet frames of the start screen in the same run: the slowest frame
// and the heap allocations (malloc included) of those frames. Level loads (the Play tap) are left out.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchFixtures.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"

#define FL_COUNT_MALLOC  // library mallocs count too
#include "support/AllocationCounter.h"

namespace {

using fl::bench::ScratchData;
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kLineLayer = 8;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }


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
        RaycastLineDrawer* drawer =
            fl::bench::AddPlane(*root, "Plane" + std::to_string(i), {x, 1, 0}, {x, 1, 0}, 1 << kLineLayer);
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

// Gives the plane a drawn path of `n` points straight ahead, one unit apart.
void GivePath(RaycastLineDrawer& plane, int n) {
    const fl::Vector3 p = plane.GetTransform()->Position();
    nlohmann::json points = nlohmann::json::array();
    for (int i = 1; i <= n; ++i) points.push_back({{"x", p.x}, {"y", p.y}, {"z", p.z + static_cast<float>(i)}});
    std::vector<std::string> errors;
    fl::ReadFieldsJson(plane, {{"linePoints", points}, {"IsLineDrawn", true}}, "bench", errors);
    fl::bench::LineOf(plane)->SetPositions(plane.LinePoints());
}

// Seconds to fly an n-point path to its end (the frames only, not the set-up).
double FlyPath(int n, int& frames) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    Level* level = fl::bench::PlayLevel(BuildLevel(1, false));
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
    ScratchData data("gameplay");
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
    ScratchData data("gameplay");
    fl::Engine& engine = fl::Engine::Get();
    double flying = 0, waiting = 0;
    long waitingAllocations = 0, flyingAllocations = 0;
    int64_t runs = 0;
    constexpr int kFrames = 2000;
    for (auto _ : state) {
        engine.Reset();
        waiting += FrameTime(*fl::bench::PlayLevel(BuildLevel(4, true)), false, kFrames, waitingAllocations);
        engine.Reset();
        flying += FrameTime(*fl::bench::PlayLevel(BuildLevel(4, true)), true, kFrames, flyingAllocations);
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

fl::Vector2 Pixel(const fl::Vector3& world) {
    const fl::Vector3 s = fl::Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool TapUi(const std::string& path) {
    fl::SceneObject* o = fl::Engine::Get().Find(path);
    auto* rect = o ? o->GetComponent<fl::RectTransform>() : nullptr;
    if (!rect) return false;
    fl::Vector3 c[4];
    rect->GetWorldCorners(c);
    const fl::Vector2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    fl::InputFeed::PointerDown(centre);
    fl::Engine::Get().Step(kStep);
    fl::InputFeed::PointerUp(centre);
    fl::Engine::Get().Step(kStep);
    return true;
}

using Route = std::vector<std::pair<float, float>>;

// A drag from the plane through the ground points (x, z), 60 frames a leg.
void DrawThrough(RaycastLineDrawer& plane, const Route& route) {
    fl::Vector3 from = plane.GetTransform()->Position();
    from.y = 0;
    fl::InputFeed::PointerDown(Pixel(from));
    fl::Engine::Get().Step(kStep);
    for (auto [x, z] : route) {
        const fl::Vector3 to(x, 0, z);
        for (int i = 1; i <= 60; ++i) {
            fl::InputFeed::PointerMove(Pixel(fl::Vector3::Lerp(from, to, static_cast<float>(i) / 60.0f)));
            fl::Engine::Get().Step(kStep);
        }
        from = to;
    }
    fl::InputFeed::PointerUp(Pixel(from));
    fl::Engine::Get().Step(kStep);
}

struct FrameStats {
    double quietUs = 0, quietMaxUs = 0, eventMaxUs = 0;
    long quietAllocations = 0, eventAllocations = 0;
    int eventFrames = 0;
    int keys = 0;  // keys the key panel counted
    bool ended = false;
    bool won = false;
};

// Mean and slowest frame, and the allocations, over `frames` frames (or while `more` holds).
template <class More>
void Frames(int limit, More more, double& meanUs, double& maxUs, long& allocations, int* count = nullptr) {
    double total = 0;
    int n = 0;
    for (; n < limit && more(); ++n) {
        g_Allocations = 0;
        g_Counting = true;
        auto a = Clock::now();
        fl::Engine::Get().Step(kStep);
        const double s = Seconds(a, Clock::now());
        g_Counting = false;
        allocations += g_Allocations.load();
        total += s;
        maxUs = std::max(maxUs, s * 1e6);
    }
    meanUs = n ? total / n * 1e6 : 0;
    if (count) *count = n;
}

// Plays level `index` from the start-up scene with the given paths and measures its flight; the
// `settle` frames after the Play tap (the camera moving onto a wider board) are left out with it.
FrameStats PlayLevel(int index, const std::vector<Route>& routes, int settle = 0) {
    FrameStats r;
    fl::Engine& engine = fl::Engine::Get();
    fl::Prefs::Close();
    engine.Reset();
    fl::InputFeed::Clear();
    fl::Prefs::SetInt("CurrentLevel", index);
    fl::SceneManager::LoadScene(0);
    for (int i = 0; i < 3; ++i) engine.Step(kStep);
    GameManager* game = GameManager::Instance();
    if (!game) return r;
    for (int i = 0; i < 30; ++i) engine.Step(kStep);  // first-use buffers settle
    Frames(300, [] { return true; }, r.quietUs, r.quietMaxUs, r.quietAllocations);
    if (!TapUi("Canvas/SafeArea/StartScreen/Play") || !game->CurrentLevel) return r;
    Level& level = *game->CurrentLevel.Get();
    for (int i = 0; i < settle; ++i) engine.Step(kStep);
    for (size_t i = 0; i < routes.size() && i < level.Planes.size(); ++i) DrawThrough(*level.Planes[i], routes[i]);
    double meanUs = 0;
    int flying = 0, after = 0;
    Frames(3000, [&] { return game->GameState() == GameStates::Playing; }, meanUs, r.eventMaxUs, r.eventAllocations,
           &flying);
    r.ended = game->GameState() != GameStates::Playing;
    r.won = game->GameState() == GameStates::GameComplete;
    // The end screen opens after its delay.
    Frames(150, [] { return true; }, meanUs, r.eventMaxUs, r.eventAllocations, &after);
    r.eventFrames = flying + after;
    if (auto* panel = fl::FindObjectOfType<KeyCollecting>(true)) r.keys = panel->CollectedKeys();
    fl::InputFeed::Clear();
    return r;
}

void BM_LevelEventFramesVersusQuietFrames(benchmark::State& state) {
    ScratchData data("gameplay");
    FrameStats won, lost, key;
    for (auto _ : state) {
        // Level 2: the red plane straight to its runway, the blue one over the coin beside its lane.
        won = PlayLevel(1, {{{-4.5f, 0}}, {{2.5f, 7}}});
        // Level 6: the planes swap sides and meet in the middle.
        lost = PlayLevel(5, {{{3.5f, 7}}, {{-3.5f, 7}}});
        // Level 4: three lanes; the middle plane goes round the rock through the key.
        key = PlayLevel(3, {{{-4, 7}}, {{-1.8f, -2}, {-1.8f, 2}, {0, 7}}, {{2.4f, -3}, {2.4f, 1}, {4, 7}}}, 80);
    }
    state.counters["quiet_frame_us"] = won.quietUs;
    state.counters["quiet_allocs"] = double(won.quietAllocations + lost.quietAllocations);
    state.counters["won_ended"] = won.ended;
    state.counters["won_frames"] = won.eventFrames;
    state.counters["won_max_frame_us"] = won.eventMaxUs;
    state.counters["won_allocs"] = double(won.eventAllocations);
    state.counters["lost_ended"] = lost.ended;
    state.counters["lost_frames"] = lost.eventFrames;
    state.counters["lost_max_frame_us"] = lost.eventMaxUs;
    state.counters["lost_allocs"] = double(lost.eventAllocations);
    state.counters["key_won"] = key.won;
    state.counters["key_keys"] = key.keys;
    state.counters["key_frames"] = key.eventFrames;
    state.counters["key_max_frame_us"] = key.eventMaxUs;
    state.counters["key_allocs"] = double(key.eventAllocations);
    fl::Prefs::Close();
    fl::Engine::Get().Reset();
}
BENCHMARK(BM_LevelEventFramesVersusQuietFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
