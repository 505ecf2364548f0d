// The flightlines executable: supplies the window backend (SDL window, offscreen GL or none) and hands
// the command line to the game's session runner (game/bot/Session), which loads the scenes and runs the loop.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/LaunchOptions.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/storage/Prefs.h"
#include "game/bot/Session.h"

#ifdef __EMSCRIPTEN__
#include <cstdlib>

#include "engine/backend/FrameLoop.h"
#include "engine/backend/web/WebPage.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"
#endif

namespace {

// Logic-only runs need no GL; a screenshot always needs it (offscreen when headless).
std::unique_ptr<fl::PlatformBackend> MakeBackend(const fl::LaunchOptions& options) {
    if (options.headless && !options.WantsScreenshot()) return std::make_unique<fl::NullBackend>();
    fl::SdlBackend::ChooseVideoDriver(options.headless);
    return std::make_unique<fl::SdlBackend>();
}

#ifdef __EMSCRIPTEN__
// The page watches the game's state and the level the player is at (as the screen numbers it).
void TellPage(int frame) {
    GameManager* game = GameManager::Instance();
    const int level = StorageManager::IsInstanceNull() ? 0 : StorageManager::Instance()->CurrentLevel() + 1;
    fl::WebPage::SetState(game ? GameStateName(game->GameState()) : "Loading", level);
    fl::WebPage::AfterFrame(frame);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    // The page has mounted its lasting storage here and loaded it before calling main (web/shell.html);
    // the assets are packed at /assets. URL parameters arrive as the usual arguments.
    setenv("FLIGHTLINES_DATA_DIR", fl::WebPage::kDataDir, 1);
    args.insert(args.begin(), {"--assets", "/assets"});
    fl::FrameLoop::SetAfterFrame(&TellPage);
#endif
    const int code = bot::RunCommandLine(args, argc > 0 ? argv[0] : "", MakeBackend, std::cout, std::cerr);
#ifdef __EMSCRIPTEN__
    // The browser runs the frames from here on; the page, and the store, stay.
    return code;
#else
    fl::Prefs::Close();  // tells, at exit, when the session's progress could not be kept
    return code;
#endif
}
