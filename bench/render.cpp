// CPU time of one drawn frame offscreen (engine step plus GL submission) for a busy scene: 200 lit
// meshes, 10 lines of 2,000 points and a full UI, against the same frame of an empty scene (one
// camera, nothing to draw) measured in the same run. The GPU wait (glFinish) is reported apart.
// With a software GL driver the submission time includes the driver's vertex work.
// A second benchmark draws the game itself: the busiest level in flight at 1280 x 720 against a
// frame that only clears and swaps.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchFixtures.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

namespace {

using fl::bench::Window;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMeshes = 200;
constexpr int kLines = 10;
constexpr int kLinePoints = 2000;
constexpr int kImages = 40;
constexpr int kTexts = 20;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void AddCamera() {
    fl::SceneObject* cam = fl::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform()->SetPosition({0, 18, -20});
    cam->GetTransform()->LookAt({0, 0, 0});
    cam->AddComponent<fl::Camera>();
    fl::SceneObject* sun = fl::SceneObject::Create("Sun");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<fl::Light>();
}

fl::RectTransform* AddUi(const std::string& name, fl::Transform* parent, fl::Vector2 pos, fl::Vector2 size) {
    fl::SceneObject* o = fl::SceneObject::Create(name);
    o->GetTransform()->SetParent(parent, false);
    auto* rt = o->AddComponent<fl::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

void BuildBusyScene() {
    AddCamera();
    fl::Material* lit = fl::Material::Create(fl::Shader::Find("Standard"));
    for (int i = 0; i < kMeshes; ++i) {
        fl::SceneObject* o = fl::SceneObject::Create("Mesh " + std::to_string(i));
        o->GetTransform()->SetPosition({float(i % 20) - 10.0f, 0.5f, float(i / 20) * 1.5f - 7.0f});
        o->GetTransform()->SetLocalScale({0.6f, 0.6f, 0.6f});
        o->AddComponent<fl::MeshFilter>()->SetSharedMesh(i % 2 ? fl::Mesh::Cube() : fl::Mesh::Sphere());
        o->AddComponent<fl::MeshRenderer>()->SetSharedMaterial(lit);
    }
    fl::Material* lineMaterial = fl::Material::Create(fl::Shader::Find("Sprites/Default"));
    std::vector<fl::Vector3> points(kLinePoints);
    for (int l = 0; l < kLines; ++l) {
        for (int p = 0; p < kLinePoints; ++p) {
            const float t = float(p) / float(kLinePoints - 1);
            points[p] = {-10 + 20 * t, 0.05f, float(l) - 5 + 0.4f * std::sin(t * 60.0f)};
        }
        fl::SceneObject* o = fl::SceneObject::Create("Line " + std::to_string(l));
        auto* line = o->AddComponent<fl::LineRenderer>();
        line->SetPositions(points);
        line->SetWidth(0.15f);
        line->SetSharedMaterial(lineMaterial);
    }
    fl::SceneObject* canvasObject = fl::SceneObject::Create("Canvas");
    canvasObject->AddComponent<fl::RectTransform>();
    canvasObject->AddComponent<fl::Canvas>();
    fl::Transform* root = canvasObject->GetTransform();
    for (int i = 0; i < kImages; ++i) {
        auto* rt = AddUi("Image " + std::to_string(i), root, {float(i % 8) * 65 + 10, float(i / 8) * 50 + 10}, {60, 40});
        auto* image = rt->GetSceneObject()->AddComponent<fl::Image>();
        image->SetColor(fl::Color::HSVToRGB(float(i) / kImages, 0.7f, 0.9f));
        if (i % 3 == 0) {
            image->SetType(fl::ImageType::Filled);
            image->SetFillMethod(i % 2 ? fl::FillMethod::Radial360 : fl::FillMethod::Horizontal);
            image->SetFillAmount(0.6f);
        }
    }
    for (int i = 0; i < kTexts; ++i) {
        auto* rt = AddUi("Text " + std::to_string(i), root, {float(i % 4) * 130 + 10, 700 + float(i / 4) * 45}, {125, 40});
        auto* text = rt->GetSceneObject()->AddComponent<fl::Text>();
        text->SetText("Score " + std::to_string(i * 17));
        text->SetFontSize(24);
    }
}


struct FrameTimes {
    double step = 0;  // the engine frame (logic, particles, UI layout)
    double cpu = 0;   // step plus draw submission (ribbons, sorting, uploads, GL calls)
    double gpu = 0;   // waiting for the picture to finish
};

FrameTimes RunFrames(int frames) {
    FrameTimes t;
    for (int i = 0; i < frames; ++i) {
        auto a = Clock::now();
        fl::Engine::Get().Step(kFrame);
        auto s = Clock::now();
        Window().backend->Draw();
        auto b = Clock::now();
        glFinish();
        auto c = Clock::now();
        t.step += Seconds(a, s);
        t.cpu += Seconds(a, b);
        t.gpu += Seconds(b, c);
    }
    return t;
}

void BM_DrawBusySceneVersusEmptyScene(benchmark::State& state) {
    if (!Window().ok) {
        state.SkipWithError("no OpenGL 3.3 context (SDL offscreen driver)");
        return;
    }
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    AddCamera();
    RunFrames(10);  // warm up
    constexpr int kBaselineFrames = 120;
    const FrameTimes base = RunFrames(kBaselineFrames);
    const double baseCpu = base.cpu / kBaselineFrames;

    engine.Reset();
    BuildBusyScene();
    RunFrames(10);  // uploads and text textures out of the way
    FrameTimes busy;
    int64_t frames = 0;
    for (auto _ : state) {
        const FrameTimes t = RunFrames(1);
        busy.step += t.step;
        busy.cpu += t.cpu;
        busy.gpu += t.gpu;
        ++frames;
    }
    const double cpu = busy.cpu / double(frames);
    state.counters["frame_cpu_ms"] = cpu * 1e3;
    state.counters["step_ms"] = busy.step / double(frames) * 1e3;
    state.counters["gpu_wait_ms"] = busy.gpu / double(frames) * 1e3;
    state.counters["baseline_cpu_ms"] = baseCpu * 1e3;
    state.counters["ratio"] = baseCpu > 0 ? cpu / baseCpu : 0;
    state.counters["draw_calls"] = Window().backend->Renderer().Stats().drawCalls;
    state.SetItemsProcessed(frames);
    engine.Reset();
}
BENCHMARK(BM_DrawBusySceneVersusEmptyScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game as a player sees it at 1280 x 720: the build's scenes, the level with the most planes,
// every plane flying a path to its pad (sky, shadows, propellers, lines, particles, HUD), against
// the floor of a frame that only clears and swaps, measured in the same run. Each frame is timed
// from the engine step to the end of the swap, the GPU's work included (glFinish).
double TimedFrame(bool present) {
    auto a = Clock::now();
    fl::Engine::Get().Step(kFrame);
    Window().backend->Draw();
    if (present) Window().backend->Present();
    glFinish();
    return Seconds(a, Clock::now());
}

// Drags a path from every plane straight to its pad, as a finger would.
void DrawEveryPath(Level& level) {
    auto pixel = [](const fl::Vector3& w) {
        const fl::Vector3 s = fl::Camera::Main()->WorldToScreenPoint(w);
        return fl::Vector2{s.x, s.y};
    };
    for (const auto& ref : level.Planes) {
        RaycastLineDrawer* plane = ref.Get();
        fl::SceneObject* pad = plane ? plane->FinishLineObject() : nullptr;
        if (!pad || !fl::Camera::Main()) continue;
        fl::Vector3 from = plane->GetTransform()->Position(), to = pad->GetTransform()->Position();
        from.y = to.y = 0;
        const int n = std::max(2, static_cast<int>(fl::Vector3::Distance(from, to) / 0.25f));
        fl::InputFeed::PointerDown(pixel(from));
        TimedFrame(true);
        for (int i = 1; i <= n; ++i) {
            fl::InputFeed::PointerMove(pixel(fl::Vector3::Lerp(from, to, static_cast<float>(i) / n)));
            TimedFrame(true);
        }
        fl::InputFeed::PointerUp(pixel(to));
        TimedFrame(true);
    }
}

// Loads the busiest level and starts its flight; false when the build's scenes are not there.
bool StartBusiestFlight() {
    GameManager* game = GameManager::Instance();
    if (!game) return false;
    size_t busiest = 0, most = 0;
    for (size_t i = 0; i < game->Levels.size(); ++i)
        if (Level* l = game->Levels[i].Get(); l && l->Planes.size() > most) most = l->Planes.size(), busiest = i;
    fl::Prefs::SetInt("CurrentLevel", static_cast<int>(busiest));
    game->Retry();
    Level* level = game->CurrentLevel.Get();
    if (!level) return false;
    for (int i = 0; i < 60; ++i) TimedFrame(true);  // the camera settles
    DrawEveryPath(*level);
    for (int i = 0; i < 20; ++i) TimedFrame(true);  // the flight is under way
    return true;
}

bool StillFlying() {
    GameManager* game = GameManager::Instance();
    Level* level = game ? game->CurrentLevel.Get() : nullptr;
    if (!level || game->GameState() != GameStates::Playing) return false;
    for (const auto& plane : level->Planes)
        if (plane && !plane->IsStopped && !plane->IsDead()) return true;
    return false;
}

void BM_BusiestLevelInFlightVersusClearAndSwap(benchmark::State& state) {
    if (!Window().ok) {
        state.SkipWithError("no OpenGL 3.3 context (SDL offscreen driver)");
        return;
    }
    // Preferences of a scratch folder: the player's own progress is never touched.
    std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    fl::DataPath::SetOverride(pattern);
    fl::Prefs::Close();
    Window().backend->SetSize(1280, 720);
    Window().backend->PollEvents();
    fl::Engine& engine = fl::Engine::Get();

    // The floor: a camera that clears the screen, nothing else, and the swap.
    engine.Reset();
    fl::SceneObject::Create("Main Camera")->AddComponent<fl::Camera>();
    for (int i = 0; i < 10; ++i) TimedFrame(true);
    constexpr int kFloorFrames = 120;
    double floor = 0;
    for (int i = 0; i < kFloorFrames; ++i) floor += TimedFrame(true);
    floor /= kFloorFrames;

    engine.Reset();
    fl::SceneManager::LoadScene(0);
    for (int i = 0; i < 5; ++i) TimedFrame(true);
    if (!StartBusiestFlight()) {
        state.SkipWithError("the build's game scene did not load");
        engine.Reset();
        return;
    }
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!StillFlying()) {
            // Landed or crashed: fly the level again, outside the measured time.
            state.PauseTiming();
            StartBusiestFlight();
            state.ResumeTiming();
        }
        total += TimedFrame(true);
        ++frames;
    }
    const double frame = total / double(frames);
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["clear_swap_ms"] = floor * 1e3;
    state.counters["ratio"] = floor > 0 ? frame / floor : 0;
    state.counters["draw_calls"] = Window().backend->Renderer().Stats().drawCalls;
    state.SetItemsProcessed(frames);
    engine.Reset();
    fl::Prefs::Close();
    fl::DataPath::ClearOverride();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    Window().backend->SetSize(540, 960);
    Window().backend->PollEvents();
}
BENCHMARK(BM_BusiestLevelInFlightVersusClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
