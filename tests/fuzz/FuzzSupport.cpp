/*
 * Makes and empties the scratch folders that fuzz targets write to.
 */
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FuzzCheck.h"

namespace fuzz {

std::string ScratchFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("flightlines-") + name + "-XXXXXX")).string();
    // mkdtemp fills in the six X characters in place, so pattern then holds the real folder name.
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder " + pattern);
    return pattern;
}

void Empty(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
