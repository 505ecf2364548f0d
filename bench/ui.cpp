// A UI frame (layout, pointer hit tests, draw list) of 100 and of 400 buttons, each an image with a
// radial fill and a rich-text label, with the mouse moving over them. Per-button cost net of an empty
// frame, for both sizes: a ratio near 1 shows the cost grows linearly with the UI.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BuildButtons(int count) {
    fl::SceneObject* canvas = fl::SceneObject::Create("Canvas");
    canvas->AddComponent<fl::Canvas>();
    for (int i = 0; i < count; ++i) {
        fl::SceneObject* b = fl::SceneObject::Create("Button " + std::to_string(i));
        b->GetTransform()->SetParent(canvas->GetTransform(), false);
        auto* rt = b->AddComponent<fl::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetSizeDelta({50, 30});
        rt->SetAnchoredPosition({30 + float(i % 20) * 52, 20 + float(i / 20) * 32});
        auto* image = b->AddComponent<fl::Image>();
        image->SetType(fl::ImageType::Filled);
        image->SetFillMethod(fl::FillMethod::Radial360);
        image->SetFillAmount(0.7f);
        b->AddComponent<fl::Button>();
        fl::SceneObject* l = fl::SceneObject::Create("Label");
        l->GetTransform()->SetParent(b->GetTransform(), false);
        l->AddComponent<fl::RectTransform>()->SetSizeDelta({50, 30});
        l->AddComponent<fl::RichTextLabel>()->SetText("<b>Key</b> <color=#ff0000>" + std::to_string(i) + "</color>");
    }
}

// Seconds per frame of the current world, the mouse circling over the buttons.
double FrameTime(int frames) {
    fl::Engine& engine = fl::Engine::Get();
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        fl::InputFeed::PointerMove({100 + float(i % 900), 50 + float((i * 7) % 600)});
        auto a = Clock::now();
        engine.Step(kFrame);
        total += Seconds(a, Clock::now());
    }
    return total / frames;
}

void BM_UiFrame100Versus400Buttons(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    fl::Screen::SetSize(1080, 1920);
    engine.Reset();
    const double empty = FrameTime(500);
    double small = 0, large = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        engine.Reset();
        BuildButtons(100);
        FrameTime(20);  // warm up: buffers reach their size
        small += (FrameTime(100) - empty) / 100;
        engine.Reset();
        BuildButtons(400);
        FrameTime(20);
        large += (FrameTime(100) - empty) / 400;
        ++rounds;
    }
    const double smallNs = small / double(rounds) * 1e9;
    const double largeNs = large / double(rounds) * 1e9;
    state.counters["button_ns_at_100"] = smallNs;
    state.counters["button_ns_at_400"] = largeNs;
    state.counters["ratio"] = smallNs > 0 ? largeNs / smallNs : 0;
    state.counters["empty_frame_us"] = empty * 1e6;
    state.counters["draw_items"] = double(fl::UiSystem::Get().DrawList().Items().size());
    engine.Reset();
    fl::InputFeed::Clear();
}
BENCHMARK(BM_UiFrame100Versus400Buttons)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
