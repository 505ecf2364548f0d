#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Expected error lines would drown the report; FL_TEST_VERBOSE=1 shows them.
    const char* verbose = std::getenv("FL_TEST_VERBOSE");
    fl::Log::SetQuiet(!(verbose && *verbose == '1'));

    // Tests that do not pick a data folder of their own must never write into the player's.
    std::string scratch;
    if (!std::getenv("FLIGHTLINES_DATA_DIR")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-tests-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            scratch = made;
            setenv("FLIGHTLINES_DATA_DIR", scratch.c_str(), 1);
        }
    }
    const int result = RUN_ALL_TESTS();
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return result;
}
