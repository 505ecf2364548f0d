// A data folder named on the command line that cannot hold progress stops the game before any
// window opens.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/DataPath.h"
#include "game/bot/Session.h"
#include "support/TempDir.h"

namespace {

TEST(DataFolderTest, AGivenDataFolderThatCannotBeUsedExitsWithTwoBeforeAnyWindow) {
    fl::test::TempDir dir;
    // The first path is a regular file and the second lies beneath it, so neither can become a
    // folder.
    fl::test::TempDir::WriteBytes(dir.File("file"), "x");
    for (const std::string& data : {dir.File("file"), dir.File("file") + "/data"}) {
        SCOPED_TRACE(data);
        int backends = 0;
        std::ostringstream out, err;
        const int code = bot::RunCommandLine(
            {"--headless", "--frames", "1", "--assets", FL_SOURCE_DIR "/assets", "--data-dir", data}, "",
            [&](const fl::LaunchOptions&) -> std::unique_ptr<fl::PlatformBackend> {
                // The count stays 0 only if the run gives up before it asks for a backend.
                ++backends;
                return std::make_unique<fl::NullBackend>();
            },
            out, err);
        // The override outlives the run, so it is cleared before the next path is tried and before
        // other tests start.
        fl::DataPath::ClearOverride();
        EXPECT_EQ(code, 2);
        EXPECT_EQ(backends, 0);
        const std::string line = err.str().substr(0, err.str().find('\n'));
        // Searching backwards from position 0 can match only there, which makes this a prefix test
        // on the first error line.
        EXPECT_EQ(line.rfind("flightlines: --data-dir " + data + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("progress could not be kept there"), std::string::npos) << line;
    }
}

}  // namespace
