#pragma once
// Lays styled text out in a box: lines break at '\n' and, when wrapping, between words; lines are
// placed by the alignment. Widths come from a measuring hook the drawing backend installs (the real
// font); without one a fixed-advance estimate is used, so layout works headless and in tests.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace fl {

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// One stretch of text with one style. Offsets are bytes into the text being laid out.
struct TextSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
    fl::Color color;
    bool hasColor = false;  // else the element's colour
    float size = 0;         // 0: the element's font size
    bool bold = false;
};

// One piece of one line with one style, placed relative to the box's top-left corner (y down).
struct TextRun {
    uint32_t offset = 0;
    uint32_t length = 0;
    float x = 0;        // left edge
    float top = 0;      // top of the line box, measured down from the box top
    float width = 0;
    float height = 0;   // line height
    float baseline = 0; // baseline, measured down from the box top
    float size = 0;
    fl::Color color;        // the span's colour, else the settings' colour
    bool hasColor = false;  // the span gave its own colour
    bool bold = false;
};

class TextMetrics {
public:
    // Width of UTF-8 text at a pixel size; the backend installs the real font's measure.
    using WidthFunction = float (*)(std::string_view text, float size, bool bold);
    static void SetWidthFunction(WidthFunction f);
    // Changes whenever the measure changes, so cached layouts know to be redone.
    static uint32_t Generation();
    static float Width(std::string_view text, float size, bool bold);
    // The estimate used without a font: 0.55 em per character (0.6 bold).
    static float EstimateWidth(std::string_view text, float size, bool bold);
    static float LineHeight(float size) { return size * 1.17f; }
    static float Ascent(float size) { return size * 0.93f; }
};

struct TextLayoutSettings {
    Vector2 box;  // width and height of the box
    float fontSize = 14;
    fl::Color color = fl::Color::White();
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
};

// Clears `out` and fills it; returns the size of the laid-out text block. Spans must cover the text in
// order; none means the whole text in the settings' style.
Vector2 LayoutText(std::string_view text, const TextSpan* spans, int spanCount, const TextLayoutSettings& settings,
                   std::vector<TextRun>& out);

}  // namespace fl
