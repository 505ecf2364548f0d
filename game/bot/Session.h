#pragma once
// The game executable's command line: normal play, the bot's autoplay, level validation, and sessions
// recorded to or replayed from a file. The app only supplies the window backend.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "game/bot/LevelBot.h"

namespace fl {
class PlatformBackend;
struct LaunchOptions;
}  // namespace fl

namespace bot {

using BackendFactory = std::function<std::unique_ptr<fl::PlatformBackend>(const fl::LaunchOptions&)>;

// Parses, checks and runs. Returns the exit status: 0 success; 1 a level failed validation or autoplay,
// or a replay ended differently; 2 bad arguments or a replay file that does not parse.
// `argv0` helps find the assets folder beside the executable.
int RunCommandLine(const std::vector<std::string>& args, const char* argv0, const BackendFactory& makeBackend,
                   std::ostream& out, std::ostream& err);

// What a session ends with, as a replay file records it.
struct SessionResult {
    int won = 0;
    int lost = 0;
    std::string money;
    int level = 0;
    int highScore = 0;
    std::vector<std::pair<std::string, std::string>> Fields() const;
};

struct ValidationRow {
    std::string file;
    std::vector<std::string> loadErrors;  // "file: json.path: what"
    LevelOutcome outcome;
    bool played = false;
    std::string problem;  // set when the level could not be played at all
    double ms = 0;        // wall time from loading the file to the result
    bool Passed() const { return played && outcome.won && loadErrors.empty(); }
};

// Every level file under assets/levels/, each in a fresh world on a scratch data folder, played by the bot
// in the build's game scene (or `scene`, when given).
std::vector<ValidationRow> ValidateLevelFiles(const std::string& scene = {},
                                              const std::function<void(const ValidationRow&)>& onRow = {});

}  // namespace bot
