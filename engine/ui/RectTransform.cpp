/*
 * Turns anchors, pivot, size delta and anchored position into the local x and y of the object's
 * Transform, and reads moves made through that Transform back into the anchored position. Sizes
 * are computed on demand by walking up the parents to a root canvas or to an object whose parent
 * has no rectangle. Placement goes through PlaceAt, which records what it wrote in the m_Applied
 * fields; Sync compares the Transform with that record. Sync has to run before a new placement, or
 * an outside move is overwritten.
 */
#include "engine/ui/RectTransform.h"

#include <typeinfo>

#include "engine/core/Register.h"
#include "engine/ui/Canvas.h"

namespace fl {

FL_REGISTER(RectTransform)

namespace {
// No tolerance: even a tiny move made through the Transform counts as a move.
bool SameBits(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
// A vector that is not finite is dropped whole, so the setters keep the old value.
Vector2 Finite(Vector2 v, Vector2 fallback) { return v.IsFinite() ? v : fallback; }
}  // namespace

void RectTransform::Wake() { ApplyLayout(); }

void RectTransform::SetDrivenByCanvas(Canvas* canvas) { m_DrivingCanvas = canvas; }

RectTransform* RectTransform::Of(const SceneObject* o) {
    if (!o) return nullptr;
    // The class is final and has an out-of-line virtual, so its type information is one object:
    // comparing addresses is exact and spares a name comparison per component.
    const std::type_info& mine = typeid(RectTransform);
    for (auto& c : o->Components()) {
        const Component& component = *c;
        if (&typeid(component) == &mine && !c->IsDestroyed()) return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

// Looks at the direct parent alone: a plain object in between cuts the chain, and the rectangle is
// then laid out as if it had no parent rectangle.
RectTransform* RectTransform::ParentRect() const {
    Transform* t = GetTransform();
    Transform* p = t ? t->Parent() : nullptr;
    return p ? Of(p->GetSceneObject()) : nullptr;
}

// In a parent of 800 x 600, anchors (0, 0.5) to (1, 0.5) with a size delta of (-20, 40) give 780 x
// 40. Without a parent rectangle the size delta is the whole size.
Vector2 RectTransform::Size() const {
    if (Canvas* c = m_DrivingCanvas.Get(); c && c->IsRootCanvas()) return c->Size();
    const RectTransform* parent = ParentRect();
    const Vector2 parentSize = parent ? parent->Size() : Vector2{};
    return Vector2::Scale(parentSize, m_AnchorMax - m_AnchorMin) + m_SizeDelta;
}

Rect RectTransform::GetRect() const {
    const Vector2 size = Size();
    return Rect(-Vector2::Scale(m_Pivot, size), size);
}

// The pivot picks a point between the two anchors. In a parent of size 800 x 600 with pivot 0.5,
// both anchors at (1, 1) give (-400, -300) + (800, 600) = (400, 300), its top-right corner.
Vector2 RectTransform::AnchorReferenceIn(Vector2 parentSize, Vector2 parentPivot) const {
    // The parent's rectangle starts at -pivot * size in its own space.
    const Vector2 a = m_AnchorMin + Vector2::Scale(m_AnchorMax - m_AnchorMin, m_Pivot);
    return -Vector2::Scale(parentPivot, parentSize) + Vector2::Scale(parentSize, a);
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return {};
    return AnchorReferenceIn(parent->Size(), parent->Pivot());
}

// Callable from const getters because the fields it updates are mutable. Before the first
// placement there is no record to compare with, so the stored anchored position stands.
void RectTransform::Sync() const {
    if (!m_Applied) return;
    Transform* t = GetTransform();
    if (!t) return;
    const Vector3& lp = t->LocalPosition();
    const Vector2 local{lp.x, lp.y};
    const int parent = t->Parent() ? t->Parent()->InstanceId() : 0;
    if (parent != m_AppliedParent) {
        // A new parent: the Transform's place in it becomes the anchored position.
        m_AnchoredPosition = local - AnchorReference();
        m_AppliedLocal = local;
        m_AppliedReference = AnchorReference();
        m_AppliedParent = parent;
    } else if (!SameBits(local, m_AppliedLocal)) {
        // Someone moved the Transform: that place becomes the anchored position.
        m_AnchoredPosition = local - m_AppliedReference;
        // The reference stays the one from the last placement, so a parent resized since then does
        // not count as part of the move: placed at reference 100 and moved to 130, the anchored
        // position is 30, and with the reference now 200 the next layout puts it at 230.
        m_AppliedLocal = local;
    }
}

void RectTransform::Apply() {
    if (Canvas* c = m_DrivingCanvas.Get(); c && c->IsRootCanvas()) {
        m_Applied = false;  // the canvas places itself
        return;
    }
    Sync();
    PlaceAt(AnchorReference());
}

void RectTransform::PlaceAt(Vector2 ref) {
    Transform* t = GetTransform();
    if (!t) return;
    const Vector2 local = ref + m_AnchoredPosition;
    const Vector3& lp = t->LocalPosition();
    // Skips the write when nothing changed and passes z through, since layout governs just x and
    // y.
    if (lp.x != local.x || lp.y != local.y) t->SetLocalPosition({local.x, local.y, lp.z});
    m_AppliedLocal = local;
    m_AppliedReference = ref;
    m_AppliedParent = t->Parent() ? t->Parent()->InstanceId() : 0;
    m_Applied = true;
}

// Does the work of Apply and Size with the parent's numbers handed in, which saves the walk up the
// tree. The returned size is what the children need as their parentSize.
Vector2 RectTransform::LayoutIn(bool hasParentRect, Vector2 parentSize, Vector2 parentPivot) {
    if (Canvas* c = m_DrivingCanvas.Get(); c && c->IsRootCanvas()) {
        m_Applied = false;
        return c->Size();
    }
    if (!hasParentRect) parentSize = parentPivot = Vector2{};
    Sync();
    PlaceAt(hasParentRect ? AnchorReferenceIn(parentSize, parentPivot) : Vector2{});
    return Vector2::Scale(parentSize, m_AnchorMax - m_AnchorMin) + m_SizeDelta;
}

void RectTransform::ApplyLayout() {
    // Parents first: their size and place feed ours.
    if (RectTransform* p = ParentRect()) p->ApplyLayout();
    Apply();
}

Vector2 RectTransform::AnchoredPosition() const {
    Sync();
    return m_AnchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Takes in an earlier Transform move first; otherwise the Sync inside Apply would find that
    // move and overwrite v.
    Sync();
    m_AnchoredPosition = Finite(v, m_AnchoredPosition);
    Apply();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    // After a change of parent, Sync measures from the anchors, so it must see the old ones. The
    // anchored position is kept, and the rectangle moves with its new reference point.
    Sync();
    m_AnchorMin = Finite(v, m_AnchorMin);
    Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    m_AnchorMax = Finite(v, m_AnchorMax);
    Apply();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    m_Pivot = Finite(v, m_Pivot);
    Apply();
}

// Needs no Apply: the place of the pivot does not depend on the rectangle's own size.
void RectTransform::SetSizeDelta(Vector2 v) { m_SizeDelta = Finite(v, m_SizeDelta); }

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Vector2::Scale(m_SizeDelta, m_Pivot); }

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Vector2::Scale(m_SizeDelta, Vector2::One() - m_Pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    if (!v.IsFinite()) return;
    const Vector2 offset = v - OffsetMin();
    m_SizeDelta -= offset;
    SetAnchoredPosition(AnchoredPosition() + Vector2::Scale(offset, Vector2::One() - m_Pivot));
}

void RectTransform::SetOffsetMax(Vector2 v) {
    if (!v.IsFinite()) return;
    const Vector2 offset = v - OffsetMax();
    m_SizeDelta += offset;
    SetAnchoredPosition(AnchoredPosition() + Vector2::Scale(offset, m_Pivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size)) return;
    const RectTransform* parent = ParentRect();
    const Vector2 parentSize = parent ? parent->Size() : Vector2{};
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // In a parent 800 wide, anchors 0.25 to 0.75 span 400, so a size of 300 needs a delta of -100.
    m_SizeDelta[i] = size - parentSize[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) {
    ApplyLayout();
    const Rect r = GetRect();
    const Matrix4x4 m = GetTransform()->LocalToWorldMatrix();
    corners[0] = m.MultiplyPoint3x4({r.XMin(), r.YMin(), 0});
    corners[1] = m.MultiplyPoint3x4({r.XMin(), r.YMax(), 0});
    corners[2] = m.MultiplyPoint3x4({r.XMax(), r.YMax(), 0});
    corners[3] = m.MultiplyPoint3x4({r.XMax(), r.YMin(), 0});
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) {
    ApplyLayout();
    // The inverse transform undoes rotation and scale, so the test can use the plain rectangle in
    // local space.
    const Vector3 local = GetTransform()->InverseTransformPoint({screenPoint.x, screenPoint.y, GetTransform()->Position().z});
    return GetRect().Contains({local.x, local.y});
}

}  // namespace fl
