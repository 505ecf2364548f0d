/*
 * Checks colours and their conversions to HSV and bytes, then 2D rectangles and 3D boxes. Colour
 * arithmetic includes alpha and does not clamp, while conversion to bytes does. The two shapes
 * treat their borders differently: a Rect leaves out its maximum edges, and a Bounds includes its
 * faces.
 */
#include "MathTestSupport.h"

using fl::Bounds;
using fl::Color;
using fl::Color32;
using fl::Rect;
using fl::Vector2;
using fl::Vector3;

TEST(Color, ArithmeticAndLerp) {
    EXPECT_EQ(Color::Red() + Color::Green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::White() * Color::Gray(), Color::Gray());
    EXPECT_EQ(Color::White() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2.0f), Color::White());
    // Black to Gray at t = 2 gives 0 + 2 * 0.5 = 1 per channel, and alpha stays at 1.
    EXPECT_EQ(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2.0f), Color::White());
    EXPECT_NEAR(Color::White().Grayscale(), 1.0f, 1e-6f);
    EXPECT_EQ(Color::Clear().a, 0.0f);
}

TEST(Color, HsvRoundTrip) {
    struct Case { Color rgb; float h, s, v; };
    // Hue is a fraction of a full turn, so green is 1/3. Gray and black have no hue and report 0.
    // For the last row the maximum is 0.4 and the range 0.2, so s = 0.5 and h = (2 + 0.1 / 0.2) /
    // 6 = 5/12.
    const Case cases[] = {{Color::Red(), 0.0f, 1.0f, 1.0f},       {Color::Green(), 1.0f / 3.0f, 1.0f, 1.0f},
                          {Color::Blue(), 2.0f / 3.0f, 1.0f, 1.0f}, {Color::Magenta(), 5.0f / 6.0f, 1.0f, 1.0f},
                          {Color::Gray(), 0.0f, 0.0f, 0.5f},        {Color::Black(), 0.0f, 0.0f, 0.0f},
                          {Color{0.2f, 0.4f, 0.3f}, 5.0f / 12.0f, 0.5f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rgb));
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        const Color back = Color::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
    }
    // Hue 1 is a full turn and must wrap to red, the same as hue 0.
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color::Red());
}

TEST(Color, Color32Conversion) {
    // 0.5 * 255 = 127.5 rounds up to 128. Truncation would give 127.
    EXPECT_EQ(Color32(Color{1.0f, 0.5f, 0.0f, 1.0f}), Color32(255, 128, 0, 255));
    // Out-of-range channels clamp to 255 and 0, and NaN becomes 0.
    EXPECT_EQ(Color32(Color{2.0f, -1.0f, std::nanf(""), 0.0f}), Color32(255, 0, 0, 0));
    EXPECT_EQ(Color32(10, 20, 30, 40).ToColor(), Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f));
}

TEST(Rect, EdgesContainsOverlaps) {
    const Rect r{1, 2, 4, 6};
    EXPECT_EQ(r.XMax(), 5.0f);
    EXPECT_EQ(r.YMax(), 8.0f);
    EXPECT_EQ(r.Center(), Vector2(3, 5));
    EXPECT_EQ(r, Rect::MinMaxRect(1, 2, 5, 8));
    EXPECT_TRUE(r.Contains(Vector2{1, 2}));
    // The maximum edge is outside while the minimum corner above is inside, so of two rectangles
    // side by side just one holds a point on their border.
    EXPECT_FALSE(r.Contains(Vector2{5, 2}));
    EXPECT_FALSE(r.Contains(Vector2{0.9f, 3}));
    EXPECT_TRUE(r.Overlaps(Rect{4, 7, 10, 10}));
    EXPECT_FALSE(r.Overlaps(Rect{5, 2, 1, 1}));  // touching edges only
}

TEST(Bounds, ContainsEncapsulateIntersects) {
    // FromCenterSize takes the full size, whereas the brace form used further down takes half
    // sizes.
    Bounds b = Bounds::FromCenterSize(Vector3::Zero(), Vector3{2, 2, 2});
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    EXPECT_TRUE(b.Contains(Vector3{1, 1, 1}));
    EXPECT_FALSE(b.Contains(Vector3{1.01f, 0, 0}));
    // The point is clamped on each axis separately, so y, already inside, keeps its 0.5.
    EXPECT_EQ(b.ClosestPoint(Vector3{5, 0.5f, -3}), Vector3(1, 0.5f, -1));
    EXPECT_EQ(b.ClosestPoint(Vector3{0.2f, 0.3f, 0.4f}), Vector3(0.2f, 0.3f, 0.4f));

    // b keeps growing from here on, and the later checks depend on it: this point stretches x to
    // 3, and the next box lowers y to -5 - 1 = -6.
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    b.Encapsulate(Bounds{{0, -5, 0}, {1, 1, 1}});
    EXPECT_EQ(b.Min(), Vector3(-1, -6, -1));

    EXPECT_TRUE(b.Intersects(Bounds{{4, 0, 0}, {1, 1, 1}}));
    EXPECT_TRUE(b.Intersects(Bounds{{4.5f, 0, 0}, {1.5f, 1, 1}}));  // touching faces count
    // b ends at x = 3 and this box starts at 4.5, which leaves a gap.
    EXPECT_FALSE(b.Intersects(Bounds{{5.5f, 0, 0}, {1, 1, 1}}));

    Bounds e{{0, 0, 0}, {1, 1, 1}};
    // The amount is added to the full size, so each side moves out by 1 and the size goes from 2
    // to 4.
    e.Expand(2.0f);
    EXPECT_EQ(e.Size(), Vector3(4, 4, 4));
    e.SetMinMax(Vector3{0, 0, 0}, Vector3{2, 4, 6});
    EXPECT_EQ(e.center, Vector3(1, 2, 3));
    EXPECT_EQ(e.extents, Vector3(1, 2, 3));
}
