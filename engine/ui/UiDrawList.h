#pragma once
// The flattened list of UI drawing for one frame, built at the end of the frame by the UI system and
// read by the drawing backend. Everything is in screen pixels, origin bottom-left, y up.
//
// Items come in drawing order (later items are drawn over earlier ones): canvases by sort order, then
// each canvas depth-first in tree order. A quad item points at a range of triangle vertices that are
// already clipped for filled images (horizontal, vertical and radial fills), so a backend only has to
// draw triangles with one texture. Triangles are not wound in one direction: draw without culling. A text item is one run of one style on one line; its rectangle is
// the line box of the run, its baseline the y of the text baseline.
//
// The list and its buffers keep their capacity between frames: rebuilding it allocates nothing once
// the UI stops growing. Pointers in it are valid for the frame it was built in only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace fl {

class Material;
class Object;
class Texture2D;

// How a filled image reveals itself. Values match the stored field numbers.
enum class ImageType : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// Fill origins per method (stored as an int in Image::FillOrigin).
enum class OriginHorizontal : int { Left = 0, Right = 1 };
enum class OriginVertical : int { Bottom = 0, Top = 1 };
enum class Origin90 : int { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
enum class Origin180 : int { Bottom = 0, Left = 1, Top = 2, Right = 3 };
enum class Origin360 : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

struct UiVertex {
    Vector2 position;  // pixels
    Vector2 uv;        // texture coordinates, (0, 0) bottom-left of the texture
    Color color;
};

struct UiQuad {
    Rect rect;            // axis-aligned bounds of the whole element in pixels
    Vector2 corners[4];   // bottom-left, top-left, top-right, bottom-right in pixels (rotation and scale applied)
    Color color;
    const Texture2D* texture = nullptr;  // none: plain colour
    const Material* material = nullptr;  // none: the default UI drawing
    Rect uv{0, 0, 1, 1};  // texture coordinates of the whole element
    bool filled = false;  // the geometry below is a partial fill of the element
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    uint32_t firstVertex = 0;  // triangles: three vertices each, in UiDrawList::Vertices()
    uint32_t vertexCount = 0;
    Rect clip;                 // pixels; draw nothing outside
    const Object* source = nullptr;  // the graphic that made it
};

struct UiTextRun {
    Rect rect;             // the run's line box in pixels (x, bottom, measured width, line height)
    float baseline = 0;    // y of the baseline in pixels
    float fontSize = 14;   // pixel size to render at (canvas scale and object scale applied)
    Color color;
    bool bold = false;
    Rect clip;             // pixels; the text element's own rectangle
    uint32_t textOffset = 0;  // UTF-8 bytes in UiDrawList::TextBuffer()
    uint32_t textLength = 0;
    const Object* source = nullptr;
};

enum class UiDrawKind : uint8_t { Quad, Text };

struct UiDrawItem {
    UiDrawKind kind;
    uint32_t index;  // into Quads() or TextRuns()
};

class UiDrawList {
public:
    void Clear() {
        m_Items.clear();
        m_Quads.clear();
        m_Runs.clear();
        m_Vertices.clear();
        m_Text.clear();
    }

    const std::vector<UiDrawItem>& Items() const { return m_Items; }
    const std::vector<UiQuad>& Quads() const { return m_Quads; }
    const std::vector<UiTextRun>& TextRuns() const { return m_Runs; }
    const std::vector<UiVertex>& Vertices() const { return m_Vertices; }
    const std::string& TextBuffer() const { return m_Text; }
    std::string_view TextOf(const UiTextRun& run) const { return std::string_view(m_Text).substr(run.textOffset, run.textLength); }

    // Appends a quad; its vertices follow with AddVertex (three per triangle).
    UiQuad& AddQuad() {
        m_Items.push_back({UiDrawKind::Quad, static_cast<uint32_t>(m_Quads.size())});
        UiQuad& q = m_Quads.emplace_back();
        q.firstVertex = static_cast<uint32_t>(m_Vertices.size());
        return q;
    }
    void AddVertex(UiQuad& quad, const UiVertex& v) {
        m_Vertices.push_back(v);
        ++quad.vertexCount;
    }
    UiTextRun& AddText(std::string_view text) {
        m_Items.push_back({UiDrawKind::Text, static_cast<uint32_t>(m_Runs.size())});
        UiTextRun& r = m_Runs.emplace_back();
        r.textOffset = static_cast<uint32_t>(m_Text.size());
        r.textLength = static_cast<uint32_t>(text.size());
        m_Text.append(text);
        return r;
    }

private:
    std::vector<UiDrawItem> m_Items;
    std::vector<UiQuad> m_Quads;
    std::vector<UiTextRun> m_Runs;
    std::vector<UiVertex> m_Vertices;
    std::string m_Text;
};

}  // namespace fl
