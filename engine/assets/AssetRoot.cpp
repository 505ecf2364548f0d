/*
 * Tries candidate assets folders in a fixed order and stops at the first that holds a build.json.
 * Locate notes each folder in the Choice before Fits tests it, so a failed search can list what
 * was tried. ExecutablePath supplies a path from which Locate can derive the installed folder.
 */
#include "engine/assets/AssetRoot.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fl {

namespace fs = std::filesystem;

std::string AssetRoot::BuildTreeRoot() { return FL_SOURCE_DIR "/assets"; }

// The error_code overloads turn a missing or unreadable path into false instead of an exception.
bool AssetRoot::Fits(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec) && fs::is_regular_file(fs::path(dir) / "build.json", ec);
}

// Reading the link gives the real binary even when it was started through a symlink. With no link
// and a null argv0 the result is empty, which makes Locate skip the installed folder.
std::string AssetRoot::ExecutablePath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    return argv0 ? std::string(argv0) : std::string();
}

AssetRoot::Choice AssetRoot::Locate(const std::string& flag, const std::string& env, const std::string& executable,
                                    const std::string& buildTree) {
    Choice c;
    auto pick = [&](const std::string& dir) {
        c.tried.push_back(dir);
        if (!Fits(dir)) return false;
        std::error_code ec;
        fs::path abs = fs::weakly_canonical(fs::absolute(dir, ec), ec);
        c.root = ec ? dir : abs.string();
        c.ok = true;
        return true;
    };
    auto triedList = [&] {
        std::string all;
        for (const std::string& t : c.tried) all += "\n  " + t;
        return all;
    };
    // An explicit choice is never silently replaced by another folder.
    if (!flag.empty()) {
        if (!pick(flag)) c.error = "--assets " + flag + ": not an assets folder (no build.json there); tried:" + triedList();
        return c;
    }
    if (!env.empty()) {
        if (!pick(env))
            c.error = "FLIGHTLINES_ASSETS=" + env + ": not an assets folder (no build.json there); tried:" + triedList();
        return c;
    }
    if (!executable.empty()) {
        // /opt/app/bin/game gives /opt/app/share/flightlines; the ".." is folded as text, without
        // asking the disk.
        fs::path installed = fs::path(executable).parent_path() / ".." / "share" / "flightlines";
        if (pick(installed.lexically_normal().string())) return c;
    }
    if (pick(buildTree)) return c;
    c.error = "no assets folder found (give one with --assets DIR or FLIGHTLINES_ASSETS); tried:" + triedList();
    return c;
}

}  // namespace fl
