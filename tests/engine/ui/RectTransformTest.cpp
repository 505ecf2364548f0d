/*
 * Checks how anchors, pivot, anchored position and size delta become world rectangles on a 1000 x
 * 800 screen, and how a new parent, scale, screen size or world position feeds back into them.
 * Along each axis the size is the anchors' span in the parent plus the size delta, and the
 * anchored position is the pivot's distance from its anchor point. Rectangle setters show their
 * effect at once; Step() is there for the canvas to take up a new scale or screen size.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace fl::test {
namespace {

class RectTransformTest : public UiTest {};

// One table row: the inputs for a direct child of the canvas and the rectangle they must give, as
// x, y, width and height from the bottom left.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // pixels on a 1000 x 800 screen
};

// Two rows worked out: "offset" puts the pivot at (520, 390), and half of 100 x 50 less gives
// (470, 365). "stretched with margins" is 1000 - 40 = 960 wide, and its centred pivot leaves 20 on
// either side.
TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 375, 100, 50}},
        {"offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, -10}, {100, 50}, {470, 365, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {895, 745, 100, 50}},
        {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1000, 800}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 960, 780}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 700, 1000, 100}},
        {"pivot moves the box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {500, 400, 100, 50}},
    };
    Canvas* canvas = MakeCanvas();
    for (const RectCase& c : cases) {
        // Names the failing row in the output, since all rows share the checks below.
        SCOPED_TRACE(c.name);
        SceneObject* o = Make(c.name);
        o->GetTransform()->SetParent(canvas->GetTransform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.expected.XMin(), 1e-3f);
        EXPECT_NEAR(corners[0].y, c.expected.YMin(), 1e-3f);
        EXPECT_NEAR(corners[2].x, c.expected.XMax(), 1e-3f);
        EXPECT_NEAR(corners[2].y, c.expected.YMax(), 1e-3f);
        EXPECT_NEAR(rt->GetRect().width, c.expected.width, 1e-3f);
        EXPECT_NEAR(rt->GetRect().height, c.expected.height, 1e-3f);
    }
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParentAndTheCanvasScale) {
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2);  // 500 x 400 canvas units
    RectTransform* panel = MakeRect(canvas->GetTransform(), "Panel", {0, 0}, {200, 100});
    SceneObject* o = Make("Child");
    o->GetTransform()->SetParent(panel->GetTransform(), false);
    auto* child = o->AddComponent<RectTransform>();
    child->SetAnchorMin({1, 0});
    child->SetAnchorMax({1, 1});  // right edge, full height
    child->SetPivot({1, 0.5f});
    // The height follows the parent: 100 - 20 = 80 units, or 160 pixels, from 320 to 480. The x
    // anchors coincide, so 40 units is the whole width.
    child->SetSizeDelta({40, -20});
    Step();

    EXPECT_EQ(canvas->GetRectTransform()->SizeDelta(), Vector2(500, 400));
    Vector3 c[4];
    child->GetWorldCorners(c);
    // The panel spans 300..700 x 300..500 pixels; the child is 80 px wide at its right edge and
    // 20 px in from top and bottom (10 units each at scale 2).
    EXPECT_NEAR(c[0].x, 620, 1e-3f);
    EXPECT_NEAR(c[0].y, 320, 1e-3f);
    EXPECT_NEAR(c[2].x, 700, 1e-3f);
    EXPECT_NEAR(c[2].y, 480, 1e-3f);

    // Growing the parent moves the child with the edge it is anchored to.
    panel->SetSizeDelta({300, 100});
    // Read without a Step(): 300 units are 600 pixels, so the panel's right edge is at 500 + 300 =
    // 800 and the child keeps its 80 pixels.
    child->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 800, 1e-3f);
    EXPECT_NEAR(c[0].x, 720, 1e-3f);
}

TEST_F(RectTransformTest, ScreenResizeRefitsTheCanvas) {
    Canvas* canvas = MakeCanvas();
    RectTransform* corner = MakeRect(canvas->GetTransform(), "Corner", {0, 0}, {10, 10});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    Step();
    Screen::SetSize(400, 300);
    // The canvas takes up the new size in this frame. The anchored position is zero, so the
    // rectangle's pivot lands on the new top-right corner.
    Step();
    EXPECT_EQ(canvas->PixelRect(), Rect(0, 0, 400, 300));
    EXPECT_EQ(corner->GetTransform()->Position(), Vector3(400, 300, 0));
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas->GetTransform(), "Dragged", {0, 0}, {50, 50});
    Step();
    EXPECT_EQ(rt->GetTransform()->Position(), Vector3(500, 400, 0));
    // Code that drags UI sets the world position in pixels.
    rt->GetTransform()->SetPosition({620, 300, 0});
    // Measured from the anchor at the canvas centre: 620 - 500 and 300 - 400.
    EXPECT_EQ(rt->AnchoredPosition(), Vector2(120, -100));
    // A frame must not put the rectangle back where it was.
    Step();
    EXPECT_EQ(rt->GetTransform()->Position(), Vector3(620, 300, 0));
    rt->SetAnchoredPosition({0, 10});
    EXPECT_EQ(rt->GetTransform()->Position(), Vector3(500, 410, 0));
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPlace) {
    Canvas* canvas = MakeCanvas();
    RectTransform* corner = MakeRect(canvas->GetTransform(), "Corner", {0, 0}, {100, 100});
    corner->SetAnchorMin({0, 0});
    corner->SetAnchorMax({0, 0});
    corner->SetAnchoredPosition({100, 100});  // centre at pixel (100, 100)
    RectTransform* item = MakeRect(canvas->GetTransform(), "Item", {0, 0}, {10, 10});
    item->SetAnchorMin({1, 1});
    item->SetAnchorMax({1, 1});
    item->SetAnchoredPosition({-500, -400});  // the screen centre
    Step();
    // Passing true keeps the world position, so the anchored position is worked out anew for the
    // new parent: 500 - 150 = 350 and 400 - 150 = 250.
    item->GetTransform()->SetParent(corner->GetTransform(), true);
    Step();
    EXPECT_EQ(item->GetTransform()->Position(), Vector3(500, 400, 0));
    // Anchored to the corner rectangle's top-right at (150, 150) now.
    EXPECT_EQ(item->AnchoredPosition(), Vector2(350, 250));
}

TEST_F(RectTransformTest, OffsetsAndSizeWithAnchorsAgreeWithSizeDelta) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas->GetTransform(), "R", {10, 0}, {100, 40});
    EXPECT_EQ(rt->OffsetMin(), Vector2(-40, -20));
    EXPECT_EQ(rt->OffsetMax(), Vector2(60, 20));
    rt->SetOffsetMax({80, 20});
    // Setting one offset leaves the opposite corner in place: 80 - (-40) = 120 wide.
    EXPECT_EQ(rt->SizeDelta(), Vector2(120, 40));
    EXPECT_EQ(rt->OffsetMin(), Vector2(-40, -20));
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 0});
    // The anchors now span the 1000-wide canvas, so a width of 300 takes a size delta of -700.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_NEAR(rt->Size().x, 300, 1e-3f);
    // Non-finite input is ignored.
    rt->SetSizeDelta({NAN, 5});
    EXPECT_NEAR(rt->Size().x, 300, 1e-3f);
}

TEST_F(RectTransformTest, ScalerMatchesReferenceResolution) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->GetSceneObject()->AddComponent<CanvasScaler>();
    scaler->SetMode(ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({500, 800});
    scaler->SetMatchWidthOrHeight(0);
    Step();
    // A 1000 x 800 screen against 500 x 800 gives a ratio of 2 in width and 1 in height. Match 0
    // takes the first, 1 the second, and 0.5 their geometric mean, the root of 2 * 1.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    scaler->SetMatchWidthOrHeight(1);
    Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    scaler->SetMatchWidthOrHeight(0.5f);
    EXPECT_NEAR(scaler->ComputeScale({1000, 800}), std::sqrt(2.0f), 1e-5f);
}

}  // namespace
}  // namespace fl::test
