/*
 * Splits marked-up text into display text without the recognised tags and a list of spans that
 * give the style of its stretches. One pass looks for '<' and '>' pairs and hands the content of
 * each candidate to tryTag, which changes the list of open tags or refuses it as plain text. Text
 * is appended in pieces, and a piece starts a new span when the style has changed since the last
 * one. The label plugs this in as its Parse step, and the base class lays out the result.
 */
#include "engine/ui/RichTextLabel.h"

#include <charconv>
#include <cmath>

#include "engine/core/FloatChars.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(RichTextLabel)

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case here, because ParseColor lowers the input and not the table.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},  {"blue", 0x0000ff},    {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"gray", 0x808080},   {"grey", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},    {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},     {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one matching pair, so "red" in quotes becomes red; a lone or mismatched quote stays and
// makes the value fail later.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// Writes out just on success. Takes # with 3, 4, 6 or 8 hex digits, or a name from the table in
// upper or lower case.
bool ParseColor(std::string_view v, Color& out) {
    v = Unquote(v);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        const size_t n = v.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        // Alpha stays 1 when the value has 3 or 6 digits.
        float ch[4] = {1, 1, 1, 1};
        const size_t per = n <= 4 ? 1 : 2;
        for (size_t c = 0; c < n / per; ++c) {
            int value = 0;
            for (size_t k = 0; k < per; ++k) {
                const int d = HexDigit(v[c * per + k]);
                if (d < 0) return false;
                value = value * 16 + d;
            }
            // Doubles a single digit: f is 15 * 17 = 255 and 8 is 8 * 17 = 136, so #f80 equals
            // #ff8800.
            if (per == 1) value *= 17;
            ch[c] = static_cast<float>(value) / 255.0f;
        }
        out = Color(ch[0], ch[1], ch[2], ch[3]);
        return true;
    }
    for (const NamedColor& nc : kNamedColors) {
        if (v.size() != std::char_traits<char>::length(nc.name)) continue;
        bool same = true;
        // Setting bit 0x20 lowers ASCII letters. The length test above keeps the index inside the
        // name.
        for (size_t k = 0; k < v.size() && same; ++k) same = (v[k] | 0x20) == nc.name[k];
        if (!same) continue;
        out = Color(((nc.rgb >> 16) & 0xff) / 255.0f, ((nc.rgb >> 8) & 0xff) / 255.0f, (nc.rgb & 0xff) / 255.0f, 1);
        return true;
    }
    return false;
}

bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    float f = 0;
    auto [end, ec] = FloatFromChars(v.data(), v.data() + v.size(), f);
    // The number must use up the whole value, so 12px is refused, as are zero, negative sizes and
    // sizes above 1000.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(f) || f <= 0 || f > 1000) return false;
    out = f;
    return true;
}

enum class TagKind : uint8_t { Bold, Color, Size };
// color has meaning for Color tags and size for Size tags; the other kinds leave them at filler
// values.
struct OpenTag {
    TagKind kind;
    Color color;
    float size;
};

}  // namespace

// "a<b>b</b>c" gives the display text "abc" and three spans at offsets 0, 1 and 2, the middle one
// bold. Offsets and lengths count bytes of display, not of markup.
void ParseRichText(std::string_view markup, std::string& display, std::vector<TextSpan>& spans) {
    display.clear();
    spans.clear();
    // Open tags, innermost last; small and reused.
    static std::vector<OpenTag> open;
    // The list is shared between calls and may still hold tags the previous text left open.
    open.clear();
    bool styleChanged = true;

    // Walks from the outermost tag inwards, so an inner colour or size replaces an outer one.
    auto current = [&]() {
        TextSpan s;
        for (const OpenTag& t : open) {
            if (t.kind == TagKind::Bold) s.bold = true;
            else if (t.kind == TagKind::Color) {
                s.color = t.color;
                s.hasColor = true;
            } else s.size = t.size;
        }
        return s;
    };
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        // With the style unchanged the text extends the last span, so a refused tag does not split
        // the text around it.
        if (styleChanged || spans.empty()) {
            TextSpan s = current();
            s.offset = static_cast<uint32_t>(display.size());
            spans.push_back(s);
            styleChanged = false;
        }
        display.append(text);
        spans.back().length += static_cast<uint32_t>(text.size());
    };
    // Closes the innermost open tag of this kind even when others were opened after it: in
    // "<b><color=red>x</b>y" the y is still red. False means none was open, and the closing tag is
    // shown as text.
    auto close = [&](TagKind kind) {
        for (size_t k = open.size(); k-- > 0;) {
            if (open[k].kind != kind) continue;
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
            styleChanged = true;
            return true;
        }
        return false;
    };
    // Names must match exactly, in lower case and without spaces. On false the open tags are
    // unchanged.
    auto tryTag = [&](std::string_view tag) {
        if (tag == "b") {
            open.push_back({TagKind::Bold, {}, 0});
            styleChanged = true;
            return true;
        }
        if (tag == "/b") return close(TagKind::Bold);
        if (tag == "/color") return close(TagKind::Color);
        if (tag == "/size") return close(TagKind::Size);
        if (tag.starts_with("color=")) {
            Color c;
            if (!ParseColor(tag.substr(6), c)) return false;
            open.push_back({TagKind::Color, c, 0});
            styleChanged = true;
            return true;
        }
        if (tag.starts_with("size=")) {
            float s = 0;
            if (!ParseSize(tag.substr(5), s)) return false;
            open.push_back({TagKind::Size, {}, s});
            styleChanged = true;
            return true;
        }
        return false;
    };

    size_t i = 0;
    size_t textStart = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        const size_t close_ = markup.find('>', i + 1);
        // Without a further '>' there can be no more tags, so the rest is left to the final
        // append.
        if (close_ == std::string_view::npos) break;
        const std::string_view tag = markup.substr(i + 1, close_ - i - 1);
        // A '<' inside means the tag starts later: in "1 < 2 <b>x</b>" the first '<' is text, and
        // the scan goes on to find <b>.
        if (tag.find('<') == std::string_view::npos) {
            // The text before the tag keeps the style from before it.
            append(markup.substr(textStart, i - textStart));
            textStart = i;
            if (tryTag(tag)) {
                i = close_ + 1;
                textStart = i;
                continue;
            }
        }
        ++i;  // not a tag: the '<' is text
    }
    // Flushes the text after the last tag, including an unfinished '<'.
    append(markup.substr(textStart));
}

void RichTextLabel::Parse() { ParseRichText(m_Text, m_Display, m_Spans); }

}  // namespace fl
