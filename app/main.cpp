// The flightlines executable: picks a backend (SDL window, offscreen GL or none), loads the start
// scene of the build and runs the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetRoot.h"
#include "engine/backend/Backend.h"
#include "engine/backend/FrameLoop.h"
#include "engine/backend/LaunchOptions.h"
#include "engine/backend/TestScene.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/monkey/Monkey.h"

namespace {

// The build's start-up scene, or the built-in test scene while the build has none.
void LoadStartScene(bool forceTestScene) {
    if (!forceTestScene && fl::SceneManager::SceneCountInBuildSettings() > 0) {
        const std::string path = fl::SceneManager::ScenePathByBuildIndex(0);
        std::error_code ec;
        if (std::filesystem::is_regular_file(fl::AssetDatabase::Root() + "/" + path, ec)) {
            fl::SceneManager::LoadScene(0);
            return;
        }
        fl::Log::Info("The start-up scene \"" + path + "\" is not there yet: showing the test scene");
    } else if (!forceTestScene) {
        fl::Log::Info("No scenes in the build list: showing the test scene");
    }
    fl::TestScene::Build();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fl::LaunchOptions options;
    std::string error;
    if (!fl::LaunchArgs::Parse(args, options, error)) {
        std::fprintf(stderr, "flightlines: %s\n%s\n", error.c_str(), fl::LaunchArgs::Usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", fl::LaunchArgs::Usage(), fl::LaunchArgs::Help());
        return 0;
    }

    const char* envAssets = std::getenv("FLIGHTLINES_ASSETS");
    const fl::AssetRoot::Choice assets =
        fl::AssetRoot::Locate(options.assetsDir, envAssets ? envAssets : "", fl::AssetRoot::ExecutablePath(argv[0]));
    if (!assets.ok) {
        std::fprintf(stderr, "flightlines: %s\n", assets.error.c_str());
        return 2;
    }
    fl::AssetDatabase::SetRoot(assets.root);
    fl::Log::Info("Assets: " + assets.root);

    // Logic-only runs need no GL; a screenshot always needs it (offscreen when headless).
    std::unique_ptr<fl::PlatformBackend> backend;
    if (options.headless && !options.WantsScreenshot()) {
        backend = std::make_unique<fl::NullBackend>();
    } else {
        fl::SdlBackend::ChooseVideoDriver(options.headless);
        backend = std::make_unique<fl::SdlBackend>();
    }
    fl::WindowOptions window;
    if (options.width > 0) {
        window.width = options.width;
        window.height = options.height;
    }
    window.hidden = options.headless;
    window.emulateNotch = options.safeArea;
    if (!backend->Open(window)) {
        std::fprintf(stderr, "flightlines: cannot start the %s backend (see the log above)\n", backend->Name());
        return 1;
    }

    LoadStartScene(options.testScene);

    int code = 0;
    if (options.monkeyFrames > 0) {
        code = Monkey::Run(*backend, {options.monkeyFrames, options.seed, options.monkeyWins});
    } else {
        fl::FrameLoopOptions loop;
        loop.frames = options.frames;
        loop.screenshotPath = options.screenshotPath;
        loop.fixedFrameTime = options.WantsScreenshot();
        code = fl::FrameLoop::Run(*backend, loop);
    }
    fl::Engine::Get().Reset();
    backend->Close();
    return code;
}
