/*
 * Checks how a partly filled image is cut into triangles and what images put in the UI draw list.
 * The fill tests call BuildFillTriangles directly and measure its triangles in a unit square with
 * two geometry helpers, so they need no canvas or frame. The image tests build a canvas, run
 * Step() and read quads, vertices and items from the draw list. They hold a reference to that
 * list, which shows the new contents after each later Step().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/render/Sprite.h"

namespace fl::test {
namespace {

// Sums half the cross product of two edges for each group of three points. The absolute value
// makes the winding irrelevant, overlapping triangles count twice and so show up as too much area,
// and an empty polygon gives 0.
float Area(const FillPolygon& p) {
    float a = 0;
    for (int i = 0; i + 2 < p.count; i += 3) {
        const Vector2 u = p.points[i + 1] - p.points[i];
        const Vector2 v = p.points[i + 2] - p.points[i];
        a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Works out on which side of each edge q lies; q is inside a triangle when the three signs do not
// disagree. Zero counts as neither sign, so a point on an edge is covered too.
bool Covers(const FillPolygon& p, Vector2 q) {
    for (int i = 0; i + 2 < p.count; i += 3) {
        const Vector2 a = p.points[i], b = p.points[i + 1], c = p.points[i + 2];
        const float d1 = (q.x - b.x) * (a.y - b.y) - (a.x - b.x) * (q.y - b.y);
        const float d2 = (q.x - c.x) * (b.y - c.y) - (b.x - c.x) * (q.y - c.y);
        const float d3 = (q.x - a.x) * (c.y - a.y) - (c.x - a.x) * (q.y - a.y);
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
        const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

TEST(ImageFill, AreaFollowsTheAmountForEveryMethodAndOrigin) {
    // Linear fills grow their area with the amount; radial fills around the centre too, by symmetry
    // at the quarters. Corner and edge sweeps are checked at the ends and the middle.
    const FillMethod linear[] = {FillMethod::Horizontal, FillMethod::Vertical};
    for (FillMethod m : linear)
        for (int origin = 0; origin < 2; ++origin)
            for (float amount : {0.0f, 0.25f, 0.5f, 1.0f}) {
                FillPolygon p;
                BuildFillTriangles(m, origin, true, amount, p);
                EXPECT_NEAR(Area(p), amount, 1e-5f) << int(m) << " origin " << origin << " amount " << amount;
            }
    // At half the amount each sweep ends on a line of symmetry: a 90-degree corner sweep, for one,
    // stops at the diagonal, which halves the square from either direction.
    for (FillMethod m : {FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : {true, false})
                for (float amount : {0.0f, 0.5f, 1.0f}) {
                    FillPolygon p;
                    BuildFillTriangles(m, origin, cw, amount, p);
                    EXPECT_NEAR(Area(p), amount, 1e-4f)
                        << int(m) << " origin " << origin << (cw ? " cw " : " ccw ") << amount;
                }
    FillPolygon quarter;
    BuildFillTriangles(FillMethod::Radial360, int(Origin360::Top), true, 0.25f, quarter);
    EXPECT_NEAR(Area(quarter), 0.25f, 1e-4f);
}

TEST(ImageFill, FillsStartAtTheirOrigin) {
    // The same polygon is used for each build, so triangles left over from an earlier call would
    // make the negative checks below fail.
    FillPolygon p;
    BuildFillTriangles(FillMethod::Horizontal, int(OriginHorizontal::Left), true, 0.5f, p);
    EXPECT_TRUE(Covers(p, {0.2f, 0.5f}));
    EXPECT_FALSE(Covers(p, {0.8f, 0.5f}));
    BuildFillTriangles(FillMethod::Vertical, int(OriginVertical::Top), true, 0.3f, p);
    // y grows upwards, so 0.3 from the top covers 0.7 to 1.
    EXPECT_TRUE(Covers(p, {0.5f, 0.9f}));
    EXPECT_FALSE(Covers(p, {0.5f, 0.5f}));
    // Radial from the bottom, clockwise: the first quarter is the bottom-left quadrant.
    BuildFillTriangles(FillMethod::Radial360, int(Origin360::Bottom), true, 0.25f, p);
    EXPECT_TRUE(Covers(p, {0.2f, 0.2f}));
    EXPECT_FALSE(Covers(p, {0.8f, 0.2f}));
    EXPECT_FALSE(Covers(p, {0.8f, 0.8f}));
    BuildFillTriangles(FillMethod::Radial360, int(Origin360::Bottom), false, 0.25f, p);
    // Turning the other way gives the mirrored quadrant, at the bottom right.
    EXPECT_TRUE(Covers(p, {0.8f, 0.2f}));
    EXPECT_FALSE(Covers(p, {0.2f, 0.2f}));
}

class ImageTest : public UiTest {};

TEST_F(ImageTest, FillAmountIsClampedAndAHalfFilledImageDrawsHalf) {
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->GetTransform(), "Bar", {0, 0}, {200, 100});
    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    image->SetFillAmount(-2);
    EXPECT_EQ(image->FillAmount(), 0.0f);
    image->SetFillAmount(NAN);
    EXPECT_EQ(image->FillAmount(), 0.0f);
    Step();
    EXPECT_TRUE(UiSystem::Get().DrawList().Quads().empty()) << "an empty fill draws nothing";

    image->SetFillAmount(0.5f);
    image->SetColor(Color::Red());
    Step();
    const UiDrawList& list = UiSystem::Get().DrawList();
    ASSERT_EQ(list.Quads().size(), 1u);
    const UiQuad& q = list.Quads()[0];
    // The quad's rect stays that of the full image; the cut shows in the vertices, two triangles
    // that end at x 400 + 0.5 * 200 = 500.
    EXPECT_EQ(q.rect, Rect(400, 350, 200, 100));
    EXPECT_TRUE(q.filled);
    EXPECT_EQ(q.fillAmount, 0.5f);
    EXPECT_EQ(q.color, Color::Red());
    ASSERT_EQ(q.vertexCount, 6u);
    float maxX = 0;
    for (uint32_t i = 0; i < q.vertexCount; ++i) maxX = std::max(maxX, list.Vertices()[q.firstVertex + i].position.x);
    EXPECT_NEAR(maxX, 500, 1e-3f);
}

TEST_F(ImageTest, SlicedImagesKeepTheirBorders) {
    // Declared before the sprite, which gets its address, so that it is destroyed after it.
    Texture2D texture(30, 30);
    auto sprite = Sprite::Create(&texture);
    sprite->SetBorder({10, 10, 10, 10});
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->GetTransform(), "Panel", {0, 0}, {200, 100});
    image->SetSprite(sprite.get());
    image->SetType(ImageType::Sliced);
    Step();
    const UiDrawList& list = UiSystem::Get().DrawList();
    ASSERT_EQ(list.Quads().size(), 1u);
    const UiQuad& q = list.Quads()[0];
    // Nine pieces of two triangles each make 9 * 6 = 54 vertices.
    ASSERT_EQ(q.vertexCount, 54u);
    // The bottom-left piece: 10 x 10 pixels showing the sprite's bottom-left third.
    const UiVertex& far = list.Vertices()[q.firstVertex + 2];
    // The third vertex of the first piece is its inner corner, at 400 + 10 and 350 + 10; 10 of the
    // texture's 30 pixels give the uv of one third.
    EXPECT_EQ(far.position, Vector2(410, 360));
    EXPECT_NEAR(far.uv.x, 1 / 3.0f, 1e-5f);
    EXPECT_NEAR(far.uv.y, 1 / 3.0f, 1e-5f);

    image->SetNativeSize();
    EXPECT_EQ(image->GetRectTransform()->SizeDelta(), Vector2(30, 30));
}

TEST_F(ImageTest, DrawOrderFollowsSortOrderAndSiblings) {
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", -1);
    Image* a = MakeImage(top->GetTransform(), "A", {0, 0}, {10, 10});
    Image* b = MakeImage(top->GetTransform(), "B", {0, 0}, {10, 10});
    Image* c = MakeImage(bottom->GetTransform(), "C", {0, 0}, {10, 10});
    Step();
    const UiDrawList& list = UiSystem::Get().DrawList();
    ASSERT_EQ(list.Items().size(), 3u);
    // Items hold the drawing order and index into the quads. Sort order -1 is drawn before 5
    // although its canvas was created later, and the siblings A and B follow in the order they
    // were added.
    EXPECT_EQ(list.Quads()[list.Items()[0].index].source, c);
    EXPECT_EQ(list.Quads()[list.Items()[1].index].source, a);
    EXPECT_EQ(list.Quads()[list.Items()[2].index].source, b);
    // Inactive objects and disabled graphics are not drawn.
    a->SetEnabled(false);
    b->GetSceneObject()->SetActive(false);
    Step();
    EXPECT_EQ(list.Items().size(), 1u);
    // An object destroyed during a frame is gone from that frame's list, which outlives the frame.
    Destroy(c->GetSceneObject());
    Step();
    EXPECT_TRUE(list.Items().empty());
}

}  // namespace
}  // namespace fl::test
