/*
 * Holds a label's text and style, lays it out when needed and hands the resulting runs to the draw
 * list. Parse turns m_Text into m_Display and m_Spans, Layout turns those into cached runs, and
 * Populate maps the runs to screen space. Setters merely mark the layout dirty, so several changes
 * in a row cost one layout. A subclass can replace Parse as long as its spans refer to m_Display.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace fl {

FL_REGISTER(Text)

void Text::SetText(std::string_view text) {
    // Empty spans mean the text may not have been parsed yet, so even an equal text goes through
    // then.
    if (text == m_Text && !m_Spans.empty()) return;
    m_Text.assign(text);
    Changed();
}

void Text::SetFontSize(int size) {
    if (size < 1 || size > 1000) {
        Log::Error("Text: font size must be 1..1000, got " + std::to_string(size), this);
        return;
    }
    m_FontSize = size;
    m_LayoutDirty = true;
}

void Text::SetFontStyle(fl::FontStyle s) {
    m_FontStyle = s;
    m_LayoutDirty = true;
}

void Text::SetAlignment(TextAnchor a) {
    m_Alignment = a;
    m_LayoutDirty = true;
}

void Text::SetWrap(bool wrap) {
    m_Wrap = wrap;
    m_LayoutDirty = true;
}

void Text::SetLineSpacing(float s) {
    if (!std::isfinite(s)) return;
    m_LineSpacing = s;
    m_LayoutDirty = true;
}

// For changes to the text itself. Style setters set just the dirty flag, because this class's
// Parse does not depend on them.
void Text::Changed() {
    Parse();
    m_LayoutDirty = true;
}

void Text::OnAfterLoad() {
    // Room, made with the scene, for the texts a label is given later (a level number, an amount)
    // and for their runs: a screen opening or a count ticking then lays out without the heap.
    m_Display.reserve(std::max<size_t>(m_Text.size(), kDisplayReserve));
    m_Spans.reserve(kSpanReserve);
    m_Runs.reserve(kRunReserve);
    Changed();
}

void Text::Parse() {
    m_Display.assign(m_Text);
    // One span covers the whole text. It exists even for an empty text, with length 0, which marks
    // the text as parsed.
    m_Spans.resize(1);
    m_Spans[0] = TextSpan{};
    m_Spans[0].length = static_cast<uint32_t>(m_Display.size());
}

// Reuses the cached runs until a setter, the box size or the TextMetrics generation changes. The
// returned reference is to the cache itself, so a later layout changes what it shows.
const std::vector<TextRun>& Text::Layout(Vector2 boxSize) const {
    if (m_Spans.empty()) const_cast<Text*>(this)->Parse();
    if (m_LayoutDirty || boxSize.x != m_LaidOutBox.x || boxSize.y != m_LaidOutBox.y ||
        m_LaidOutGeneration != TextMetrics::Generation()) {
        TextLayoutSettings s;
        s.box = boxSize;
        s.fontSize = static_cast<float>(m_FontSize);
        s.bold = m_FontStyle == fl::FontStyle::Bold || m_FontStyle == fl::FontStyle::BoldAndItalic;
        s.alignment = m_Alignment;
        s.wrap = m_Wrap;
        s.lineSpacing = m_LineSpacing;
        LayoutText(m_Display, m_Spans.data(), static_cast<int>(m_Spans.size()), s, m_Runs);
        m_LaidOutBox = boxSize;
        m_LaidOutGeneration = TextMetrics::Generation();
        m_LayoutDirty = false;
    }
    return m_Runs;
}

Vector2 Text::PreferredSize() const {
    TextLayoutSettings s;
    // With a huge box and no wrapping, the text takes its natural width. The runs go to a scratch
    // list, which leaves the cached layout for the real box intact.
    s.box = {1e9f, 1e9f};
    s.fontSize = static_cast<float>(m_FontSize);
    s.wrap = false;
    static std::vector<TextRun> scratch;
    if (m_Spans.empty()) const_cast<Text*>(this)->Parse();
    return LayoutText(m_Display, m_Spans.data(), static_cast<int>(m_Spans.size()), s, scratch);
}

void Text::Populate(UiDrawList& list, const Matrix4x4& toScreen, const Rect& rect, const Rect& clip) const {
    const std::vector<TextRun>& runs = Layout(rect.Size());
    const Vector3 axisX = toScreen.MultiplyVector({1, 0, 0});
    const Vector3 axisY = toScreen.MultiplyVector({0, 1, 0});
    // The lengths of the transformed unit axes give the scale without the rotation.
    const float sx = axisX.Magnitude();
    const float sy = axisY.Magnitude();
    const float alpha = Color().a;
    for (const TextRun& run : runs) {
        if (run.length == 0) continue;
        // Layout measures down from the top, while the rectangle's y points up: with YMax 50, top
        // 10 and height 20 the lower edge is at 20.
        const Vector3 bottomLeft = toScreen.MultiplyPoint3x4({rect.XMin() + run.x, rect.YMax() - run.top - run.height, 0});
        const Vector3 base = toScreen.MultiplyPoint3x4({rect.XMin() + run.x, rect.YMax() - run.baseline, 0});
        // Run offsets count in m_Display, which may be shorter than m_Text once markup is removed.
        UiTextRun& out = list.AddText(std::string_view(m_Display).substr(run.offset, run.length));
        out.rect = Rect(bottomLeft.x, bottomLeft.y, run.width * sx, run.height * sy);
        out.baseline = base.y;
        // Font size follows the vertical scale: 20 at a scale of 1.5 is drawn at 30.
        out.fontSize = run.size * sy;
        // Marked-up colours keep their hue but fade with the element.
        out.color = run.hasColor ? fl::Color(run.color.r, run.color.g, run.color.b, run.color.a * alpha) : Color();
        out.bold = run.bold;
        out.clip = clip;
        out.source = this;
    }
}

}  // namespace fl
