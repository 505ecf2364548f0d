#pragma once
// A UI text label: plain text in the rectangle with a font size, style, colour and alignment.
// (The getter is GetText() because a member cannot share the class's name.)
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace fl {

enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic {
    FL_OBJECT(Text, Graphic)
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string_view text);
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    fl::FontStyle FontStyle() const { return m_FontStyle; }
    void SetFontStyle(fl::FontStyle s);
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a);
    bool Wrap() const { return m_Wrap; }
    void SetWrap(bool wrap);
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float s);

    // The styled spans of the current text (one span for plain text).
    const std::vector<TextSpan>& Spans() const { return m_Spans; }
    // The text without markup (for plain text, the text itself).
    std::string_view DisplayText() const { return m_Display; }
    // The runs of the last layout, relative to the rectangle's top-left corner.
    const std::vector<TextRun>& Layout(Vector2 boxSize) const;
    Vector2 PreferredSize() const;

    void Populate(UiDrawList& list, const Matrix4x4& toScreen, const Rect& rect, const Rect& clip) const override;
    void OnAfterLoad() override;

    template <class V>
    void Fields(V& v) {
        v("m_Text", m_Text);
        v("m_FontSize", m_FontSize);
        v("m_FontStyle", m_FontStyle);
        v("m_Alignment", m_Alignment);
        v("m_Wrap", m_Wrap);
        v("m_LineSpacing", m_LineSpacing);
    }

protected:
    // Turns m_Text into m_Display and m_Spans. Plain text: one span, the text as it is.
    virtual void Parse();
    void Changed();

    std::string m_Text;
    static constexpr size_t kDisplayReserve = 64;
    static constexpr size_t kSpanReserve = 8;
    static constexpr size_t kRunReserve = 16;
    std::string m_Display;
    std::vector<TextSpan> m_Spans;

private:
    int m_FontSize = 14;
    fl::FontStyle m_FontStyle = fl::FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_Wrap = true;
    float m_LineSpacing = 1;

    // Layout cache: redone only when the text, the style or the box changes.
    mutable std::vector<TextRun> m_Runs;
    mutable Vector2 m_LaidOutBox{-1, -1};
    mutable uint32_t m_LaidOutGeneration = 0;
    mutable bool m_LayoutDirty = true;
};

}  // namespace fl
