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

namespace {

// Logic-only runs need no GL; a screenshot always needs it (offscreen when headless).
std::unique_ptr<fl::PlatformBackend> MakeBackend(const fl::LaunchOptions& options) {
    if (options.headless && !options.WantsScreenshot()) return std::make_unique<fl::NullBackend>();
    fl::SdlBackend::ChooseVideoDriver(options.headless);
    return std::make_unique<fl::SdlBackend>();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = bot::RunCommandLine(args, argc > 0 ? argv[0] : "", MakeBackend, std::cout, std::cerr);
    fl::Prefs::Close();  // tells, at exit, when the session's progress could not be kept
    return code;
}
