// The drawing module's CPU work per frame without GL: the frustum test of 200 mesh renderers and the
// ribbons of 10 lines of 2,000 points, rebuilt every frame (the worst case: a line that does not
// change is not rebuilt). Each is measured against a plain baseline in the same run
// (the same box tests on a bare array; copying the same points), and the ratio is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

fl::Camera* MakeCamera() {
    fl::SceneObject* o = fl::Engine::Get().CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->GetTransform()->SetPosition({0, 20, -20});
    o->GetTransform()->SetEulerAngles({45, 0, 0});
    return o->AddComponent<fl::Camera>();
}

void BM_Visibility200MeshesVersusBareBoxTests(benchmark::State& state) {
    constexpr int kMeshes = 200;
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    fl::Camera* camera = MakeCamera();
    std::vector<fl::Bounds> boxes;
    for (int i = 0; i < kMeshes; ++i) {
        fl::SceneObject* o = fl::CreatePrimitiveObject(fl::PrimitiveType::Cube);
        o->GetTransform()->SetPosition({float(i % 20) * 3 - 30, 0, float(i / 20) * 3 - 15});
        boxes.push_back(o->GetComponent<fl::MeshRenderer>()->Bounds());
    }
    fl::RenderSystem& rs = fl::RenderSystem::Get();
    rs.UpdateVisibility();
    const fl::Frustum frustum = camera->GetFrustum();

    double systemTime = 0, bareTime = 0;
    int64_t rounds = 0;
    int visible = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        visible += rs.UpdateVisibility();
        auto b = Clock::now();
        for (const fl::Bounds& box : boxes) visible += frustum.Intersects(box) ? 1 : 0;
        benchmark::ClobberMemory();
        auto c = Clock::now();
        systemTime += Seconds(a, b);
        bareTime += Seconds(b, c);
        ++rounds;
    }
    benchmark::DoNotOptimize(visible);
    state.counters["visibility_us"] = systemTime / double(rounds) * 1e6;
    state.counters["baseline_us"] = bareTime / double(rounds) * 1e6;
    state.counters["ratio"] = bareTime > 0 ? systemTime / bareTime : 0;
    engine.Reset();
}
BENCHMARK(BM_Visibility200MeshesVersusBareBoxTests)->Unit(benchmark::kMicrosecond);

void BM_Ribbons10Lines2000PointsVersusCopyingThePoints(benchmark::State& state) {
    constexpr int kLines = 10, kPoints = 2000;
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    std::vector<fl::LineRenderer*> lines;
    std::vector<fl::Vector3> path(kPoints);
    for (int l = 0; l < kLines; ++l) {
        for (int i = 0; i < kPoints; ++i) path[i] = {float(i) * 0.01f, 0, float(l) + 0.3f * float(i % 7)};
        auto* line = engine.CreateObject("Line")->AddComponent<fl::LineRenderer>();
        line->SetPositions(path);
        line->SetWidth(0.3f);
        line->BuildRibbon();
        lines.push_back(line);
    }
    std::vector<fl::Vector3> copy(kPoints * 2);

    double ribbonTime = 0, copyTime = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        // Touching a point makes every ribbon build again (an unchanged line returns its last ribbon).
        for (fl::LineRenderer* line : lines) {
            line->SetPosition(0, line->GetPosition(0));
            benchmark::DoNotOptimize(line->BuildRibbon().vertices.data());
        }
        auto b = Clock::now();
        // The least a ribbon could cost: writing two vertices per point.
        for (fl::LineRenderer* line : lines) {
            const auto& p = line->Positions();
            for (int i = 0; i < kPoints; ++i) {
                copy[i * 2] = p[i];
                copy[i * 2 + 1] = p[i];
            }
            benchmark::DoNotOptimize(copy.data());
        }
        benchmark::ClobberMemory();
        auto c = Clock::now();
        ribbonTime += Seconds(a, b);
        copyTime += Seconds(b, c);
        ++rounds;
    }
    state.counters["ribbons_us"] = ribbonTime / double(rounds) * 1e6;
    state.counters["baseline_us"] = copyTime / double(rounds) * 1e6;
    state.counters["ratio"] = copyTime > 0 ? ribbonTime / copyTime : 0;
    engine.Reset();
}
BENCHMARK(BM_Ribbons10Lines2000PointsVersusCopyingThePoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
