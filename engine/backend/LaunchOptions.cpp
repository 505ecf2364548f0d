#include "engine/backend/LaunchOptions.h"

#include <charconv>

#include "engine/storage/DataPath.h"

namespace fl {

namespace {

bool ParseInt(const std::string& text, int minValue, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < minValue) return false;
    out = v;
    return true;
}

// "540x960"
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), 1, w) && ParseInt(text.substr(x + 1), 1, h) && w <= 16384 && h <= 16384;
}

}  // namespace

const char* LaunchArgs::Usage() {
    return "usage: flightlines [--headless] [--screenshot FILE] [--frames N] [--size WxH] [--safe-area] "
           "[--test-scene] [--data-dir DIR] [--assets DIR] [--monkey FRAMES [--seed N] [--monkey-wins]] [--help]";
}

const char* LaunchArgs::Help() {
    return "Flightlines\n"
           "  --headless         run without a window (no drawing unless --screenshot is given)\n"
           "  --screenshot FILE  render frame N (see --frames, default 1) to a PNG and exit\n"
           "  --frames N         run N frames and exit (0: until quit)\n"
           "  --size WxH         window size in points (default 540x960)\n"
           "  --safe-area        emulate a notch and a home bar for the safe-area code\n"
           "  --test-scene       show the built-in test scene instead of the build's scenes\n"
           "  --data-dir DIR     keep preferences and saves in DIR\n"
           "  --assets DIR       read the game's assets from DIR (also FLIGHTLINES_ASSETS)\n"
           "  --monkey FRAMES    feed random input for FRAMES frames; exit 1 on any fault found\n"
           "  --seed N           seed of the monkey's input (default 1)\n"
           "  --monkey-wins      the monkey only wins levels, earns money and saves (for kill tests)\n"
           "  --help             show this text\n"
           "Without a display, set SDL_VIDEODRIVER=offscreen (done automatically when no display is found).\n";
}

bool LaunchArgs::Parse(std::vector<std::string> args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions{};
    if (!DataPath::ConsumeArgs(args, error)) return false;
    bool framesGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Accept both "--flag value" and "--flag=value".
        std::string name = a, value;
        bool inlineValue = false;
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() -> bool {
            if (inlineValue) error = name + " takes no value";
            return !inlineValue;
        };
        if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (name == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (name == "--safe-area") {
            if (!noValue()) return false;
            out.safeArea = true;
        } else if (name == "--test-scene") {
            if (!noValue()) return false;
            out.testScene = true;
        } else if (name == "--screenshot") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshotPath = value;
        } else if (name == "--frames") {
            if (!takeValue()) return false;
            if (!ParseInt(value, 0, out.frames)) {
                error = "--frames expects a whole number >= 0, got \"" + value + "\"";
                return false;
            }
            framesGiven = true;
        } else if (name == "--size") {
            if (!takeValue()) return false;
            if (!ParseSize(value, out.width, out.height)) {
                error = "--size expects WIDTHxHEIGHT (e.g. 540x960), got \"" + value + "\"";
                return false;
            }
        } else if (name == "--assets") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            out.assetsDir = value;
        } else if (name == "--monkey") {
            if (!takeValue()) return false;
            if (!ParseInt(value, 1, out.monkeyFrames)) {
                error = "--monkey expects a whole number of frames >= 1, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--seed") {
            if (!takeValue()) return false;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out.seed);
            if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
                error = "--seed expects a whole number >= 0, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--monkey-wins") {
            if (!noValue()) return false;
            out.monkeyWins = true;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    if (out.monkeyWins && out.monkeyFrames == 0) {
        error = "--monkey-wins needs --monkey FRAMES";
        return false;
    }
    if (out.WantsScreenshot()) {
        if (!framesGiven) out.frames = 1;
        if (out.frames < 1) {
            error = "--screenshot needs --frames of at least 1";
            return false;
        }
    }
    return true;
}

}  // namespace fl
