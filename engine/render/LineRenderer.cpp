#include "engine/render/LineRenderer.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(LineRenderer)

namespace {
bool ValidWidth(float w) { return std::isfinite(w) && w >= 0.0f; }
}  // namespace

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Error("LineRenderer.PositionCount: " + std::to_string(count) + " is negative", this);
        return;
    }
    const Vector3 fill = m_Positions.empty() ? Vector3::Zero() : m_Positions.back();
    // Growing repeats the last position, which the box holds already; shrinking keeps the box until
    // less than half of the line it was made for is left.
    if (m_Positions.empty() || count * 2 < m_BoundsCount) m_BoundsCount = -1;
    PositionsChangedFrom(std::min(count, PositionCount()));
    m_Positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside 0.." +
                       std::to_string(PositionCount() - 1),
                   this);
        return;
    }
    if (!position.IsFinite()) {
        Log::Error("LineRenderer.SetPosition: position " + std::to_string(index) + " is not finite", this);
        return;
    }
    m_Positions[static_cast<size_t>(index)] = position;
    PositionsChangedFrom(index);
    if (m_BoundsCount >= 0) {
        m_BoundsMin = Vector3::Min(m_BoundsMin, position);
        m_BoundsMax = Vector3::Max(m_BoundsMax, position);
    }
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer.GetPosition: index " + std::to_string(index) + " is outside 0.." +
                       std::to_string(PositionCount() - 1),
                   this);
        return Vector3::Zero();
    }
    return m_Positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    for (size_t i = 0; i < positions.size(); ++i)
        if (!positions[i].IsFinite()) {
            Log::Error("LineRenderer.SetPositions: position " + std::to_string(i) + " is not finite; nothing changed",
                       this);
            return;
        }
    // Only what differs from the line as it was is built again: a path set again with its start
    // unchanged (a drawer that shows all its points every frame) costs what appending costs.
    const size_t shared = std::min(positions.size(), m_Positions.size());
    size_t same = 0;
    while (same < shared && std::memcmp(&positions[same], &m_Positions[same], sizeof(Vector3)) == 0) ++same;
    if (same == positions.size() && same == m_Positions.size()) return;
    m_Positions.assign(positions.begin(), positions.end());
    PositionsChangedFrom(static_cast<int>(same));
    m_BoundsCount = -1;
}

int LineRenderer::GetPositions(std::span<Vector3> out) const {
    const size_t n = std::min(out.size(), m_Positions.size());
    std::copy_n(m_Positions.begin(), n, out.begin());
    return static_cast<int>(n);
}

void LineRenderer::SetStartWidth(float w) {
    if (!ValidWidth(w)) {
        Log::Error("LineRenderer.StartWidth: " + std::to_string(w) + " must be 0 or more", this);
        return;
    }
    m_StartWidth = w;
    m_Dirty = true;
}

void LineRenderer::SetEndWidth(float w) {
    if (!ValidWidth(w)) {
        Log::Error("LineRenderer.EndWidth: " + std::to_string(w) + " must be 0 or more", this);
        return;
    }
    m_EndWidth = w;
    m_Dirty = true;
}

float LineRenderer::WidthAt(float t) const {
    if (!m_WidthCurve.Keys().empty()) return Mathf::Max(0.0f, m_WidthCurve.Evaluate(t) * m_WidthMultiplier);
    return Mathf::Lerp(m_StartWidth, m_EndWidth, t);
}

Vector3 LineRenderer::WorldPosition(int i) const {
    const Vector3& p = m_Positions[static_cast<size_t>(i)];
    if (m_UseWorldSpace || !GetTransform()) return p;
    return GetTransform()->TransformPoint(p);
}

bool LineRenderer::LengthFree() const {
    return m_WidthCurve.Keys().empty() && m_StartWidth == m_EndWidth && m_StartColor == m_EndColor &&
           m_TextureMode == LineTextureMode::Tile;
}

LineRibbonChanges LineRenderer::TakeRibbonChanges() {
    const uint32_t size = static_cast<uint32_t>(m_Ribbon.vertices.size());
    LineRibbonChanges c{std::min(m_TakenBegin, size), std::min(m_TakenEnd, size)};
    m_TakenBegin = m_TakenEnd = 0;
    return c;
}

const LineRibbon& LineRenderer::BuildRibbon(const Vector3& viewPosition) {
    LineRibbon& r = m_Ribbon;
    const bool local = !m_UseWorldSpace && GetTransform();
    const Matrix4x4 toWorld = local ? GetTransform()->LocalToWorldMatrix() : Matrix4x4::Identity();
    const bool view = m_Alignment == LineAlignment::View;
    const bool moved = (local && toWorld != m_BuiltMatrix) || (view && viewPosition != m_BuiltView);
    if (!m_Dirty && !moved && m_ChangedFrom == INT_MAX) return r;

    const int n = PositionCount();
    // The first position whose vertices are written again: the one before the first change (its
    // side and mitre follow the next position), or all of them.
    int from = 0;
    if (!m_Dirty && !moved && m_BuiltCount >= 2 && LengthFree()) from = std::max(0, std::min(m_ChangedFrom, n) - 1);
    m_Dirty = false;
    m_ChangedFrom = INT_MAX;
    m_BuiltCount = n;
    m_BuiltMatrix = toWorld;
    m_BuiltView = viewPosition;

    if (n < 2) {
        r.chunks.clear();
        r.vertices.clear();
        r.uv.clear();
        r.colors.clear();
        r.indices.clear();
        return r;
    }
    const size_t count = static_cast<size_t>(n);
    const size_t first = static_cast<size_t>(from);
    // Sizes only change when the point count does; the buffers keep their capacity.
    r.vertices.resize(count * 2);
    r.uv.resize(count * 2);
    r.colors.resize(count * 2);
    r.indices.resize((count - 1) * 6);
    const size_t segments = count - 1, K = LineRibbon::kChunkSegments;
    r.chunks.resize((segments + K - 1) / K);
    m_World.resize(count);
    m_Distances.resize(count);
    m_Sides.resize(count);
    const uint32_t written = static_cast<uint32_t>(first * 2);
    m_TakenBegin = m_TakenBegin < m_TakenEnd ? std::min(m_TakenBegin, written) : written;
    m_TakenEnd = static_cast<uint32_t>(count * 2);

    if (!local) {
        std::copy(m_Positions.begin() + from, m_Positions.end(), m_World.begin() + from);
    } else {
        for (size_t i = first; i < count; ++i) m_World[i] = toWorld.MultiplyPoint3x4(m_Positions[i]);
    }
    if (first == 0) m_Distances[0] = 0;
    for (size_t i = std::max<size_t>(first, 1); i < count; ++i)
        m_Distances[i] = m_Distances[i - 1] + Vector3::Distance(m_World[i - 1], m_World[i]);
    const float total = m_Distances[count - 1];
    const bool ground = !view;

    // Side vector of the segment from point i to i + 1, perpendicular to the facing normal there.
    auto segmentSide = [&](size_t i) {
        const Vector3 d = m_World[i + 1] - m_World[i];
        if (ground) return Vector3(d.z, 0, -d.x).Normalized();  // Cross(up, d)
        return Vector3::Cross((viewPosition - m_World[i]).Normalized(), d).Normalized();
    };

    Vector3 lastSide = first > 0 ? m_Sides[first - 1] : Vector3::Right();
    Vector3 before = first > 0 ? segmentSide(first - 1) : Vector3::Zero();
    for (size_t i = first; i < count; ++i) {
        const Vector3 after = i + 1 < count ? segmentSide(i) : Vector3::Zero();
        Vector3 side = (before + after).Normalized();
        float miter = 1.0f;
        if (side == Vector3::Zero()) {
            // Coincident points, a segment along the facing normal, or a U-turn: keep the last direction.
            side = after != Vector3::Zero() ? after : (before != Vector3::Zero() ? before : lastSide);
        } else {
            // Widen the joint so both segments keep their width; limited so sharp turns do not spike.
            const Vector3& ref = after != Vector3::Zero() ? after : before;
            miter = 1.0f / Mathf::Max(Vector3::Dot(side, ref), 0.5f);
        }
        lastSide = side;
        m_Sides[i] = side;
        before = after;

        const float t = total > 0 ? m_Distances[i] / total : float(i) / float(count - 1);
        const float half = WidthAt(t) * 0.5f * miter;
        const float u = m_TextureMode == LineTextureMode::Stretch ? t : m_Distances[i];
        const Color c = Color::Lerp(m_StartColor, m_EndColor, t);
        const Vector3& p = m_World[i];
        r.vertices[i * 2] = p - side * half;
        r.vertices[i * 2 + 1] = p + side * half;
        r.uv[i * 2] = {u, 0.0f};
        r.uv[i * 2 + 1] = {u, 1.0f};
        r.colors[i * 2] = c;
        r.colors[i * 2 + 1] = c;
        if (i + 1 < count) {
            const uint32_t l0 = static_cast<uint32_t>(i * 2), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
            uint32_t* tri = &r.indices[i * 6];
            tri[0] = l0;
            tri[1] = l1;
            tri[2] = r0;
            tri[3] = r0;
            tri[4] = l1;
            tri[5] = r1;
        }
    }
    // Every run holding a segment that touches a written vertex.
    for (size_t c = (first > 0 ? first - 1 : 0) / K; c < r.chunks.size(); ++c) {
        const size_t v0 = c * K * 2, v1 = std::min((c + 1) * K, segments) * 2 + 2;
        Vector3 lo = r.vertices[v0], hi = lo;
        for (size_t v = v0 + 1; v < v1; ++v) {
            lo = Vector3::Min(lo, r.vertices[v]);
            hi = Vector3::Max(hi, r.vertices[v]);
        }
        r.chunks[c] = fl::Bounds::FromMinMax(lo, hi);
    }
    return r;
}

fl::Bounds LineRenderer::Bounds() const {
    const int n = PositionCount();
    if (n == 0) return fl::Bounds{GetTransform() ? GetTransform()->Position() : Vector3::Zero(), Vector3::Zero()};
    Vector3 lo, hi;
    if (m_UseWorldSpace && m_BoundsCount >= 0) {
        lo = m_BoundsMin;
        hi = m_BoundsMax;
    } else {
        lo = hi = WorldPosition(0);
        for (int i = 0; i < n; ++i) {
            const Vector3 p = WorldPosition(i);
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
        }
        if (m_UseWorldSpace) {
            m_BoundsMin = lo;
            m_BoundsMax = hi;
            m_BoundsCount = n;
        }
    }
    float widest = 0;
    if (!m_WidthCurve.Keys().empty()) {
        for (const CurveKey& k : m_WidthCurve.Keys()) widest = Mathf::Max(widest, k.value * m_WidthMultiplier);
        widest = Mathf::Max(widest, WidthAt(0));
        widest = Mathf::Max(widest, WidthAt(1));
    } else {
        widest = Mathf::Max(m_StartWidth, m_EndWidth);
    }
    // Mitred joints can reach twice the half width.
    fl::Bounds b = fl::Bounds::FromMinMax(lo, hi);
    b.Expand(widest * 2.0f);
    return b;
}

}  // namespace fl
