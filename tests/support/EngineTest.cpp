/*
 * Creates a uniquely named temporary directory and removes it on destruction; if mkdtemp fails,
 * the path stays empty and nothing is removed.
 */
#include "EngineTest.h"

#include <cstdlib>
#include <filesystem>

namespace fl::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) m_Path = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
}

}  // namespace fl::test
