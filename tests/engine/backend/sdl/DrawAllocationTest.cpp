// A steady frame of drawing makes no C++ heap allocations: buffers, command lists and text textures
// are reused. Counted through the global operator new of this test binary.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/backend/TestScene.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "support/EngineTest.h"

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_News{0};
}  // namespace

// The address sanitiser brings its own operators; counting is left to the plain builds there.
#if !defined(__SANITIZE_ADDRESS__)
#define FL_COUNT_ALLOCATIONS 1
// These replace the global operators, so new and free do match here; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_Counting.load(std::memory_order_relaxed)) g_News.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace fl {
namespace {

TEST(DrawAllocationTest, ASteadyFrameOfDrawingAllocatesNothing) {
#if !defined(FL_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitiser";
#endif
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
