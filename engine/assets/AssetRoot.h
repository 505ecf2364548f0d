#pragma once
// Finds the assets folder of an executable: asked for on the command line, named by the
// environment, installed beside the binary, or the source tree the binary was built from.
#include <string>
#include <vector>

namespace fl {

class AssetRoot {
public:
    struct Choice {
        bool ok = false;
        std::string root;                // the folder chosen, when ok
        std::vector<std::string> tried;  // every folder looked at, in order
        std::string error;               // when not ok: what was asked for and the folders tried
    };

    // In order: `flag` (--assets DIR) and `env` (FLIGHTLINES_ASSETS) when non-empty, each used alone
    // because the caller asked for exactly that folder; else <dir of executable>/../share/flightlines,
    // then `buildTree`. A folder counts when it holds the build list (build.json).
    static Choice Locate(const std::string& flag, const std::string& env, const std::string& executable,
                         const std::string& buildTree = BuildTreeRoot());

    // The running binary's path (/proc/self/exe), or argv0 when that cannot be read.
    static std::string ExecutablePath(const char* argv0);

    // The build tree's assets folder, compiled in.
    static std::string BuildTreeRoot();
    // Whether dir looks like an assets folder.
    static bool Fits(const std::string& dir);
};

}  // namespace fl
