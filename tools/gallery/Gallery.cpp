// Renders the gallery of the game's moments offscreen: a path being drawn, planes in flight, a crash,
// the win and the lose screen. It plays the build's scenes with scripted touches, the way the scene
// tests do, and writes one PNG per moment.
//
//     flightlines_gallery --size 540x960 --out docs/screenshots --suffix portrait
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/DataPath.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Gallery {
    fl::PlatformBackend* backend = nullptr;
    std::string out, suffix;
    int failures = 0;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            backend->PollEvents();
            fl::Engine::Get().Step(kFrame);
        }
    }
    void Shoot(const std::string& name) {
        backend->Draw();
        const std::string path = out + "/" + name + "-" + suffix + ".png";
        if (!backend->Screenshot(path)) ++failures;
        backend->Present();
        std::printf("%s\n", path.c_str());
    }
    static fl::Vector2 Pixel(const fl::Vector3& world) {
        const fl::Vector3 s = fl::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Tap(const std::string& path) {
        fl::SceneObject* o = fl::Engine::Get().Find(path);
        if (!o) {
            std::fprintf(stderr, "gallery: no %s in the scene\n", path.c_str());
            ++failures;
            return;
        }
        fl::Vector3 c[4];
        o->GetComponent<fl::RectTransform>()->GetWorldCorners(c);
        const fl::Vector2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        fl::InputFeed::PointerDown(centre);
        Step();
        fl::InputFeed::PointerUp(centre);
        Step();
    }
    // Drags from the plane over ground points (x, z); `midway` runs with the finger down after the
    // first stretch.
    void Draw(RaycastLineDrawer& plane, const std::vector<std::pair<float, float>>& route,
              const std::function<void()>& midway = {}) {
        fl::Vector3 at = plane.GetTransform()->Position();
        at.y = 0;
        fl::InputFeed::PointerDown(Pixel(at));
        Step();
        for (size_t k = 0; k < route.size(); ++k) {
            const fl::Vector3 to(route[k].first, 0, route[k].second);
            const int steps = std::max(1, static_cast<int>(fl::Vector3::Distance(at, to) / 0.25f));
            for (int i = 1; i <= steps; ++i) {
                fl::InputFeed::PointerMove(Pixel(fl::Vector3::Lerp(at, to, static_cast<float>(i) / steps)));
                Step();
            }
            at = to;
            if (k == 0 && midway) midway();
        }
        fl::InputFeed::PointerUp(Pixel(at));
        Step();
    }
    GameManager* StartGame() {
        fl::SceneManager::LoadScene(0);
        Step(30);
        return GameManager::Instance();
    }
};

bool ParseSize(const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

}  // namespace

int main(int argc, char** argv) {
    fl::WindowOptions window;
    Gallery g;
    g.out = "docs/screenshots";
    g.suffix = "shot";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--size" && ParseSize(value, window.width, window.height)) continue;
        if (key == "--out") g.out = value;
        else if (key == "--suffix") g.suffix = value;
        else if (key == "--data-dir") fl::DataPath::SetOverride(value);
        else {
            std::fprintf(stderr, "usage: flightlines_gallery [--size WxH] [--out DIR] [--suffix NAME] [--data-dir DIR]\n");
            return 2;
        }
    }
    fl::SdlBackend::ChooseVideoDriver(true);
    fl::SdlBackend backend;
    window.hidden = true;
    if (!backend.Open(window)) return 1;
    g.backend = &backend;

    // The first level: a path half drawn, both planes in flight, the win.
    GameManager* game = g.StartGame();
    if (!game) return 1;
    g.Tap("Canvas/SafeArea/StartScreen/Play");
    g.Step(50);
    Level* level = game->CurrentLevel.Get();
    g.Draw(*level->Planes[0], {{-1.2f, -3}, {-1.2f, 3}, {-3, 8}});
    g.Draw(*level->Planes[1], {{3, -1}, {3, 8}}, [&] { g.Shoot("2-drawing"); });
    g.Step(100);
    g.Shoot("3-flight");
    for (int f = 0; f < 3000 && game->GameState() == GameStates::Playing; ++f) g.Step();
    g.Step(110);
    g.Shoot("5-win");

    // The same level again with crossing paths: the crash, then the lose screen.
    g.Tap("Canvas/SafeArea/WinScreen/Replay");
    g.Step(50);
    level = game->CurrentLevel.Get();
    g.Draw(*level->Planes[0], {{3, 8}});
    g.Draw(*level->Planes[1], {{-3, 8}});
    for (int f = 0; f < 3000 && game->GameState() == GameStates::Playing; ++f) g.Step();
    g.Step(14);
    g.Shoot("4-crash");
    g.Step(100);
    g.Shoot("6-lose");

    fl::Engine::Get().Reset();
    backend.Close();
    return g.failures == 0 ? 0 : 1;
}
