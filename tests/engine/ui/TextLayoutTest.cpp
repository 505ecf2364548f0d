/*
 * Checks LayoutText on plain strings, with no canvas or font: wrapping, alignment in the box and
 * the replaceable width measure. Runs come back as an offset and length into the source text plus
 * a position. Most expected numbers rest on the built-in width estimate, so a test that installs
 * its own measure must remove it again.
 */
#include <gtest/gtest.h>

#include "engine/ui/TextLayout.h"

namespace fl::test {
namespace {

// With the built-in estimate every character is 0.55 em wide: at size 10, 5.5 units.
constexpr float kChar = 5.5f;

TEST(TextLayout, WrapsBetweenWordsAndBreaksAtNewlines) {
    TextLayoutSettings s;
    s.fontSize = 10;
    s.box = {kChar * 11, 100};  // room for "hello world" but not more
    std::vector<TextRun> runs;
    const std::string text = "hello world again\nend";
    LayoutText(text, nullptr, 0, s, runs);
    // The first line fills the 55 units exactly. The space at the wrap and the newline belong to
    // no run.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(text.substr(runs[0].offset, runs[0].length), "hello world");
    EXPECT_EQ(text.substr(runs[1].offset, runs[1].length), "again");
    EXPECT_EQ(text.substr(runs[2].offset, runs[2].length), "end");
    EXPECT_LT(runs[0].top, runs[1].top);
    EXPECT_LT(runs[1].top, runs[2].top);
    EXPECT_NEAR(runs[0].width, kChar * 11, 1e-3f);

    s.wrap = false;
    LayoutText(text, nullptr, 0, s, runs);
    // Two runs, not five: the call replaces what the vector held.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text.substr(runs[0].offset, runs[0].length), "hello world again");
}

TEST(TextLayout, AlignmentPlacesLinesInTheBox) {
    struct Case {
        TextAnchor anchor;
        float x;
        float top;
    };
    const float w = kChar * 2;    // "ab"
    const float h = 10 * 1.17f;  // one line
    // With w = 11 and h = 11.7, the centred case gives x 44.5 and top 19.15; top grows downwards.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},
        {TextAnchor::MiddleCenter, (100 - w) / 2, (50 - h) / 2},
        {TextAnchor::LowerRight, 100 - w, 50 - h},
    };
    for (const Case& c : cases) {
        TextLayoutSettings s;
        s.fontSize = 10;
        s.box = {100, 50};
        s.alignment = c.anchor;
        std::vector<TextRun> runs;
        const Vector2 size = LayoutText("ab", nullptr, 0, s, runs);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(size.x, w, 1e-3f);
        EXPECT_NEAR(runs[0].x, c.x, 1e-3f) << int(c.anchor);
        EXPECT_NEAR(runs[0].top, c.top, 1e-3f) << int(c.anchor);
    }
}

TEST(TextLayout, MeasureHookReplacesTheEstimate) {
    TextMetrics::SetWidthFunction([](std::string_view t, float size, bool) { return float(t.size()) * size; });
    TextLayoutSettings s;
    s.fontSize = 2;
    s.box = {100, 100};
    std::vector<TextRun> runs;
    const Vector2 size = LayoutText("abcd", nullptr, 0, s, runs);
    TextMetrics::SetWidthFunction(nullptr);
    // Four characters at size 2 give 8, where the estimate would give 4.4.
    EXPECT_NEAR(size.x, 8, 1e-4f);
}

}  // namespace
}  // namespace fl::test
