// The build's plane line while its path is drawn and flown: each frame the ribbon is written again
// only at its end (one point more while drawing, one less while flying), except where the whole path
// changes (densified when drawing ends, turned round when the flight starts).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/InputFeed.h"
#include "engine/render/LineRenderer.h"
#include "game/levels/LevelSceneFixture.h"

namespace {

using levels::test::LevelSceneTest;

class PlaneLineTest : public LevelSceneTest {
protected:
    // One frame, then the ribbon as a drawer would build it: how many vertices were written.
    void Frame() {
        Step(1, kFrame);
        m_Line->BuildRibbon();
        const fl::LineRibbonChanges c = m_Line->TakeRibbonChanges();
        const uint32_t written = c.end - c.begin;
        if (written > 4) ++m_WholeWrites;
        else if (written > 0) ++m_TailWrites;
    }
    fl::LineRenderer* m_Line = nullptr;
    int m_WholeWrites = 0, m_TailWrites = 0;
};

TEST_F(PlaneLineTest, TheLineIsWrittenAgainOnlyAtItsEndWhileDrawnAndFlown) {
    GameManager& game = LoadGame(0);
    Play();
    ASSERT_EQ(game.GameState(), GameStates::Playing);
    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 1u);
    RaycastLineDrawer& plane = *level.Planes[0];
    m_Line = plane.GetSceneObject()->GetComponentInChildren<fl::LineRenderer>();
    ASSERT_NE(m_Line, nullptr);
    ASSERT_NE(plane.FinishLineObject(), nullptr);

    // Drawn straight to the finish line, a quarter unit per frame.
    fl::Vector3 from = plane.GetTransform()->Position(), to = plane.FinishLineObject()->GetTransform()->Position();
    fl::InputFeed::PointerDown(Pixel(from));
    Frame();
    from.y = to.y = 0;
    const int steps = std::max(1, static_cast<int>(fl::Vector3::Distance(from, to) / 0.25f));
    for (int i = 1; i <= steps && !plane.IsLineDrawn; ++i) {
        fl::InputFeed::PointerMove(Pixel(fl::Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps))));
        Frame();
    }
    fl::InputFeed::PointerUp(Pixel(to));
    Frame();
    ASSERT_TRUE(plane.IsLineDrawn);
    const int drawingTail = m_TailWrites;
    EXPECT_GE(drawingTail, 5) << "points appended one by one";

    for (int i = 0; i < 1500 && game.GameState() == GameStates::Playing; ++i) Frame();
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    EXPECT_GE(m_TailWrites - drawingTail, 10) << "points eaten one by one";
    // The first points, the densified path and the turned one; the rest touched only the tail.
    EXPECT_LE(m_WholeWrites, 3);
}

}  // namespace
