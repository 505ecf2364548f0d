#pragma once
// A polyline drawn as a ribbon of triangles. The ribbon is built on the CPU (BuildRibbon) so the
// backend only uploads and draws it. Alignment Ground, the default for this top-down game, lays the
// ribbon flat, facing world up, so a path drawn on the ground keeps its width whatever the camera
// angle; View turns it to face the camera.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/render/Renderer.h"

namespace fl {

enum class LineTextureMode { Stretch, Tile };
enum class LineAlignment { Ground, View };

// Triangle list of a line: two vertices per position (left, right of the direction of travel).
struct LineRibbon {
    std::vector<Vector3> vertices;  // world space
    std::vector<Vector2> uv;        // u along the line, v 0 on the left edge, 1 on the right
    std::vector<Color> colors;
    std::vector<uint32_t> indices;  // three per triangle, wound clockwise seen from the facing side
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
    // Replaces every position; the count follows the span.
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
    bool m_Dirty = true;      // something the ribbon depends on changed since it was built
    Matrix4x4 m_BuiltMatrix;  // transform of the last build (local positions)
    Vector3 m_BuiltView;      // view position of the last build (View alignment)
    std::vector<Vector3> m_World;    // scratch: positions in world space
    std::vector<float> m_Distances;  // scratch: length along the line at each position
    mutable Vector3 m_BoundsMin, m_BoundsMax;  // box around the positions (world-space lines)
    mutable int m_BoundsCount = -1;            // positions when the box was computed; -1: none
};

}  // namespace fl
