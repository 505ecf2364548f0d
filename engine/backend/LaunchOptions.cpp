/*
 * Turns the command line into LaunchOptions in two stages. Parse works on the text alone: it takes
 * out the data folder option, reads the remaining arguments one by one, then applies the rules
 * that span several options, which must wait until all are read. CheckPaths comes after a
 * successful Parse and asks the file system about the folders named. Both stop at the first
 * problem and leave its message in error.
 */
#include "engine/backend/LaunchOptions.h"

#include <charconv>
#include <filesystem>
#include <set>

#include "engine/core/DataPath.h"

namespace fl {

namespace {

// The whole text must be a number: "12" passes, while "12px", "+12", an empty text and a value too
// large for int all fail. out is written only on success, so a failed call leaves it as it was.
bool ParseInt(const std::string& text, int minValue, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < minValue) return false;
    out = v;
    return true;
}

// "540x960"
bool ParseSize(const std::string& text, int& w, int& h) {
    // Splits at the first 'x', so "540x960x2" leaves "960x2" for the height and is refused there.
    // Both sides must be at least 1, which keeps 0 free to mean the default size.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), 1, w) && ParseInt(text.substr(x + 1), 1, h);
}

// The folder a file would be written into exists (the current one for a bare name).
bool FolderExists(const std::string& file) {
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare name such as "shot.png" has an empty parent, which is_directory would not accept as a
    // folder.
    if (parent.empty()) return true;
    std::error_code ec;
    // The error_code form returns false instead of throwing when the path cannot be examined.
    return std::filesystem::is_directory(parent, ec);
}

}  // namespace

const char* LaunchArgs::Usage() {
    return "usage: flightlines [--headless] [--screenshot FILE] [--frames N] [--size WxH] [--safe-area] "
           "[--test-scene] [--data-dir DIR] [--assets DIR] [--monkey FRAMES [--monkey-wins]] [--autoplay] [--levels N] [--level N] [--validate-levels] "
           "[--seed N] [--scene PATH] [--record FILE] [--replay FILE] [--version] [--help]";
}

// The defaults, size limit and exit codes are written out as plain text here, so a change to
// kMaxSize or to a default in LaunchOptions has to be repeated by hand.
const char* LaunchArgs::Help() {
    return "Flightlines\n"
           "  --headless         run without a window (no drawing unless --screenshot is given)\n"
           "  --screenshot FILE  render frame N (see --frames, default 1) to a PNG and exit\n"
           "  --frames N         run N frames and exit (0: until quit)\n"
           "  --size WxH         window size in points (default 540x960, at most 8192x8192)\n"
           "  --safe-area        emulate a notch and a home bar for the safe-area code\n"
           "  --test-scene       show the built-in test scene instead of the build's scenes\n"
           "  --data-dir DIR     keep preferences and saves in DIR\n"
           "  --assets DIR       read the game's assets from DIR (also FLIGHTLINES_ASSETS)\n"
           "  --monkey FRAMES    feed random input for FRAMES frames; exit 1 on any fault found\n"
           "  --monkey-wins      the monkey only wins levels, earns money and saves (for kill tests)\n"
           "  --autoplay         the level bot plays from the stored level on: a line per level, a summary\n"
           "  --levels N         with --autoplay: play N levels (default: every level of the game)\n"
           "  --level N          start at level N as the screen numbers it (from 1)\n"
           "  --validate-levels  load every level file and let the bot solve it: a table and a summary\n"
           "  --seed N           seed of the shared random generator and the monkey's input (default 1 for the\n"
           "                     monkey, the clock otherwise)\n"
           "  --scene PATH       play this scene file (under assets/) instead of the build's start-up scene\n"
           "  --record FILE      write the session's input, frame by frame, to FILE\n"
           "  --replay FILE      play a recorded session back and check that it ends the same way\n"
           "  --version          print the version\n"
           "  --help             show this text\n"
           "Exit status: 0 success; 1 a level failed validation or autoplay, or a replay ended differently;\n"
           "2 bad arguments or a replay file that does not parse.\n"
           "Without a display, set SDL_VIDEODRIVER=offscreen (done automatically when no display is found).\n";
}

const char* LaunchArgs::Version() { return "flightlines 1.0.0"; }

bool LaunchArgs::Parse(std::vector<std::string> args, LaunchOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse into the same object survives.
    out = LaunchOptions{};
    // Must come before the loop, which has no case for --data-dir and would report it as unknown.
    if (!DataPath::ConsumeArgs(args, error)) return false;
    bool framesGiven = false;
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Accept both "--flag value" and "--flag=value".
        std::string name = a, value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and only at the first '=': "--record=a=b"
        // gives the name "--record" and the value "a=b".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // Both spellings of help share one key, so "-h --help" counts as a repeat. "--seed=1
        // --seed 2" is caught too, because the name has already been cut from its value.
        if ((name.rfind("--", 0) == 0 || name == "-h") && !seen.insert(name == "-h" ? "--help" : name).second) {
            error = name + " is given twice";
            return false;
        }
        auto takeValue = [&]() -> bool {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = name + " needs a value";
                    return false;
                }
                // Moves the loop's own index, so the value is not read again as an argument on the
                // next round.
                value = args[++i];
            }
            // "--record --autoplay" is a forgotten value, not a file named "--autoplay".
            if (value.rfind("--", 0) == 0) {
                error = name + " needs a value, got the option \"" + value + "\"";
                return false;
            }
            return true;
        };
        auto noValue = [&]() -> bool {
            // Refuses "--headless=1", and also "--headless=" with nothing after the sign, since
            // inlineValue records the sign and not the text.
            if (inlineValue) error = name + " takes no value";
            return !inlineValue;
        };
        auto takePath = [&](std::string& into) -> bool {
            if (!takeValue()) return false;
            // "--record=" gets this far with an empty value. It has to be refused, because an
            // empty path in LaunchOptions means the option was not given.
            if (value.empty()) {
                error = name + " needs a file name";
                return false;
            }
            into = value;
            return true;
        };
        auto takeCount = [&](int minValue, int& into) -> bool {
            if (!takeValue()) return false;
            if (!ParseInt(value, minValue, into)) {
                error = name + " expects a whole number >= " + std::to_string(minValue) + ", got \"" + value + "\"";
                return false;
            }
            return true;
        };
        if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            // Parsing goes on after help or version, so a bad argument later in the line still
            // makes Parse fail.
            out.help = true;
        } else if (name == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (name == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (name == "--safe-area") {
            if (!noValue()) return false;
            out.safeArea = true;
        } else if (name == "--test-scene") {
            if (!noValue()) return false;
            out.testScene = true;
        } else if (name == "--autoplay") {
            if (!noValue()) return false;
            out.autoplay = true;
        } else if (name == "--validate-levels") {
            if (!noValue()) return false;
            out.validateLevels = true;
        } else if (name == "--screenshot") {
            if (!takePath(out.screenshotPath)) return false;
        } else if (name == "--record") {
            if (!takePath(out.recordPath)) return false;
        } else if (name == "--replay") {
            if (!takePath(out.replayPath)) return false;
        } else if (name == "--scene") {
            if (!takePath(out.scenePath)) return false;
        } else if (name == "--frames") {
            if (!takeCount(0, out.frames)) return false;
            // Tells an explicit "--frames 0" from the default 0, which the screenshot rule below
            // treats differently.
            framesGiven = true;
        } else if (name == "--levels") {
            // The minimum of 1 keeps 0 free to mean "not given", which the checks after the loop
            // rely on for levels, level and monkeyFrames.
            if (!takeCount(1, out.levels)) return false;
        } else if (name == "--level") {
            if (!takeCount(1, out.level)) return false;
        } else if (name == "--seed") {
            if (!takeValue()) return false;
            // Parsed as unsigned 64-bit, so "-1" and values beyond that range fail. ParseInt would
            // limit seeds to the range of int.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out.seed);
            if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
                error = "--seed expects a whole number >= 0, got \"" + value + "\"";
                return false;
            }
            // The default seed of 1 is also a valid choice, so the value alone cannot show whether
            // one was asked for.
            out.seedGiven = true;
        } else if (name == "--assets") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            out.assetsDir = value;
        } else if (name == "--monkey") {
            if (!takeCount(1, out.monkeyFrames)) return false;
        } else if (name == "--monkey-wins") {
            if (!noValue()) return false;
            out.monkeyWins = true;
        } else if (name == "--size") {
            if (!takeValue()) return false;
            if (!ParseSize(value, out.width, out.height)) {
                error = "--size expects WIDTHxHEIGHT (e.g. 540x960), got \"" + value + "\"";
                return false;
            }
            // 8192 on either side still passes; 8193 does not.
            if (out.width > kMaxSize || out.height > kMaxSize) {
                error = "--size " + value + " is larger than the renderer can make (at most " +
                        std::to_string(kMaxSize) + "x" + std::to_string(kMaxSize) + ")";
                return false;
            }
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    // Checked after the loop so the two options may come in either order.
    if (out.monkeyWins && out.monkeyFrames == 0) {
        error = "--monkey-wins needs --monkey FRAMES";
        return false;
    }
    if (out.WantsScreenshot()) {
        // The screenshot is taken of the last frame, so without --frames the run is one frame
        // long. An explicit 0 would run until quit and have no known last frame, hence the error
        // below.
        if (!framesGiven) out.frames = 1;
        if (out.frames < 1) {
            error = "--screenshot needs --frames of at least 1";
            return false;
        }
    }
    // Combinations that cannot mean anything.
    const int modes = (out.autoplay ? 1 : 0) + (out.validateLevels ? 1 : 0) + (out.replayPath.empty() ? 0 : 1) +
                      (out.monkeyFrames > 0 ? 1 : 0);
    if (modes > 1) {
        error = "--autoplay, --validate-levels, --replay and --monkey exclude each other";
        return false;
    }
    if (out.levels > 0 && !out.autoplay) {
        error = "--levels goes with --autoplay";
        return false;
    }
    // seedGiven is tested rather than seed, so even "--seed 1", equal to the default, is refused
    // with a replay.
    if (!out.replayPath.empty() && (out.seedGiven || out.level > 0 || !out.scenePath.empty() || !out.recordPath.empty())) {
        error = "--replay takes its seed, scene and start level from the file (no --seed, --level, --scene or --record)";
        return false;
    }
    if (out.validateLevels && (!out.recordPath.empty() || out.level > 0)) {
        error = "--validate-levels plays every level file on its own (no --record or --level)";
        return false;
    }
    if (!out.scenePath.empty() && out.testScene) {
        error = "--scene and --test-scene exclude each other";
        return false;
    }
    return true;
}

bool LaunchArgs::CheckPaths(const LaunchOptions& o, std::string& error) {
    if (o.WantsScreenshot() && !FolderExists(o.screenshotPath)) {
        error = "--screenshot " + o.screenshotPath + ": the folder does not exist";
        return false;
    }
    if (!o.recordPath.empty() && !FolderExists(o.recordPath)) {
        error = "--record " + o.recordPath + ": the folder does not exist";
        return false;
    }
    std::error_code ec;
    // An existing folder passes the parent check above, since its own parent exists, yet cannot be
    // written as a file.
    if (!o.recordPath.empty() && std::filesystem::is_directory(o.recordPath, ec)) {
        error = "--record " + o.recordPath + ": is a folder";
        return false;
    }
    // A data folder asked for by name that cannot hold progress is a mistake to stop at, not to play through.
    if (const auto& dir = DataPath::OverridePath(); dir && !DataPath::Prepare(*dir, error)) {
        // Prepare's message is read from error while the new text is built, then replaced by the
        // longer one naming the folder.
        error = "--data-dir " + *dir + ": " + error + "; progress could not be kept there";
        return false;
    }
    return true;
}

}  // namespace fl
