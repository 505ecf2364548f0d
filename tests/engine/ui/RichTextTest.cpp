/*
 * Checks rich text markup at two levels: the parser alone, which turns a marked-up string into
 * display text and styled spans, and a label on a canvas, whose styles must arrive as separate
 * text runs in the UI draw list. The parser tests share one helper that cuts the display text by
 * span, so they compare texts and styles instead of offsets. The label test has to step a frame
 * before it reads the draw list, and it swaps a global width function that it must put back.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/RichTextLabel.h"

namespace fl::test {
namespace {

// One parsed span with its text copied out, so it stays usable without the display string.
struct Piece {
    std::string text;
    bool bold = false;
    bool hasColor = false;
    Color color;
    float size = 0;
};

// Span offsets count in the display text, where the tags are already gone, not in the markup. That
// is why the pieces are cut from display.
std::vector<Piece> Parse(std::string_view markup, std::string& display) {
    std::vector<TextSpan> spans;
    ParseRichText(markup, display, spans);
    std::vector<Piece> out;
    for (const TextSpan& s : spans)
        out.push_back({display.substr(s.offset, s.length), s.bold, s.hasColor, s.color, s.size});
    return out;
}

TEST(RichText, TagsStyleTheirTextAndVanish) {
    std::string display;
    auto p = Parse("Level <b>5</b> of <color=#ff0000>ten</color> <size=40>big</size>", display);
    EXPECT_EQ(display, "Level 5 of ten big");
    // The sixth piece is easy to miss: the single space between the colour and size tags is p[4],
    // so "big" is p[5].
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].text, "Level ");
    EXPECT_EQ(p[1].text, "5");
    EXPECT_TRUE(p[1].bold);
    EXPECT_EQ(p[2].text, " of ");
    EXPECT_FALSE(p[2].bold);
    EXPECT_EQ(p[3].text, "ten");
    EXPECT_TRUE(p[3].hasColor);
    EXPECT_EQ(p[3].color, Color::Red());
    EXPECT_EQ(p[5].text, "big");
    EXPECT_EQ(p[5].size, 40);
}

TEST(RichText, NestedTagsCombine) {
    std::string display;
    auto p = Parse("<color=green><b>a<size=10>b</size></b>c</color>", display);
    EXPECT_EQ(display, "abc");
    // Each inner tag adds to the style around it: a is green and bold, b also gets size 10, and c,
    // after the bold closes, keeps only the colour.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[0].bold && p[0].hasColor);
    EXPECT_TRUE(p[1].bold && p[1].size == 10);
    EXPECT_TRUE(!p[2].bold && p[2].hasColor);
    // The name green means 128/255, not the full 1 that #00ff00 gives.
    EXPECT_EQ(p[2].color, Color(0, 128 / 255.0f, 0, 1));
}

TEST(RichText, ColorForms) {
    struct Case {
        const char* markup;
        Color expected;
    } cases[] = {
        {"<color=#00ff00>x</color>", {0, 1, 0, 1}},
        {"<color=#0000ff80>x</color>", {0, 0, 1, 128 / 255.0f}},
        {"<color=#f00>x</color>", {1, 0, 0, 1}},
        {"<color=\"#ffffff\">x</color>", {1, 1, 1, 1}},
        {"<color=Yellow>x</color>", {1, 1, 0, 1}},
    };
    // Eight digits carry alpha last, so 80 becomes 128/255, and three digits are doubled, so f00
    // reads as ff0000. Quotes and capitals in a name make no difference.
    for (const Case& c : cases) {
        std::string display;
        auto p = Parse(c.markup, display);
        ASSERT_EQ(p.size(), 1u) << c.markup;
        EXPECT_EQ(display, "x") << c.markup;
        EXPECT_EQ(p[0].color, c.expected) << c.markup;
    }
}

TEST(RichText, UnknownMalformedAndUnbalancedTagsAreTolerated) {
    struct Case {
        const char* markup;
        const char* display;
    } cases[] = {
        {"<i>x</i>", "<i>x</i>"},                       // unknown tags stay as text
        {"<color=#12>x</color>", "<color=#12>x</color>"},  // bad colour: shown, and its closer closes nothing
        {"<color=notacolour>x", "<color=notacolour>x"},
        {"<size=-3>x</size>", "<size=-3>x</size>"},
        {"a</b>b", "a</b>b"},                            // closing without opening
        {"<b>open to the end", "open to the end"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<b", "<b"},
        {"<<b>x</b>", "<x"},
        {"", ""},
    };
    // In "<<b>x</b>" the first bracket stays as text and the tag after it still counts, which
    // leaves "<x".
    for (const Case& c : cases) {
        std::string display;
        Parse(c.markup, display);
        EXPECT_EQ(display, c.display) << c.markup;
    }
    std::string display;
    // The table compares display text only; this checks that a tag left open styles everything up
    // to the end.
    auto p = Parse("<b>open to the end", display);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].bold);
}

class RichTextLabelTest : public UiTest {};

TEST_F(RichTextLabelTest, LabelDrawsRunsPerStyle) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas->GetTransform(), "Label", {0, 0}, {600, 100});
    auto* label = rt->GetSceneObject()->AddComponent<RichTextLabel>();
    label->SetFontSize(20);
    label->SetColor(Color::White());
    label->SetText("Level <color=#ff0000><b>5</b></color>");
    EXPECT_EQ(label->GetText(), "Level <color=#ff0000><b>5</b></color>");
    EXPECT_EQ(label->DisplayText(), "Level 5");
    Step();
    // Held by reference, so the same list shows the new layout after the second Step.
    const UiDrawList& list = UiSystem::Get().DrawList();
    ASSERT_EQ(list.TextRuns().size(), 2u);
    EXPECT_EQ(list.TextOf(list.TextRuns()[0]), "Level ");
    EXPECT_EQ(list.TextRuns()[0].color, Color::White());
    EXPECT_FALSE(list.TextRuns()[0].bold);
    EXPECT_EQ(list.TextOf(list.TextRuns()[1]), "5");
    EXPECT_EQ(list.TextRuns()[1].color, Color::Red());
    EXPECT_TRUE(list.TextRuns()[1].bold);
    // The second run starts where the first ends, on the same baseline.
    EXPECT_NEAR(list.TextRuns()[1].rect.x, list.TextRuns()[0].rect.XMax(), 1e-3f);
    EXPECT_EQ(list.TextRuns()[1].baseline, list.TextRuns()[0].baseline);

    // A new measure (the backend's font arriving) lays the text out again.
    TextMetrics::SetWidthFunction([](std::string_view t, float size, bool) { return float(t.size()) * size; });
    Step();
    // "Level " has six characters, each now one full font size wide: 6 * 20 = 120.
    EXPECT_NEAR(list.TextRuns()[0].rect.width, 6 * 20, 1e-3f);
    TextMetrics::SetWidthFunction(nullptr);

    // A plain text shows tags as they are.
    auto* plain = MakeRect(canvas->GetTransform(), "Plain", {0, -200}, {600, 100})->GetSceneObject()->AddComponent<Text>();
    plain->SetText("<b>x</b>");
    EXPECT_EQ(plain->DisplayText(), "<b>x</b>");
}

}  // namespace
}  // namespace fl::test
