// A steady frame of drawing makes no C++ heap allocations: buffers, command lists and text textures
// are reused (counted by the shared allocation counter).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/backend/TestScene.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "support/EngineTest.h"

#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_News = fl::test::AllocationCounter::Count();
}  // namespace

namespace fl {
namespace {

TEST(DrawAllocationTest, ASteadyFrameOfDrawingAllocatesNothing) {
    if (!fl::test::AllocationCounter::Enabled())
        GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    SdlBackend::ChooseVideoDriver(true);
    SdlBackend backend;
    WindowOptions w;
    w.width = 540;
    w.height = 960;
    w.hidden = true;
    if (!backend.Open(w)) GTEST_SKIP() << "no OpenGL 3.3 core context could be created (SDL offscreen driver)";
    Engine::Get().Reset();
    TestScene::Build();
    for (int i = 0; i < 90; ++i) {  // particles reach their steady count, uploads are done
        Engine::Get().Step(1.0f / 60.0f);
        backend.Draw();
    }
    long worst = 0;
    for (int i = 0; i < 30; ++i) {
        Engine::Get().Step(1.0f / 60.0f);
        g_News = 0;
        g_Counting = true;
        backend.Draw();
        g_Counting = false;
        worst = std::max(worst, g_News.load());
    }
    EXPECT_EQ(worst, 0);
    Engine::Get().Reset();
    backend.Close();
    Screen::ResetToDefaults();
}

}  // namespace
}  // namespace fl
