#pragma once
// Command line of the game executable, parsed apart from main() so it can be tested.
#include <cstdint>
#include <string>
#include <vector>

namespace fl {

struct LaunchOptions {
    bool help = false;
    bool version = false;
    bool headless = false;       // no window: null backend, or offscreen GL when a screenshot is asked for
    std::string screenshotPath;  // empty: no screenshot
    int frames = 0;              // frames to run (the screenshot is taken of the last); 0 runs until quit
    bool safeArea = false;       // emulate a notch
    bool testScene = false;      // show the built-in test scene instead of the build's scenes
    int width = 0;               // window size in points; 0 keeps the default
    int height = 0;
    std::string assetsDir;       // --assets DIR; empty: look beside the executable, then the build tree
    int monkeyFrames = 0;        // --monkey FRAMES: random input for that many frames, then a verdict
    uint64_t seed = 1;           // --seed N: the monkey's input and the shared random generator
    bool monkeyWins = false;     // --monkey-wins: the monkey only wins levels, pays and saves (kill test)

    // The level bot and sessions on file.
    bool autoplay = false;       // the bot plays from the stored level on
    int levels = 0;              // how many levels autoplay plays; 0: every level of the game's list
    int level = 0;               // start at this level as the screen numbers it (from 1); 0 keeps the stored one
    bool validateLevels = false; // load and solve every level file, then exit
    bool seedGiven = false;      // without --seed a game session seeds from the clock
    std::string scenePath;       // play this scene file (under the assets folder) instead of the build's
    std::string recordPath;      // write the session's input here
    std::string replayPath;      // play this recorded session back

    bool WantsScreenshot() const { return !screenshotPath.empty(); }
};

class LaunchArgs {
public:
    // The one-line usage shown on bad arguments, and the full help text.
    static const char* Usage();
    static const char* Help();
    static const char* Version();
    // The largest window or screenshot the GL backend is asked to make.
    static constexpr int kMaxSize = 8192;
    // Reads args (without the program name). "--data-dir" is handled through DataPath. False with a
    // message naming the argument on anything unknown, malformed, repeated or contradictory; `out` is
    // then unspecified.
    static bool Parse(std::vector<std::string> args, LaunchOptions& out, std::string& error);
    // What can only be checked against the file system, before any window opens: the folders that
    // --screenshot and --record write into exist, and a --data-dir can be created and written. False
    // with a message.
    static bool CheckPaths(const LaunchOptions& options, std::string& error);
};

}  // namespace fl
