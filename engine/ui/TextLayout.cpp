/*
 * Breaks text into words, packs the words into lines as runs, then shifts the runs to their
 * aligned places. The byte loop in LayoutText gathers pieces of a word, flushWord turns them into
 * runs with x counted from the line start, and endLine records where each line begins. Only when
 * all lines are known can the second pass compute the block height and set the vertical positions.
 * Every width goes through TextMetrics::Width, so the installed hook and its generation counter
 * are state shared by all callers.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

namespace fl {

namespace {
TextMetrics::WidthFunction g_Width = nullptr;
// Starts at 1, so a cache that starts at generation 0, as Text's does, does not match before its
// first layout.
uint32_t g_Generation = 1;

// A word can cross spans: "ab" in bold followed by "cd" in plain is one unbreakable word of two
// pieces.
struct Piece {
    int span;
    uint32_t begin, end;
};
// A line stores only its first run; it ends where the next line's runs begin, or at the end of the
// run list.
struct LineInfo {
    size_t firstRun;
    float width;
    float maxSize;
};

int CountCodePoints(std::string_view s) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9
    // count as one character.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void TextMetrics::SetWidthFunction(WidthFunction f) {
    g_Width = f;
    ++g_Generation;
}

uint32_t TextMetrics::Generation() { return g_Generation; }

float TextMetrics::EstimateWidth(std::string_view text, float size, bool bold) {
    return static_cast<float>(CountCodePoints(text)) * size * (bold ? 0.6f : 0.55f);
}

float TextMetrics::Width(std::string_view text, float size, bool bold) {
    if (text.empty()) return 0;
    return g_Width ? g_Width(text, size, bold) : EstimateWidth(text, size, bold);
}

Vector2 LayoutText(std::string_view text, const TextSpan* spans, int spanCount, const TextLayoutSettings& settings,
                   std::vector<TextRun>& out) {
    out.clear();
    // Scratch lists keep their capacity between calls (UI code runs on the main thread only).
    static std::vector<Piece> word;
    static std::vector<LineInfo> lines;
    word.clear();
    lines.clear();

    TextSpan whole;
    whole.length = static_cast<uint32_t>(text.size());
    if (spanCount <= 0) {
        spans = &whole;
        spanCount = 1;
    }
    auto sizeOf = [&](int si) { return spans[si].size > 0 ? spans[si].size : settings.fontSize; };
    auto boldOf = [&](int si) { return spans[si].bold || settings.bold; };
    auto widthOf = [&](int si, uint32_t a, uint32_t b) { return TextMetrics::Width(text.substr(a, b - a), sizeOf(si), boldOf(si)); };

    float x = 0;
    float trailing = 0;  // width of the spaces that end the line so far
    size_t lineFirst = 0;
    float lineMax = 0;
    bool lineHasContent = false;

    auto endLine = [&]() {
        float width = x - trailing;
        // Trailing spaces do not count for alignment: trim them off the last run.
        if (out.size() > lineFirst && trailing > 0) {
            TextRun& last = out.back();
            while (last.length > 0 && text[last.offset + last.length - 1] == ' ') --last.length;
            // With the estimate at size 10, "ab " measures 16.5; its space takes 5.5, which leaves
            // a run 11 wide.
            last.width = std::max(0.0f, last.width - trailing);
        }
        // A line without runs is recorded too, at the settings' font size, so a blank line keeps
        // its height.
        lines.push_back({lineFirst, std::max(0.0f, width), lineMax > 0 ? lineMax : settings.fontSize});
        lineFirst = out.size();
        x = 0;
        trailing = 0;
        lineMax = 0;
        lineHasContent = false;
    };

    auto flushWord = [&]() {
        if (word.empty()) return;
        float full = 0;
        for (const Piece& p : word) full += widthOf(p.span, p.begin, p.end);
        // The word's own trailing spaces may hang over the edge.
        const Piece& lastPiece = word.back();
        uint32_t trimmedEnd = lastPiece.end;
        while (trimmedEnd > lastPiece.begin && text[trimmedEnd - 1] == ' ') --trimmedEnd;
        const float spaces = trimmedEnd == lastPiece.end ? 0 : widthOf(lastPiece.span, trimmedEnd, lastPiece.end);
        // Requiring content on the line keeps a word wider than the box from leaving an empty line
        // before it. The 0.01 absorbs rounding. With a box 50 wide and x at 30, a word of 22
        // reaches 52 and moves down.
        if (settings.wrap && lineHasContent && x + (full - spaces) > settings.box.x + 0.01f) endLine();
        for (const Piece& p : word) {
            const float w = widthOf(p.span, p.begin, p.end);
            if (out.size() > lineFirst) {
                TextRun& last = out.back();
                // Runs join only when their bytes touch; a skipped '\r' leaves a gap and so starts
                // a new run.
                if (last.offset + last.length == p.begin &&
                    last.size == sizeOf(p.span) && last.bold == boldOf(p.span) &&
                    last.hasColor == spans[p.span].hasColor && (!last.hasColor || last.color == spans[p.span].color)) {
                    last.length += p.end - p.begin;
                    last.width += w;
                    x += w;
                    continue;
                }
            }
            TextRun& r = out.emplace_back();
            r.offset = p.begin;
            r.length = p.end - p.begin;
            r.x = x;
            r.width = w;
            r.size = sizeOf(p.span);
            r.bold = boldOf(p.span);
            r.hasColor = spans[p.span].hasColor;
            r.color = r.hasColor ? spans[p.span].color : settings.color;
            lineMax = std::max(lineMax, r.size);
            x += w;
        }
        trailing = spaces;
        lineHasContent = true;
        word.clear();
    };

    for (int si = 0; si < spanCount; ++si) {
        const uint32_t begin = spans[si].offset;
        const uint32_t end = std::min<uint32_t>(begin + spans[si].length, static_cast<uint32_t>(text.size()));
        for (uint32_t pos = begin; pos < end; ++pos) {
            const char c = text[pos];
            if (c == '\n') {
                flushWord();
                endLine();
                continue;
            }
            if (c == '\r') continue;
            if (!word.empty() && word.back().span == si && word.back().end == pos) ++word.back().end;
            else word.push_back({si, pos, pos + 1});
            // A word ends at the last space of a group, so "a  b" splits into "a  " and "b".
            if (c == ' ' && (pos + 1 >= text.size() || text[pos + 1] != ' ')) flushWord();
        }
    }
    // The final word may have no space to flush it. endLine runs even for empty text, so there is
    // at least one line, and a closing '\n' adds a blank one.
    flushWord();
    endLine();

    // Vertical placement: lines stack down from the top; the block sits by the alignment.
    const int a = static_cast<int>(settings.alignment);
    // The anchor numbers form a 3 by 3 grid: MiddleRight is 5, so 5 % 3 = 2 gives 1.0 across and 5
    // / 3 = 1 gives 0.5 down.
    const float hAlign = (a % 3) * 0.5f;
    const float vAlign = (a / 3) * 0.5f;
    const float spacing = std::isfinite(settings.lineSpacing) && settings.lineSpacing > 0 ? settings.lineSpacing : 1;
    float total = 0;
    float widest = 0;
    for (const LineInfo& l : lines) {
        total += TextMetrics::LineHeight(l.maxSize) * spacing;
        widest = std::max(widest, l.width);
    }
    // A block taller than the box gets a negative top unless it is upper-aligned: 30 in a box of
    // 20, centred, starts at -5.
    float top = (settings.box.y - total) * vAlign;
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineInfo& l = lines[li];
        const size_t endRun = li + 1 < lines.size() ? lines[li + 1].firstRun : out.size();
        const float offsetX = (settings.box.x - l.width) * hAlign;
        const float baseline = top + TextMetrics::Ascent(l.maxSize);
        for (size_t r = l.firstRun; r < endRun; ++r) {
            TextRun& run = out[r];
            run.x += offsetX;
            run.baseline = baseline;
            // Mixed sizes share the baseline: beside size 20 text (ascent 18.6), a size 10 run
            // starts 9.3 below the line's top.
            run.top = baseline - TextMetrics::Ascent(run.size);
            run.height = TextMetrics::LineHeight(run.size);
        }
        top += TextMetrics::LineHeight(l.maxSize) * spacing;
    }
    return {widest, total};
}

}  // namespace fl
