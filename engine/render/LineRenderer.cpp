/*
 * Turns a list of points into a triangle ribbon and works out how coarsely each part of it may be
 * drawn. Setters record how far a change reaches, either from one position on or the whole line;
 * BuildRibbon reads those marks, rewrites the vertices concerned and resets the marks. Each build
 * also measures the runs of segments it touched, and a drawer can combine those measurements with
 * PixelsPerUnit to pick a stride and get the matching triangles. Bounds keeps a separate cached
 * box, which the position setters extend or drop.
 */
#include "engine/render/LineRenderer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(LineRenderer)

namespace {
bool ValidWidth(float w) { return std::isfinite(w) && w >= 0.0f; }
}  // namespace

// A box made for 100 positions is kept down to 50 and dropped at 49, so shrinking one point at a
// time rescans the line rarely instead of at each step.
void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Error("LineRenderer.PositionCount: " + std::to_string(count) + " is negative", this);
        return;
    }
    const Vector3 fill = m_Positions.empty() ? Vector3::Zero() : m_Positions.back();
    // Growing repeats the last position, which the box holds already; shrinking keeps the box until
    // less than half of the line it was made for is left.
    if (m_Positions.empty() || count * 2 < m_BoundsCount) m_BoundsCount = -1;
    // Must run before the resize, while PositionCount() is still the old count. Growing from 5 to
    // 8 marks 5; after the resize it would mark 8 and the new points 5 to 7 would be missed.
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
    // The box is widened but not tightened, as the replaced point may have been the one that set
    // an edge. With no box there is nothing to extend, and Bounds scans all positions when next
    // asked.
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

// All positions are checked before any is stored, so a bad one in the middle cannot leave half a
// new line behind.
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
    // Both lengths must match: a new line that is just a shorter or longer copy of the old one
    // still has to be rebuilt at its end.
    if (same == positions.size() && same == m_Positions.size()) return;
    m_Positions.assign(positions.begin(), positions.end());
    // With 5 old positions and 7 new ones that begin with the same 5, this marks 5, and the build
    // restarts at position 4.
    PositionsChangedFrom(static_cast<int>(same));
    m_BoundsCount = -1;
}

int LineRenderer::GetPositions(std::span<Vector3> out) const {
    const size_t n = std::min(out.size(), m_Positions.size());
    std::copy_n(m_Positions.begin(), n, out.begin());
    return static_cast<int>(n);
}

// Marks the whole ribbon even when the width is the same as before, so calling this every frame
// gives up the piecewise rebuild.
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

// A curve with keys replaces the start and end widths altogether. Its product with the multiplier
// is held at 0 or more, since a negative width would swap the ribbon's edges.
float LineRenderer::WidthAt(float t) const {
    if (!m_WidthCurve.Keys().empty()) return Mathf::Max(0.0f, m_WidthCurve.Evaluate(t) * m_WidthMultiplier);
    return Mathf::Lerp(m_StartWidth, m_EndWidth, t);
}

Vector3 LineRenderer::WorldPosition(int i) const {
    const Vector3& p = m_Positions[static_cast<size_t>(i)];
    if (m_UseWorldSpace || !GetTransform()) return p;
    return GetTransform()->TransformPoint(p);
}

// Equal ends make the interpolated width and colour the same at every fraction, and Tile takes u
// from the distance itself. If a new setting makes vertices depend on the fraction along the line,
// it must be tested here, or the kept vertices go stale.
bool LineRenderer::LengthFree() const {
    return m_WidthCurve.Keys().empty() && m_StartWidth == m_EndWidth && m_StartColor == m_EndColor &&
           m_TextureMode == LineTextureMode::Tile;
}

LineRibbonChanges LineRenderer::TakeRibbonChanges() {
    // The ribbon may have shrunk or been cleared since the range was noted, so both ends are cut
    // to the present size; a cleared ribbon gives an empty range.
    const uint32_t size = static_cast<uint32_t>(m_Ribbon.vertices.size());
    LineRibbonChanges c{std::min(m_TakenBegin, size), std::min(m_TakenEnd, size)};
    m_TakenBegin = m_TakenEnd = 0;
    return c;
}

// Works in stages: decide the first position to redo, size the buffers, refresh world points and
// running lengths from there, then write two vertices per position and measure the runs affected.
// The returned reference is to the member ribbon, which the next build overwrites.
const LineRibbon& LineRenderer::BuildRibbon(const Vector3& viewPosition) {
    LineRibbon& r = m_Ribbon;
    const bool local = !m_UseWorldSpace && GetTransform();
    const Matrix4x4 toWorld = local ? GetTransform()->LocalToWorldMatrix() : Matrix4x4::Identity();
    const bool view = m_Alignment == LineAlignment::View;
    // Compared exactly, so any movement at all, however small, rebuilds everything. A world-space
    // Ground line depends on neither value.
    const bool moved = (local && toWorld != m_BuiltMatrix) || (view && viewPosition != m_BuiltView);
    if (!m_Dirty && !moved && m_ChangedFrom == INT_MAX) return r;

    const int n = PositionCount();
    // The first position whose vertices are written again: the one before the first change (its
    // side and mitre follow the next position), or all of them.
    int from = 0;
    // Shrinking from 10 positions to 9 marks 9 and gives 8: the new last point must lose the side
    // it shared with the removed segment. A previous build of fewer than 2 positions left no sides
    // or lengths to continue from, hence the count test.
    if (!m_Dirty && !moved && m_BuiltCount >= 2 && LengthFree()) from = std::max(0, std::min(m_ChangedFrom, n) - 1);
    m_Dirty = false;
    // The marks and the build state are updated before the early return below, so a line too short
    // to draw also counts as built.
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
    // Rounds up: 64 segments make one run, 65 make two, the second holding a single segment.
    const size_t segments = count - 1, K = LineRibbon::kChunkSegments;
    r.chunks.resize((segments + K - 1) / K);
    m_World.resize(count);
    m_Distances.resize(count);
    m_Sides.resize(count);
    const uint32_t written = static_cast<uint32_t>(first * 2);
    // Joins this build's range to one not yet taken, so a drawer that skips several builds still
    // learns of every vertex written. The end is the ribbon's end because each build writes
    // through to the last position.
    m_TakenBegin = m_TakenBegin < m_TakenEnd ? std::min(m_TakenBegin, written) : written;
    m_TakenEnd = static_cast<uint32_t>(count * 2);

    if (!local) {
        std::copy(m_Positions.begin() + from, m_Positions.end(), m_World.begin() + from);
    } else {
        for (size_t i = first; i < count; ++i) m_World[i] = toWorld.MultiplyPoint3x4(m_Positions[i]);
    }
    if (first == 0) m_Distances[0] = 0;
    // Continues from the stored length at first - 1, which is still valid as nothing before first
    // has changed.
    for (size_t i = std::max<size_t>(first, 1); i < count; ++i)
        m_Distances[i] = m_Distances[i - 1] + Vector3::Distance(m_World[i - 1], m_World[i]);
    const float total = m_Distances[count - 1];
    const bool ground = !view;

    // Side vector of the segment from point i to i + 1, perpendicular to the facing normal there.
    auto segmentSide = [&](size_t i) {
        const Vector3 d = m_World[i + 1] - m_World[i];
        // Height differences drop out, so the ribbon stays level on a slope. Heading along +z
        // gives +x, which puts the minus vertex on the left and the plus vertex on the right.
        if (ground) return Vector3(d.z, 0, -d.x).Normalized();  // Cross(up, d)
        return Vector3::Cross((viewPosition - m_World[i]).Normalized(), d).Normalized();
    };

    // Picks up the state a full build would have at this point, so a partial build yields the same
    // vertices.
    Vector3 lastSide = first > 0 ? m_Sides[first - 1] : Vector3::Right();
    Vector3 before = first > 0 ? segmentSide(first - 1) : Vector3::Zero();
    for (size_t i = first; i < count; ++i) {
        // The line's two ends have one segment each; the zero vector on the other side leaves the
        // sum equal to that segment's side, and the mitre comes out as 1.
        const Vector3 after = i + 1 < count ? segmentSide(i) : Vector3::Zero();
        Vector3 side = (before + after).Normalized();
        float miter = 1.0f;
        if (side == Vector3::Zero()) {
            // Coincident points, a segment along the facing normal, or a U-turn: keep the last direction.
            side = after != Vector3::Zero() ? after : (before != Vector3::Zero() ? before : lastSide);
        } else {
            // Widen the joint so both segments keep their width; limited so sharp turns do not spike.
            const Vector3& ref = after != Vector3::Zero() ? after : before;
            // The dot product is the cosine of half the turn. A right angle gives 0.707 and a
            // factor of 1.41; from a 120 degree turn on, the 0.5 floor holds it at 2.
            miter = 1.0f / Mathf::Max(Vector3::Dot(side, ref), 0.5f);
        }
        lastSide = side;
        m_Sides[i] = side;
        before = after;

        // When all points coincide the length is 0, so the fraction comes from the index instead
        // of dividing 0 by 0.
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
    for (size_t c = (first > 0 ? first - 1 : 0) / K; c < r.chunks.size(); ++c) MeasureChunk(r, c);
    return r;
}

namespace {

// Clamping keeps the nearest point between a and b; if they coincide, t is 0 and the result is the
// squared distance to a.
float SquaredDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    const float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
    const Vector3 d = p - (a + ab * t);
    return Vector3::Dot(d, d);
}

// Positions [first, last] of run c.
void ChunkPositions(const LineRibbon& r, size_t c, size_t& first, size_t& last) {
    // Needs at least two positions: with none the unsigned subtraction would wrap. Neighbouring
    // runs share a position, so with 101 positions run 0 covers 0 to 64 and run 1 covers 64 to
    // 100.
    const size_t segments = r.vertices.size() / 2 - 1;
    first = c * LineRibbon::kChunkSegments;
    last = std::min(first + LineRibbon::kChunkSegments, segments);
}

}  // namespace

// Reads finished vertices, so it has to run after they are written.
void LineRenderer::MeasureChunk(LineRibbon& r, size_t c) {
    size_t p0 = 0, p1 = 0;
    ChunkPositions(r, c, p0, p1);
    const std::vector<Vector3>& v = r.vertices;
    LineRibbonChunk& chunk = r.chunks[c];
    Vector3 lo = v[p0 * 2], hi = lo;
    float step = 0;
    for (size_t i = p0 * 2 + 1; i < p1 * 2 + 2; ++i) {
        lo = Vector3::Min(lo, v[i]);
        hi = Vector3::Max(hi, v[i]);
        // Vertices alternate between the sides, so two back is the previous one on the same side.
        // The run's first pair has no predecessor within the run.
        if (i >= p0 * 2 + 2) step = Mathf::Max(step, Vector3::Distance(v[i - 2], v[i]));
    }
    chunk.bounds = fl::Bounds::FromMinMax(lo, hi);
    chunk.step = step;
    // Each left-out vertex against the edge between the kept ones on its side.
    for (int l = 0; l < LineRibbonChunk::kLevels; ++l) {
        const size_t stride = size_t(2) << l;
        float worst = 0;
        // Walks the same kept positions as AppendChunkIndices does at this stride, including the
        // shortened last step. The two must agree, or the deviation describes edges that are not
        // drawn.
        for (size_t a = p0; a < p1; a += stride) {
            const size_t b = std::min(a + stride, p1);
            for (size_t i = a + 1; i < b; ++i)
                for (size_t side = 0; side < 2; ++side)
                    worst = Mathf::Max(worst, SquaredDistanceToSegment(v[i * 2 + side], v[a * 2 + side], v[b * 2 + side]));
        }
        chunk.deviation[l] = std::sqrt(worst);
    }
}

int LineRibbon::ChunkStride(size_t chunk, float pixelsPerUnit) const {
    if (chunk >= chunks.size()) return 1;
    const LineRibbonChunk& c = chunks[chunk];
    // Written so that NaN or infinity keeps full detail.
    if (!(c.step * pixelsPerUnit < 1.0f)) return 1;
    // Tries the coarsest level first. At 20 pixels per unit, deviations of 0.03 at stride 64 and
    // 0.02 at stride 32 are 0.6 and 0.4 pixels, so the result is 32.
    for (int l = LineRibbonChunk::kLevels - 1; l >= 0; --l)
        if (c.deviation[l] * pixelsPerUnit <= kDetailPixels) return 2 << l;
    return 1;
}

void LineRibbon::AppendChunkIndices(size_t chunk, int stride, std::vector<uint32_t>& out) const {
    if (chunk >= chunks.size() || vertices.size() < 4) return;
    size_t p0 = 0, p1 = 0;
    ChunkPositions(*this, chunk, p0, p1);
    // A stride of 0 would keep the loop from advancing, so it is raised to 1.
    const size_t s = static_cast<size_t>(std::clamp<int>(stride, 1, static_cast<int>(kChunkSegments)));
    // Positions 64 to 100 at stride 16 give the edges 64-80, 80-96 and 96-100. The indices are
    // added after whatever the vector already holds, so several runs can share one list.
    for (size_t a = p0; a < p1; a += s) {
        const uint32_t l0 = static_cast<uint32_t>(a * 2), r0 = l0 + 1;
        const uint32_t l1 = static_cast<uint32_t>(std::min(a + s, p1) * 2), r1 = l1 + 1;
        const uint32_t tri[6] = {l0, l1, r0, r0, l1, r1};
        out.insert(out.end(), tri, tri + 6);
    }
}

float PixelsPerUnit(const fl::Bounds& box, const Matrix4x4& vp, float width, float height) {
    // Screen x in pixels is (width / 2) * X / W with X = row0 . p, W = row3 . p (clip space); moving p
    // by d moves it by (width / 2) * (row0 - ndcX * row3) . d / W, and likewise for y. The largest
    // stretch of that 2 x 3 map is convex in ndc, so the corners of the box's ndc range bound it.
    auto row = [&](int r) { return Vector3(vp(r, 0), vp(r, 1), vp(r, 2)); };
    const Vector3 r0 = row(0), r1 = row(1), r3 = row(3), c = box.center, e = box.extents;
    auto reach = [&](const Vector3& r) { return std::fabs(r.x) * e.x + std::fabs(r.y) * e.y + std::fabs(r.z) * e.z; };
    const float wMid = Vector3::Dot(r3, c) + vp(3, 3), wReach = reach(r3);
    // W is linear in the point, so its extremes over the box are the centre's value plus and minus
    // the reach.
    const float wMin = wMid - wReach, wMax = wMid + wReach;
    // A box touching or crossing the camera plane has no finite bound; the infinity makes
    // ChunkStride keep every segment. The negated test sends NaN the same way.
    if (!(wMin > 1e-6f)) return std::numeric_limits<float>::infinity();
    auto ndcRange = [&](const Vector3& r, float t, float& lo, float& hi) {
        const float mid = Vector3::Dot(r, c) + t, half = reach(r);
        // Which W gives the lower quotient depends on the sign: with W from 1 to 4, -2 is lowest
        // over 1 but 2 is lowest over 4. Clamping limits the range to what the viewport shows.
        lo = std::clamp(std::min((mid - half) / wMin, (mid - half) / wMax), -1.0f, 1.0f);
        hi = std::clamp(std::max((mid + half) / wMin, (mid + half) / wMax), -1.0f, 1.0f);
    };
    float x[2], y[2];
    ndcRange(r0, vp(0, 3), x[0], x[1]);
    ndcRange(r1, vp(1, 3), y[0], y[1]);
    float widest = 0;
    for (float nx : x)
        for (float ny : y) {
            const Vector3 a = (r0 - r3 * nx) * (width * 0.5f), b = (r1 - r3 * ny) * (height * 0.5f);
            const float aa = Vector3::Dot(a, a), bb = Vector3::Dot(b, b), ab = Vector3::Dot(a, b);
            const float half = (aa - bb) * 0.5f;
            // The larger eigenvalue of the 2 x 2 matrix (aa, ab; ab, bb), which is the squared
            // greatest stretch. With aa 9, bb 4 and ab 0 it is 6.5 + 2.5 = 9, a stretch of 3.
            widest = Mathf::Max(widest, (aa + bb) * 0.5f + std::sqrt(half * half + ab * ab));
        }
    // Dividing by the smallest W takes the nearest part of the box, where a unit covers the most
    // pixels.
    return std::sqrt(widest) / wMin;
}

fl::Bounds LineRenderer::Bounds() const {
    const int n = PositionCount();
    if (n == 0) return fl::Bounds{GetTransform() ? GetTransform()->Position() : Vector3::Zero(), Vector3::Zero()};
    Vector3 lo, hi;
    // A local line is measured afresh each time, because its transform can move without this class
    // being told.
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
            // The count the box was made for, which SetPositionCount later compares against.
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
    // The factor of two follows from the 0.5 floor in BuildRibbon's mitre; lowering that floor
    // needs a larger margin here, or sharp joints could stick out of the box.
    b.Expand(widest * 2.0f);
    return b;
}

}  // namespace fl
