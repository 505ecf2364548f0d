#pragma once
// Command line of the game executable, parsed apart from main() so it can be tested.
#include <cstdint>
#include <string>
#include <vector>

namespace fl {

struct LaunchOptions {
    bool help = false;
    bool headless = false;       // no window: null backend, or offscreen GL when a screenshot is asked for
    std::string screenshotPath;  // empty: no screenshot
    int frames = 0;              // frames to run (the screenshot is taken of the last); 0 runs until quit
    bool safeArea = false;       // emulate a notch
    bool testScene = false;      // show the built-in test scene instead of the build's scenes
    int width = 0;               // window size in points; 0 keeps the default
    int height = 0;
    std::string assetsDir;       // --assets DIR; empty: look beside the executable, then the build tree
    int monkeyFrames = 0;        // --monkey FRAMES: random input for that many frames, then a verdict
    uint64_t seed = 1;           // --seed N for the monkey
    bool monkeyWins = false;     // --monkey-wins: the monkey only wins levels, pays and saves (kill test)

    bool WantsScreenshot() const { return !screenshotPath.empty(); }
};

class LaunchArgs {
public:
    // The one-line usage shown on bad arguments, and the full help text.
    static const char* Usage();
    static const char* Help();
    // Reads args (without the program name). "--data-dir" is handled through DataPath. False with a
    // message naming the argument on anything unknown or malformed; `out` is then unspecified.
    static bool Parse(std::vector<std::string> args, LaunchOptions& out, std::string& error);
};

}  // namespace fl
