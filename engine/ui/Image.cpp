/*
 * Turns an image into textured triangles for the UI draw list. Populate fills in one quad record,
 * then adds vertices for a nine-slice grid, a partial fill or the plain rectangle. Shapes are
 * worked out in a unit square and mapped from there to both pixels and texture coordinates, which
 * keeps picture and outline in step. BuildFillTriangles supplies the partial shapes and depends on
 * neither the sprite nor the screen.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/render/Sprite.h"

namespace fl {

FL_REGISTER(Image)

fl::Sprite* Image::Sprite() const { return m_Sprite.Get(); }
void Image::SetSprite(fl::Sprite* sprite) { m_Sprite = sprite; }

void Image::SetFillAmount(float amount) { m_FillAmount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

// Loaded fields do not pass through the setter, so the amount is clamped here.
void Image::OnAfterLoad() { SetFillAmount(m_FillAmount); }

void Image::SetNativeSize() {
    fl::Sprite* sprite = m_Sprite.Get();
    RectTransform* rt = GetRectTransform();
    if (!sprite || !rt) return;
    const Rect px = sprite->Rect();
    // A sprite 200 pixels wide at 50 pixels per unit becomes 400 units wide.
    const float toUnits = 100.0f / sprite->PixelsPerUnit();
    // Stretched anchors would add the parent's size to the size delta, so they are collapsed to a
    // point first.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta({px.width * toUnits, px.height * toUnits});
}

namespace {

constexpr float kEps = 1e-6f;

// Where a ray from `c` (inside or on the unit square) leaves the square.
Vector2 ExitPoint(Vector2 c, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const Vector2 d{std::cos(r), std::sin(r)};
    // The nearest side the ray heads for decides the exit. From (0.5, 0.5) at 0 degrees only the
    // right side counts: t is 0.5 and the exit is (1, 0.5). Directions within kEps of zero are
    // skipped to avoid huge quotients.
    float t = 1e9f;
    if (d.x > kEps) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -kEps) t = std::min(t, -c.x / d.x);
    if (d.y > kEps) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -kEps) t = std::min(t, -c.y / d.y);
    return {Mathf::Clamp01(c.x + d.x * t), Mathf::Clamp01(c.y + d.y * t)};
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and is lifted to 270 below.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

void AddQuad(FillPolygon& out, float x0, float y0, float x1, float y1) {
    const Vector2 p[6] = {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    for (const Vector2& v : p) out.points[out.count++] = v;
}

}  // namespace

// Writes the filled part as separate triangles, three points each, in a unit square with y upward.
// The count is reset first, so an amount of zero or NaN leaves an empty polygon.
void BuildFillTriangles(fl::FillMethod method, int origin, bool clockwise, float amount, FillPolygon& out) {
    out.count = 0;
    amount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
    if (amount <= 0) return;
    if (method == fl::FillMethod::Horizontal) {
        // Filling 0.25 from the right covers x from 0.75 to 1.
        if (origin == static_cast<int>(OriginHorizontal::Right)) AddQuad(out, 1 - amount, 0, 1, 1);
        else AddQuad(out, 0, 0, amount, 1);
        return;
    }
    if (method == fl::FillMethod::Vertical) {
        if (origin == static_cast<int>(OriginVertical::Top)) AddQuad(out, 0, 1 - amount, 1, 1);
        else AddQuad(out, 0, 0, 1, amount);
        return;
    }
    // Radial fills sweep around a centre: the middle (360), an edge's middle (180) or a corner (90).
    // Angles are in the unit square, so the sweep is even in the picture's own coordinates.
    Vector2 c{0.5f, 0.5f};
    float start = -90;  // clockwise start angle in degrees
    float range = 360;
    // Keeps any stored origin within the four-entry tables below.
    const int o = origin & 3;
    if (method == fl::FillMethod::Radial360) {
        const float starts[4] = {-90, 0, 90, 180};
        start = starts[o];
    } else if (method == fl::FillMethod::Radial180) {
        const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        const float starts[4] = {180, 90, 0, -90};
        c = centres[o];
        start = starts[o];
        range = 180;
    } else {
        const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float starts[4] = {90, 0, -90, -180};
        c = centres[o];
        start = starts[o];
        range = 90;
    }
    const float dir = clockwise ? -1.0f : 1.0f;
    // The tables hold clockwise starts. The other direction begins at the far end of the same
    // range: a 180 fill with origin 0 runs from 0 up to 180 instead of from 180 down to 0.
    if (!clockwise) start -= range;
    const float sweep = amount * range;

    // The boundary: the start point, the corners passed on the way, the end point.
    Vector2 boundary[6];
    int n = 0;
    boundary[n++] = ExitPoint(c, start);
    float offsets[4];
    Vector2 corners[4];
    // At most four corners are collected, which with the start and end points fills the six places
    // of boundary.
    int k = 0;
    const Vector2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& q : square) {
        const Vector2 v = q - c;
        // In a 90 degree fill one corner is the centre itself and has no direction.
        if (v.SqrMagnitude() < kEps) continue;
        // Degrees travelled from the start to this corner, counted in the sweep's direction. For a
        // clockwise 360 fill from -90, corner (0, 0) lies at -135 and gets offset 45.
        const float off = Wrap360((std::atan2(v.y, v.x) * Mathf::Rad2Deg - start) * dir);
        // Corners at either end of the sweep coincide with the exit points and would only add
        // empty triangles.
        if (off <= 1e-3f || off >= sweep - 1e-3f) continue;
        // Insertion by offset along the sweep.
        int j = k++;
        // The square is listed in a fixed order, but the fan needs its corners in sweep order.
        while (j > 0 && offsets[j - 1] > off) {
            offsets[j] = offsets[j - 1];
            corners[j] = corners[j - 1];
            --j;
        }
        offsets[j] = off;
        corners[j] = q;
    }
    for (int i = 0; i < k; ++i) boundary[n++] = corners[i];
    boundary[n++] = ExitPoint(c, start + dir * sweep);
    // Fans out from the centre. A clockwise 360 fill with origin 0 and amount 0.5 has the boundary
    // (0.5, 0), (0, 0), (0, 1), (0.5, 1): three triangles covering the left half.
    for (int i = 0; i + 1 < n; ++i) {
        out.points[out.count++] = c;
        out.points[out.count++] = boundary[i];
        out.points[out.count++] = boundary[i + 1];
    }
}

void Image::Populate(UiDrawList& list, const Matrix4x4& toScreen, const Rect& rect, const Rect& clip) const {
    const fl::Color& color = Color();
    // Besides saving work, this keeps the nine-slice divisions by width and height away from zero.
    if (color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    // A full fill takes the plain rectangle path.
    const bool filled = m_Type == ImageType::Filled && m_FillAmount < 1;
    if (filled && m_FillAmount <= 0) return;

    fl::Sprite* sprite = m_Sprite.Get();
    UiQuad& q = list.AddQuad();
    q.color = color;
    q.texture = sprite ? sprite->Texture() : nullptr;
    q.uv = sprite ? sprite->UvRect() : Rect(0, 0, 1, 1);
    q.material = Material();
    q.clip = clip;
    q.source = this;
    q.filled = filled;
    q.fillMethod = m_FillMethod;
    q.fillAmount = m_Type == ImageType::Filled ? m_FillAmount : 1;
    q.fillOrigin = m_FillOrigin;
    q.fillClockwise = m_FillClockwise;

    auto toPixels = [&](Vector2 unit) {
        const Vector3 p = toScreen.MultiplyPoint3x4({rect.x + unit.x * rect.width, rect.y + unit.y * rect.height, 0});
        return Vector2{p.x, p.y};
    };
    const Vector2 unitCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // A rotated image has slanted corners, so its pixel bounds come from the minimum and maximum
    // of all four.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = toPixels(unitCorners[i]);
        lo = Vector2::Min(lo, q.corners[i]);
        hi = Vector2::Max(hi, q.corners[i]);
    }
    q.rect = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);

    // Nine-slice: the sprite's borders keep their size, the middle stretches.
    const Vector4 border = sprite ? sprite->Border() : Vector4();
    // A sliced image without borders falls through to the plain rectangle.
    if (m_Type == ImageType::Sliced && sprite && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        const Rect px = sprite->Rect();
        // Sprite pixels to canvas units (100 pixels per unit draws one pixel per unit).
        const float toUnits = 100.0f / sprite->PixelsPerUnit();
        float l = border.x * toUnits, b = border.y * toUnits, r = border.z * toUnits, t = border.w * toUnits;
        // Borders that do not fit shrink together.
        if (l + r > rect.width && l + r > 0) {
            // Borders of 30 and 50 in a width of 40 give k = 0.5, so they become 15 and 25 and
            // meet exactly.
            const float k = rect.width / (l + r);
            l *= k;
            r *= k;
        }
        if (b + t > rect.height && b + t > 0) {
            const float k = rect.height / (b + t);
            b *= k;
            t *= k;
        }
        const float xs[4] = {0, l / rect.width, 1 - r / rect.width, 1};
        const float ys[4] = {0, b / rect.height, 1 - t / rect.height, 1};
        // Texture cuts use the unshrunk borders, so a border that had to shrink is squeezed rather
        // than cropped.
        const float us[4] = {q.uv.x, q.uv.x + (px.width > 0 ? border.x / px.width : 0) * q.uv.width,
                             q.uv.XMax() - (px.width > 0 ? border.z / px.width : 0) * q.uv.width, q.uv.XMax()};
        const float vs[4] = {q.uv.y, q.uv.y + (px.height > 0 ? border.y / px.height : 0) * q.uv.height,
                             q.uv.YMax() - (px.height > 0 ? border.w / px.height : 0) * q.uv.height, q.uv.YMax()};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Skips cells without area, such as a missing border or a middle used up by its
                // borders.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                const UiVertex v00{toPixels({xs[i], ys[j]}), {us[i], vs[j]}, color};
                const UiVertex v01{toPixels({xs[i], ys[j + 1]}), {us[i], vs[j + 1]}, color};
                const UiVertex v11{toPixels({xs[i + 1], ys[j + 1]}), {us[i + 1], vs[j + 1]}, color};
                const UiVertex v10{toPixels({xs[i + 1], ys[j]}), {us[i + 1], vs[j]}, color};
                for (const UiVertex& v : {v00, v01, v11, v00, v11, v10}) list.AddVertex(q, v);
            }
        return;
    }

    FillPolygon poly;
    if (filled) BuildFillTriangles(m_FillMethod, m_FillOrigin, m_FillClockwise, m_FillAmount, poly);
    else {
        const Vector2 full[6] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
        for (const Vector2& v : full) poly.points[poly.count++] = v;
    }
    for (int i = 0; i < poly.count; ++i) {
        const Vector2 u = poly.points[i];
        // The same unit point gives position and texture coordinate, so a partial fill crops the
        // picture instead of squeezing it.
        list.AddVertex(q, {toPixels(u), {q.uv.x + u.x * q.uv.width, q.uv.y + u.y * q.uv.height}, color});
    }
}

}  // namespace fl
