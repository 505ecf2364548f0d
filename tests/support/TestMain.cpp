#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Expected error lines would drown the report; FL_TEST_VERBOSE=1 shows them.
    const char* verbose = std::getenv("FL_TEST_VERBOSE");
    fl::Log::SetQuiet(!(verbose && *verbose == '1'));
    return RUN_ALL_TESTS();
}
