#pragma once
// A polyline drawn as a ribbon of triangles. The ribbon is built on the CPU (BuildRibbon) so the
// backend only uploads and draws it. Alignment Ground, the default for this top-down game, lays the
// ribbon flat, facing world up, so a path drawn on the ground keeps its width whatever the camera
// angle; View turns it to face the camera.
//
// A path grows at its end while it is drawn and, turned round for the flight, shrinks at its end as
// it is eaten. The ribbon is kept in step with such changes piece by piece: a vertex depends only on
// its position, its two neighbours and its length along the line from position 0, so a change from
// position k on rewrites the vertices from k - 1 on and nothing before. That holds while nothing
// depends on the line's total length: one width (no curve), one colour and Tile texture mode.
// Otherwise (and after any change of settings, of the transform of a local line, or of the view for
// View alignment) the whole ribbon is built again. Both ways give the same vertices.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/render/GpuSlot.h"
#include "engine/render/Renderer.h"

namespace fl {

enum class LineTextureMode { Stretch, Tile };
enum class LineAlignment { Ground, View };

// A run of LineRibbon::kChunkSegments segments (the last run may be shorter): its box, so a drawer
// can leave out the parts of a long line that are out of view, and what a coarser drawing of it would
// be off by, so a drawer can share vertices between points closer than a pixel on screen.
struct LineRibbonChunk {
    static constexpr int kLevels = 6;  // strides 2, 4, ... 64
    fl::Bounds bounds;
    float step = 0;  // longest edge between neighbouring vertices on the same side, world units
    // Furthest any left-out vertex lies from the edge drawn in its place at stride 2^(l + 1).
    float deviation[kLevels] = {};
};

// Triangle list of a line: two vertices per position (left, right of the direction of travel).
struct LineRibbon {
    std::vector<Vector3> vertices;  // world space
    std::vector<Vector2> uv;        // u along the line, v 0 on the left edge, 1 on the right
    std::vector<Color> colors;
    std::vector<uint32_t> indices;  // three per triangle, wound clockwise seen from the facing side
                                    // (segment i always has the same six, so they never change)
    static constexpr size_t kChunkSegments = 64;
    std::vector<LineRibbonChunk> chunks;

    // Level of detail when drawing. The largest stride (1, 2, 4 ... 64) at which run `chunk` can be
    // drawn with no edge off by more than kDetailPixels, at `pixelsPerUnit` (see PixelsPerUnit); 1,
    // the exact triangles, whenever neighbouring vertices are a pixel or more apart.
    static constexpr float kDetailPixels = 0.5f;
    int ChunkStride(size_t chunk, float pixelsPerUnit) const;
    // Appends the triangles of run `chunk` joining every stride-th position of it, and always its first
    // and last, so neighbouring runs join whatever their strides; at stride 1 they are exactly the run's
    // part of `indices`. Six indices per segment drawn, absolute in the ribbon's vertices.
    void AppendChunkIndices(size_t chunk, int stride, std::vector<uint32_t>& out) const;
};

// At most how many pixels a world-space distance of 1 covers anywhere in `box` (within the view) seen
// through `viewProjection` in a viewport of width x height pixels; infinity when the box reaches the
// camera plane.
float PixelsPerUnit(const fl::Bounds& box, const Matrix4x4& viewProjection, float width, float height);

// Vertices of the ribbon written since a drawer last took them: [begin, end).
struct LineRibbonChanges {
    uint32_t begin = 0, end = 0;
    bool Empty() const { return begin >= end; }
};

class LineRenderer : public Renderer {
    FL_OBJECT(LineRenderer, Renderer)
public:
    template <class V>
    void Fields(V& v) {
        v("Positions", m_Positions);
        v("StartWidth", m_StartWidth);
        v("EndWidth", m_EndWidth);
        v("WidthCurve", m_WidthCurve);
        v("WidthMultiplier", m_WidthMultiplier);
        v("StartColor", m_StartColor);
        v("EndColor", m_EndColor);
        v("TextureMode", m_TextureMode);
        v("Alignment", m_Alignment);
        v("UseWorldSpace", m_UseWorldSpace);
    }

    int PositionCount() const { return static_cast<int>(m_Positions.size()); }
    // Grows with copies of the last position (or zero), shrinks from the end. Negative counts are refused.
    void SetPositionCount(int count);
    // Out-of-range indices log an error and change nothing.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Replaces every position; the count follows the span. Counts as a change from the first
    // position that differs (none when all are the same).
    void SetPositions(std::span<const Vector3> positions);
    // Copies up to out.size() positions; returns how many were copied.
    int GetPositions(std::span<Vector3> out) const;
    const std::vector<Vector3>& Positions() const { return m_Positions; }

    float StartWidth() const { return m_StartWidth; }
    void SetStartWidth(float w);
    float EndWidth() const { return m_EndWidth; }
    void SetEndWidth(float w);
    // Same width along the whole line.
    void SetWidth(float w) {
        SetStartWidth(w);
        SetEndWidth(w);
    }
    // When the curve has keys, width = curve(t) * WidthMultiplier with t 0..1 along the line's length;
    // otherwise start and end widths are interpolated.
    const Curve& WidthCurve() const { return m_WidthCurve; }
    void SetWidthCurve(const Curve& c) {
        m_WidthCurve = c;
        m_Dirty = true;
    }
    float WidthMultiplier() const { return m_WidthMultiplier; }
    void SetWidthMultiplier(float m) {
        m_WidthMultiplier = m;
        m_Dirty = true;
    }
    // Width at fraction t (0..1) of the line's length.
    float WidthAt(float t) const;

    const Color& StartColor() const { return m_StartColor; }
    void SetStartColor(const Color& c) {
        m_StartColor = c;
        m_Dirty = true;
    }
    const Color& EndColor() const { return m_EndColor; }
    void SetEndColor(const Color& c) {
        m_EndColor = c;
        m_Dirty = true;
    }

    // Stretch maps the texture once over the whole line; Tile repeats it every world unit of length
    // (the material's main texture scale then sets repeats per unit).
    LineTextureMode TextureMode() const { return m_TextureMode; }
    void SetTextureMode(LineTextureMode m) {
        m_TextureMode = m;
        m_Dirty = true;
    }
    LineAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(LineAlignment a) {
        m_Alignment = a;
        m_Dirty = true;
    }
    // Positions are world points, or local to the transform when false.
    bool UseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool w) {
        m_UseWorldSpace = w;
        m_BoundsCount = -1;
        m_Dirty = true;
    }

    // Builds the ribbon in world space. `viewPosition` is the camera position (View alignment only).
    // Reuses its buffers, so steady-state frames allocate nothing; when nothing changed since the last
    // build (settings, positions, the transform for local positions, the view for View alignment) it
    // returns the last ribbon at once.
    const LineRibbon& BuildRibbon(const Vector3& viewPosition = Vector3::Zero());
    const LineRibbon& Ribbon() const { return m_Ribbon; }
    // The vertices the builds wrote since the last call (within the current ribbon), for a drawer
    // that keeps a copy of the ribbon on the GPU; the next call starts afresh.
    LineRibbonChanges TakeRibbonChanges();
    // Where the GL backend keeps its copy of the ribbon.
    GpuSlot& Gpu() const { return m_Gpu; }

    // Around every position (world-space lines keep the box while the line shrinks by at most half or
    // gains points, so a line eaten one point per step costs O(1) per visibility test; the box may then
    // be larger than the line, never smaller).
    fl::Bounds Bounds() const override;
    void OnAfterLoad() override {
        m_BoundsCount = -1;
        m_Dirty = true;
    }
    bool HasContent() const override { return m_Positions.size() >= 2; }
    const char* DefaultShaderName() const override { return "Sprites/Default"; }

private:
    Vector3 WorldPosition(int i) const;
    // True when no vertex depends on the line's total length (see the top of this file).
    bool LengthFree() const;
    // Box, longest step and deviations of run c, from its vertices.
    static void MeasureChunk(LineRibbon& r, size_t c);
    void PositionsChangedFrom(int index) { m_ChangedFrom = std::min(m_ChangedFrom, index); }

    std::vector<Vector3> m_Positions;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
    Curve m_WidthCurve;
    float m_WidthMultiplier = 1.0f;
    Color m_StartColor = Color::White();
    Color m_EndColor = Color::White();
    LineTextureMode m_TextureMode = LineTextureMode::Stretch;
    LineAlignment m_Alignment = LineAlignment::Ground;
    bool m_UseWorldSpace = true;
    LineRibbon m_Ribbon;
    bool m_Dirty = true;      // something the whole ribbon depends on changed since it was built
    int m_ChangedFrom = INT_MAX;  // first position changed, added or removed since the last build
    int m_BuiltCount = 0;         // positions of the last build
    uint32_t m_TakenBegin = 0, m_TakenEnd = 0;  // vertices written since TakeRibbonChanges
    mutable GpuSlot m_Gpu;
    Matrix4x4 m_BuiltMatrix;  // transform of the last build (local positions)
    Vector3 m_BuiltView;      // view position of the last build (View alignment)
    std::vector<Vector3> m_World;    // scratch: positions in world space
    std::vector<float> m_Distances;  // length along the line at each position, as last built
    std::vector<Vector3> m_Sides;    // side vector of each position, as last built
    mutable Vector3 m_BoundsMin, m_BoundsMax;  // box around the positions (world-space lines)
    mutable int m_BoundsCount = -1;            // positions when the box was computed; -1: none
};

}  // namespace fl
