#include "engine/render/LineRenderer.h"

#include <cmath>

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
    m_Positions.assign(positions.begin(), positions.end());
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
}

void LineRenderer::SetEndWidth(float w) {
    if (!ValidWidth(w)) {
        Log::Error("LineRenderer.EndWidth: " + std::to_string(w) + " must be 0 or more", this);
        return;
    }
    m_EndWidth = w;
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

const LineRibbon& LineRenderer::BuildRibbon(const Vector3& viewPosition) {
    LineRibbon& r = m_Ribbon;
    r.vertices.clear();
    r.uv.clear();
    r.colors.clear();
    r.indices.clear();
    const int n = PositionCount();
    if (n < 2) return r;

    m_Distances.resize(static_cast<size_t>(n));
    m_Distances[0] = 0;
    for (int i = 1; i < n; ++i)
        m_Distances[i] = m_Distances[i - 1] + Vector3::Distance(WorldPosition(i - 1), WorldPosition(i));
    const float total = m_Distances[static_cast<size_t>(n - 1)];

    Vector3 lastSide = Vector3::Right();
    for (int i = 0; i < n; ++i) {
        const Vector3 p = WorldPosition(i);
        const Vector3 normal = m_Alignment == LineAlignment::Ground ? Vector3::Up() : (viewPosition - p).Normalized();
        // Side vectors of the segments before and after this point, perpendicular to the facing normal.
        auto sideOf = [&](const Vector3& dir) { return Vector3::Cross(normal, dir).Normalized(); };
        const Vector3 before = i > 0 ? sideOf(p - WorldPosition(i - 1)) : Vector3::Zero();
        const Vector3 after = i + 1 < n ? sideOf(WorldPosition(i + 1) - p) : Vector3::Zero();
        Vector3 side = (before + after).Normalized();
        float miter = 1.0f;
        if (side == Vector3::Zero()) {
            // Coincident points, a vertical segment on the ground, or a U-turn: keep the last direction.
            side = (after != Vector3::Zero() ? after : (before != Vector3::Zero() ? before : lastSide));
        } else {
            // Widen the joint so both segments keep their width; limited so sharp turns do not spike.
            const Vector3 ref = after != Vector3::Zero() ? after : before;
            miter = 1.0f / Mathf::Max(Vector3::Dot(side, ref), 0.5f);
        }
        lastSide = side;

        const float t = total > 0 ? m_Distances[i] / total : (n > 1 ? float(i) / float(n - 1) : 0.0f);
        const float half = WidthAt(t) * 0.5f * miter;
        const float u = m_TextureMode == LineTextureMode::Stretch ? t : m_Distances[i];
        const Color c = Color::Lerp(m_StartColor, m_EndColor, t);
        r.vertices.push_back(p - side * half);
        r.vertices.push_back(p + side * half);
        r.uv.push_back({u, 0.0f});
        r.uv.push_back({u, 1.0f});
        r.colors.push_back(c);
        r.colors.push_back(c);
        if (i + 1 < n) {
            const uint32_t l0 = static_cast<uint32_t>(i * 2), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
            r.indices.insert(r.indices.end(), {l0, l1, r0, r0, l1, r1});
        }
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
