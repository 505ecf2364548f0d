#pragma once
// Whole-file writes that never leave a half-written file behind.
#include <cstdint>
#include <string>
#include <string_view>

namespace fl {

class AtomicFile {
public:
    // Writes bytes to a temporary file in the target's folder, syncs it and renames it over the
    // target, so readers see either the old content or the new one. Temporaries of the target
    // left by processes that are gone are removed first. The folder must exist. An
    // existing target keeps its permissions. On failure the target is untouched, the temporary
    // file is removed and error names the file and the cause.
    static bool Write(const std::string& path, std::string_view bytes, std::string& error);

    // Reads the whole file into out. On failure out is left empty and error says why.
    static bool Read(const std::string& path, std::string& out, std::string& error);

    // Removes the temporary files ("<name>.tmp-<pid>-<n>") that writes of processes no longer
    // running left in folder when they were killed mid-write; with a target, only those of that
    // file name (Write does this before each write). Without a target, call it before this process
    // writes there: one of its own pid is then left over from an earlier process of the same number.
    // Returns how many were removed.
    static int RemoveStaleTemporaries(const std::string& folder, std::string_view target = {});

    // How many writes have succeeded in this process: the browser build copies its files to the
    // page's lasting storage when this moves.
    static uint64_t WritesDone();
};

}  // namespace fl
