// A plane flies a drawn path of 1,000 and of 10,000 points to its end with the offscreen GL backend
// drawing every frame (engine step, draw submission, and the wait for the picture): one point is eaten
// per physics step, so when a frame costs the same whatever the length of the line left, the 10k flight
// costs 10 times the 1k flight and the per-point ratio is 1. Both paths are the same curve over the
// view (the 10k one ten times denser), so the two flights draw the same picture; the line is set up as
// the game's plane template has it. A second benchmark grows a line by one point per drawn frame, as
// the finger does while drawing.
//
// The machine is shared and its load moves over seconds, so each iteration runs the 1k case ten
// times, half before and half after the 10k case: both sides then span about the same stretch of
// time. Besides wall time, the process's CPU time (every thread, so the software GL driver's too)
// is given, which waiting for a core does not inflate.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchFixtures.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/DataPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/FlightLine.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"

namespace {

using fl::bench::PlayLevel;
using fl::bench::Window;
using fl::bench::ScratchData;

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }



double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct FrameTimes {
    double cpu = 0;      // engine step plus draw submission (ribbons, uploads, GL calls)
    double gpu = 0;      // waiting for the picture to finish
    double process = 0;  // CPU time of every thread of the process over the frames
    FrameTimes& operator+=(const FrameTimes& o) {
        cpu += o.cpu, gpu += o.gpu, process += o.process;
        return *this;
    }
};

void DrawnFrame(FrameTimes& t) {
    const double p = ProcessSeconds();
    auto a = Clock::now();
    fl::Engine::Get().Step(kStep);
    Window().backend->Draw();
    auto b = Clock::now();
    glFinish();
    t.cpu += Seconds(a, b);
    t.gpu += Seconds(b, Clock::now());
    t.process += ProcessSeconds() - p;
}

void AddCameraAndSun() {
    fl::SceneObject* cam = fl::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform()->SetPosition({0, 22, -12});
    cam->GetTransform()->LookAt({0, 0, 0});
    cam->AddComponent<fl::Camera>();
    fl::SceneObject* sun = fl::SceneObject::Create("Sun");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<fl::Light>();
}

enum class Layout { Ahead, Wave };

// Point i of n: straight ahead one unit apart from the view's near edge, as bench_gameplay flies it
// headless (the view holds about 25 points of it), or a wave of 12 crossings over a 12 x 16 field
// in the view, the whole path on screen.
fl::Vector3 PathPoint(Layout layout, int i, int n) {
    if (layout == Layout::Ahead) return {0.0f, 0.05f, -8.0f + static_cast<float>(i)};
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    return {6.0f * std::sin(t * 12.0f * 3.14159265f), 0.05f, -8.0f + 16.0f * t};
}

// The line as the plane template sets it up.
void LikeTheTemplate(fl::LineRenderer& line) {
    line.SetWidth(0.3f);
    line.SetTextureMode(fl::LineTextureMode::Tile);
}

// A level template with one plane at the start of the path.
fl::SceneObject* BuildLevel(Layout layout, int n) {
    fl::Engine& engine = fl::Engine::Get();
    fl::SceneObject* root = engine.CreateObject("Level", engine.TemplateScene());
    Level* level = root->AddComponent<Level>();
    const fl::Vector3 start = PathPoint(layout, 0, n) + fl::Vector3(0, 0.95f, 0);
    RaycastLineDrawer* drawer = fl::bench::AddPlane(*root, "Plane", start, {0, 0, 0});
    LikeTheTemplate(*fl::bench::LineOf(*drawer));
    level->Planes.push_back(drawer);
    return root;
}

// Gives the plane its drawn path of n points, shown on its line as drawing leaves it.
void GivePath(RaycastLineDrawer& plane, Layout layout, int n) {
    nlohmann::json points = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        const fl::Vector3 p = PathPoint(layout, i, n);
        points.push_back({{"x", p.x}, {"y", p.y}, {"z", p.z}});
    }
    std::vector<std::string> errors;
    fl::ReadFieldsJson(plane, {{"linePoints", points}, {"IsLineDrawn", true}}, "bench", errors);
    fl::bench::LineOf(plane)->SetPositions(plane.LinePoints());
}

// Flies an n-point path to its end, drawing every frame; the set-up is not timed.
FrameTimes FlyDrawn(Layout layout, int n, int& frames) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    AddCameraAndSun();
    Level* level = PlayLevel(BuildLevel(layout, n));
    RaycastLineDrawer& plane = *level->Planes[0];
    GivePath(plane, layout, n);
    FrameTimes t;
    DrawnFrame(t);  // programs and first uploads out of the way
    t = {};
    frames = 0;
    while (!plane.IsStopped && frames < 2 * n + 10) {
        DrawnFrame(t);
        ++frames;
    }
    return t;
}

// `small` holds smallRuns runs of the 1k case, `large` largeRuns of the 10k one.
void Report(benchmark::State& state, const FrameTimes& small, int64_t smallRuns, const FrameTimes& large,
            int64_t largeRuns) {
    auto ratio = [&](double s, double l) {
        return s > 0 ? (l / double(largeRuns)) / (s / double(smallRuns)) : 0;
    };
    const double smallAll = small.cpu + small.gpu, largeAll = large.cpu + large.gpu;
    state.counters["fly_1k_ms"] = smallAll / double(smallRuns) * 1e3;
    state.counters["fly_10k_ms"] = largeAll / double(largeRuns) * 1e3;
    state.counters["ratio_10k_to_1k"] = ratio(smallAll, largeAll);
    // Cost per point of the 10k path over the cost per point of the 1k path.
    state.counters["per_point_ratio"] = ratio(smallAll, largeAll) / 10.0;
    state.counters["cpu_ratio_10k_to_1k"] = ratio(small.cpu, large.cpu);
    state.counters["gpu_wait_ratio_10k_to_1k"] = ratio(small.gpu, large.gpu);
    state.counters["process_cpu_ratio_10k_to_1k"] = ratio(small.process, large.process);
}

// Ten runs of the 1k case around one of the 10k case (see the top of this file).
constexpr int kSmallRuns = 10;
template <class Run>
void Balanced(Run run, FrameTimes& small, FrameTimes& large) {
    for (int i = 0; i < kSmallRuns / 2; ++i) small += run(1000);
    large += run(10000);
    for (int i = 0; i < kSmallRuns / 2; ++i) small += run(1000);
}

void BM_FlyDrawnPath1000And10000Points(benchmark::State& state) {
    if (!Window().ok) {
        state.SkipWithError("no OpenGL 3.3 context (SDL offscreen driver)");
        return;
    }
    ScratchData data("flight");
    const Layout layout = state.range(0) == 0 ? Layout::Ahead : Layout::Wave;
    FrameTimes small, large;
    int smallFrames = 0, largeFrames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        Balanced([&](int n) { return FlyDrawn(layout, n, n == 1000 ? smallFrames : largeFrames); }, small, large);
        ++runs;
    }
    Report(state, small, runs * kSmallRuns, large, runs);
    state.counters["frames_1k"] = smallFrames;
    state.counters["frames_10k"] = largeFrames;
    fl::Engine::Get().Reset();
}
// Argument 0: the path straight ahead; 1: the wave on screen.
BENCHMARK(BM_FlyDrawnPath1000And10000Points)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Grows a line point by point as the finger draws it (FlightLine::Append, one point per drawn frame).
FrameTimes GrowDrawn(int n) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    AddCameraAndSun();
    auto* line = fl::SceneObject::Create("Line")->AddComponent<fl::LineRenderer>();
    LikeTheTemplate(*line);
    FlightLine shown;
    PointList points;
    points.Reserve(n);
    FrameTimes t;
    DrawnFrame(t);
    t = {};
    for (int i = 0; i < n; ++i) {
        points.Add(PathPoint(Layout::Wave, i, n));
        shown.Append(line, points);
        DrawnFrame(t);
    }
    return t;
}

void BM_DrawPathGrowing1000And10000Points(benchmark::State& state) {
    if (!Window().ok) {
        state.SkipWithError("no OpenGL 3.3 context (SDL offscreen driver)");
        return;
    }
    FrameTimes small, large;
    int64_t runs = 0;
    for (auto _ : state) {
        Balanced(GrowDrawn, small, large);
        ++runs;
    }
    Report(state, small, runs * kSmallRuns, large, runs);
    fl::Engine::Get().Reset();
}
BENCHMARK(BM_DrawPathGrowing1000And10000Points)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
