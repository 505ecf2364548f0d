/*
 * Picks one directory for data that outlives the process and finds out whether files can be
 * written there. The path is resolved afresh on every request, but prepared only when it differs
 * from the last one handed out. An explicit override lives in one process-wide optional that takes
 * precedence over the environment, so command-line arguments must be consumed before the first
 * request if their directory is to be used from the start.
 */
#include "engine/core/DataPath.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace fl {
namespace {

// A function-local static is built on first use, so this also works while other files' globals are
// still being initialized.
std::optional<std::string>& Override() {
    static std::optional<std::string> path;
    return path;
}

// Unset and empty variables both come back as an empty string, so callers need a single test.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // Services and some launchers run without HOME; the password database still knows it.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
    return {};
}

std::string Resolve() {
    if (Override()) return *Override();
    if (std::string dir = Env("FLIGHTLINES_DATA_DIR"); !dir.empty()) return dir;
    // A relative value such as "data" is passed over and the home directory is tried next.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') return xdg + "/flightlines";
    if (std::string home = HomeDirectory(); !home.empty()) return home + "/.local/share/flightlines";
    // Without any home, an empty result would put files at the filesystem root.
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    if (ec || tmp.empty()) tmp = "/tmp";
    Log::Error("No home directory found; keeping app data in " + tmp + "/flightlines");
    return tmp + "/flightlines";
}

// Stops at one character so that the root stays "/"; "/data//" becomes "/data".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string DataPath::Persistent() {
    std::string path = WithoutTrailingSlashes(Resolve());
    // Prepare each distinct directory once, so a failure is reported once rather than on every call.
    static std::string s_Prepared;
    if (path != s_Prepared) {
        // Recorded before the check, so a directory that failed is not tried again until the path
        // changes. Only the last path is remembered: going from A to B and back to A prepares A
        // twice.
        s_Prepared = path;
        std::string reason;
        if (!Prepare(path, reason))
            Log::Error("The data directory \"" + path + "\" cannot be used (" + reason +
                       "): progress, settings and saves of this session will not be kept");
    }
    return path;
}

bool DataPath::Prepare(const std::string& dir, std::string& reason) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        // symlink_status does not follow links, so a link whose target is gone also counts as
        // being in the way.
        if (std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) {
            reason = "a file of that name is in the way";
            return false;
        }
        std::filesystem::create_directories(dir, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) {
            reason = "cannot create it: " + (ec ? ec.message() : std::string("it did not appear"));
            return false;
        }
    }
    // Modes do not tell (root ignores them, a file system may be mounted read-only): a write does.
    std::string probe = dir + "/.write-check-XXXXXX";
    // mkstemp replaces the X's in place, so probe then holds the real name that unlink needs.
    int fd = mkstemp(probe.data());
    if (fd < 0) {
        reason = std::string("cannot write in it: ") + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

const std::optional<std::string>& DataPath::OverridePath() { return Override(); }

void DataPath::SetOverride(std::string path) { Override() = std::move(path); }

void DataPath::ClearOverride() { Override().reset(); }

bool DataPath::ConsumeArgs(std::vector<std::string>& args, std::string& error) {
    static constexpr std::string_view kFlag = "--data-dir";
    std::vector<std::string> rest;
    std::optional<std::string> dir;
    for (size_t i = 0; i < args.size(); ++i) {
        // Kept because taking the value from the next argument moves i, while the message should
        // give the flag's own position.
        const size_t at = i;
        const std::string& a = args[i];
        std::optional<std::string> value;
        if (a == kFlag) {
            // The next argument is taken as it stands, even if it begins with dashes.
            if (i + 1 < args.size()) value = args[++i];
            else value = std::string();
        } else if (a.size() > kFlag.size() && a.starts_with(kFlag) && a[kFlag.size()] == '=') {
            value = a.substr(kFlag.size() + 1);
        } else {
            rest.push_back(a);
            continue;
        }
        if (value->empty()) {
            error = "--data-dir needs a directory (argument " + std::to_string(at) + ")";
            return false;
        }
        dir = std::move(value);
    }
    // Reached only when every flag had a value. From {"app", "--data-dir", "/d", "x"} the override
    // becomes "/d" and args becomes {"app", "x"}.
    if (dir) SetOverride(*dir);
    args = std::move(rest);
    return true;
}

}  // namespace fl
