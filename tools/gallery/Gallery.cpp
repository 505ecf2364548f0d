// Renders the gallery of the game's moments offscreen: a path being drawn, planes in flight, a crash,
// the win and the lose screen. It plays the build's scenes with scripted touches, the way the scene
// tests do, and writes one PNG per moment; a last one shows the colour-blind marks.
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
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTwoPlaneLevel = 1;     // stored level index: the second level has two planes
constexpr int kFourColourLevel = 8;  // the ninth has one plane of each colour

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

    // A level of two planes: both paths drawn to their runways (a picture midway through the second),
    // the flight, the win. Then the same level with the runways swapped: the paths cross, a crash,
    // the lose screen.
    for (const bool crossed : {false, true}) {
        fl::Engine::Get().Reset();
        fl::Prefs::SetInt("CurrentLevel", kTwoPlaneLevel);
        GameManager* game = g.StartGame();
        if (!game) return 1;
        g.Tap("Canvas/SafeArea/StartScreen/Play");
        g.Step(50);
        Level* level = game->CurrentLevel.Get();
        const size_t n = level ? level->Planes.size() : 0;
        if (n < 2) {
            std::fprintf(stderr, "gallery: level %d has %zu planes, two are needed\n", kTwoPlaneLevel + 1, n);
            return 1;
        }
        for (size_t i = 0; i < n; ++i) {
            RaycastLineDrawer* plane = level->Planes[i].Get();
            RaycastLineDrawer* owner = level->Planes[crossed ? (i + 1) % n : i].Get();
            fl::SceneObject* finish = owner ? owner->FinishLineObject() : nullptr;
            if (!plane || !finish) return 1;
            const fl::Vector3 from = plane->GetTransform()->Position(), to = finish->GetTransform()->Position();
            const fl::Vector3 mid = fl::Vector3::Lerp(from, to, 0.45f);
            std::function<void()> midway;
            if (!crossed && i + 1 == n) midway = [&] { g.Shoot("2-drawing"); };
            g.Draw(*plane, {{mid.x, mid.z}, {to.x, to.z}}, midway);
        }
        if (!crossed) {
            g.Step(70);
            g.Shoot("3-flight");
        }
        for (int f = 0; f < 3000 && game->GameState() == GameStates::Playing; ++f) g.Step();
        if (!crossed) {
            g.Step(95);
            g.Shoot("5-win");
        } else {
            g.Step(5);
            g.Shoot("4-crash");
            g.Step(100);
            g.Shoot("6-lose");
        }
    }

    // The four colours with the colour-blind marks on.
    fl::Engine::Get().Reset();
    fl::Prefs::SetInt("CurrentLevel", kFourColourLevel);
    fl::Prefs::SetInt("_ColourBlindOn", 1);
    if (GameManager* game = g.StartGame(); game) {
        g.Tap("Canvas/SafeArea/StartScreen/Play");
        g.Step(60);
        g.Shoot("7-colour-marks");
    }
    fl::Prefs::SetInt("_ColourBlindOn", 0);

    fl::Engine::Get().Reset();
    backend.Close();
    return g.failures == 0 ? 0 : 1;
}
