#pragma once
// Where the app keeps what must survive a restart: preferences, save files.
#include <optional>
#include <string>
#include <vector>

namespace fl {

class DataPath {
public:
    // The persistent data directory, without a trailing slash. Chosen in this order: the override,
    // FLIGHTLINES_DATA_DIR when set and non-empty, $XDG_DATA_HOME/flightlines when XDG_DATA_HOME is
    // absolute, else $HOME/.local/share/flightlines. The directory is prepared (below) when a new
    // path is first handed out; a failure is logged, saying nothing will be kept, and the path is
    // still returned.
    static std::string Persistent();

    // Creates dir if needed and checks that a file can be written in it. False with the reason.
    static bool Prepare(const std::string& dir, std::string& reason);

    static void SetOverride(std::string path);
    static void ClearOverride();
    // The directory given explicitly (--data-dir or SetOverride), if any.
    static const std::optional<std::string>& OverridePath();

    // Takes "--data-dir DIR" or "--data-dir=DIR" out of args and makes DIR the override (the last
    // one wins). A flag without a value returns false with a message and leaves args and the
    // override as they were.
    static bool ConsumeArgs(std::vector<std::string>& args, std::string& error);
};

}  // namespace fl
