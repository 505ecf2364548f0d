/*
 * Places objects in a tree of transforms. What is stored is local position, rotation and scale;
 * world values are worked out by walking the parent chain at the time of the call. World setters
 * convert into the parent's space, store the local value and call Changed, which gives the
 * transform a new version stamp and notes it in a record shared by the whole process. Take hands
 * that record to its reader, and destroying a transform can void it. SetParent reads the world
 * values first, moves the object between child and root lists, then rebuilds the local values
 * under the new parent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/TransformChanges.h"

namespace fl {

FL_REGISTER(Transform)

namespace {
struct ChangeRecord {
    std::vector<Transform*> touched;
    bool lost = true;  // nothing taken yet
};
// Past this, a full look is cheaper than the record (and an unread record stays bounded).
constexpr size_t kMaxTouched = 4096;
// Never freed: transforms that outlive static destruction still report to it. Room for the whole
// bound up front, so a busy frame does not grow it.
ChangeRecord& Record() {
    static ChangeRecord* r = [] {
        auto* record = new ChangeRecord;
        record->touched.reserve(kMaxTouched);
        return record;
    }();
    return *r;
}
}  // namespace

namespace transform_changes {

void Touch(Transform& t) {
    ChangeRecord& r = Record();
    // While the record is lost the reader has to look at everything anyway, so noting more would
    // gain nothing until the next Take.
    if (r.lost) return;
    // Compares with the last entry alone, which keeps the cost constant: touching A, A, B, A
    // leaves A, B, A.
    if (!r.touched.empty() && r.touched.back() == &t) return;
    if (r.touched.size() >= kMaxTouched) {
        // The entry that would be number 4097 empties the list instead of joining it. clear()
        // keeps the buffer, so later touches still do not allocate.
        r.touched.clear();
        r.lost = true;
        return;
    }
    r.touched.push_back(&t);
}

bool Take(std::vector<Transform*>& out) {
    ChangeRecord& r = Record();
    out.clear();
    // Must come before the swap: this buffer becomes the record's next one and needs room for the
    // whole bound.
    out.reserve(kMaxTouched);
    out.swap(r.touched);  // the two buffers keep their full room: no allocation after the first
    const bool whole = !r.lost;
    // Recording starts again here, so the first Take returns false and later ones return true
    // unless the record was lost in between.
    r.lost = false;
    return whole;
}

}  // namespace transform_changes

Transform::Transform() = default;

Transform::~Transform() {
    // The record would point at freed memory: drop it.
    ChangeRecord& r = Record();
    // The list is dropped without searching it for this transform. An empty list cannot point
    // here, so it stays valid and the reader is spared a full look.
    if (!r.touched.empty()) {
        r.touched.clear();
        r.lost = true;
    }
}

namespace {
// One counter for all transforms, which makes stamps comparable along a parent chain. The first
// change gets 1, so 0 means unchanged since construction.
uint64_t g_Stamps = 0;
}  // namespace

void Transform::Changed() {
    // A stamp newer than any before: the newest along the parent chain changes with every change that
    // moves this transform in the world, a new parent included (a sum of counts could come out the same).
    m_Version = ++g_Stamps;
    transform_changes::Touch(*this);
}

// Takes the newest stamp from here up to the root. With 5 here and 9 on the parent the result is
// 9; moving this transform next stamps it 10 or more, so the result changes again.
uint64_t Transform::Version() const {
    uint64_t v = 0;
    for (const Transform* t = this; t; t = t->m_Parent) v = std::max(v, t->m_Version);
    return v;
}

Vector3 Transform::Position() const { return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition; }

// A refused position leaves the old one and its version untouched. If a parent has zero scale on
// an axis, the local value there becomes 0, and Position() can then differ from p on that axis.
void Transform::SetPosition(const Vector3& p) {
    if (!p.IsFinite()) {
        Log::Error("SetPosition: the position is not finite", GetSceneObject());
        return;
    }
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
    Changed();
}

Quaternion Transform::Rotation() const {
    return m_Parent ? m_Parent->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    // The parent's inverse goes on the left so that parent rotation * local rotation gives q back.
    // Normalizing keeps rounding errors from building up over repeated updates.
    m_LocalRotation = (m_Parent ? Quaternion::Inverse(m_Parent->Rotation()) * q : q).Normalized();
    Changed();
}

// The two steps are independent: a position that is not finite is refused, yet the rotation is
// still applied.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies the scales axis by axis and ignores rotations, so it is an approximation when a
// rotated child sits under an uneven scale. Local (2, 1, 1) under (3, 1, 1) gives (6, 1, 1).
Vector3 Transform::LossyScale() const {
    Vector3 s = m_LocalScale;
    for (const Transform* t = m_Parent; t; t = t->m_Parent) s = Vector3::Scale(s, t->m_LocalScale);
    return s;
}

void Transform::SetLocalPosition(const Vector3& p) {
    if (!p.IsFinite()) {
        Log::Error("SetLocalPosition: the position is not finite", GetSceneObject());
        return;
    }
    m_LocalPosition = p;
    Changed();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    m_LocalRotation = q.Normalized();
    Changed();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (!s.IsFinite()) {
        Log::Error("SetLocalScale: the scale is not finite", GetSceneObject());
        return;
    }
    m_LocalScale = s;
    Changed();
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    // The parent's matrix stands on the left, so a point goes through the local step first and the
    // root's step last.
    return m_Parent ? m_Parent->LocalToWorldMatrix() * local : local;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

// Scales, then rotates, then moves, and passes the result up the chain. Point (1, 0, 0) with scale
// 2, no rotation and position (5, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = m_LocalRotation * Vector3::Scale(p, m_LocalScale) + m_LocalPosition;
    return m_Parent ? m_Parent->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order, outermost parent first: 7 minus 5 is 2, divided by scale
// 2 is 1. An axis with zero scale cannot be undone and gives 0 instead of infinity.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(m_LocalRotation) * (inParent - m_LocalPosition);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(v.x, m_LocalScale.x), safeDiv(v.y, m_LocalScale.y), safeDiv(v.z, m_LocalScale.z)};
}

// Like TransformPoint without the positions, since a vector has a length and direction but no
// place.
Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = m_LocalRotation * Vector3::Scale(v, m_LocalScale);
    return m_Parent ? m_Parent->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = m_Parent ? m_Parent->InverseTransformVector(v) : v;
    Vector3 r = Quaternion::Inverse(m_LocalRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(r.x, m_LocalScale.x), safeDiv(r.y, m_LocalScale.y), safeDiv(r.z, m_LocalScale.z)};
}

// In Self space the delta is turned by the world rotation but not scaled, so its length stays in
// world units.
void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::World) SetPosition(Position() + delta);
    else SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the object's own axes; multiplying on the left, as
    // below, turns about the world's axes.
    if (space == Space::Self) SetLocalRotation(m_LocalRotation * q);
    else SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Swings the offset from the point, then the next line turns the object by the same angle so
    // that it keeps the same side towards the point.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - Position();
    // Closer than about 1e-6 units there is no usable direction, so the present rotation is kept.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error("GetChild: index " + std::to_string(index) + " is out of range (" + std::to_string(ChildCount()) +
                       " children)",
                   GetSceneObject());
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)];
}

// Descends one name per round: "Arm/Hand" finds child Arm, then Hand below it. The first child
// with a matching name is taken without going back, so a later twin's children are not searched.
// An empty path gives null, and "Arm/" gives Arm.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->m_Children)
            if (c->GetSceneObject()->Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// The position among the parent's children, or among the scene's root objects when there is no
// parent. Gives 0 when there is neither, or when the entry is not found.
int Transform::SiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (m_Parent) {
        list = &m_Parent->m_Children;
    } else if (Scene* s = GetSceneObject()->GetScene()) {
        auto& roots = s->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), GetSceneObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) return;  // root order follows creation order
    auto& list = m_Parent->m_Children;
    std::erase(list, this);
    // Clamped after the erase, when the list is one shorter: with three children, index 3 becomes
    // 2, which is the last place. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (m_Parent) SetSiblingIndex(m_Parent->ChildCount());
}

// The walk starts at this transform, so it counts as its own child; SetParent needs that to refuse
// an object as its own parent. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == ancestor) return true;
    return false;
}

// Does not take the child out of an earlier list: the caller must detach it first, as SetParent
// does.
void Transform::AttachChild(Transform* child, int index) {
    child->m_Parent = this;
    index = std::clamp(index, 0, static_cast<int>(m_Children.size()));
    m_Children.insert(m_Children.begin() + index, child);
    child->Changed();
}

void Transform::DetachChild(Transform* child) {
    std::erase(m_Children, child);
    child->m_Parent = nullptr;
    child->Changed();
}

void Transform::DetachChildren() {
    // A copy, because SetParent removes each child from m_Children while the loop runs.
    auto children = m_Children;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* self = GetSceneObject();
    if (parent == m_Parent) return;
    if (parent && (!IsLive(parent) || parent->IsChildOf(this))) {
        Log::Error("SetParent: the parent is destroyed or inside this object's own tree", self);
        return;
    }
    // World values and the active state are read before any link changes; afterwards they would be
    // computed through the new parent.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = self->ActiveInHierarchy();

    Scene* oldScene = self->GetScene();
    if (m_Parent) m_Parent->DetachChild(this);
    else if (oldScene) std::erase(oldScene->m_Roots, self);

    // An object moved to the root level stays in its present scene.
    Scene* newScene = parent ? parent->GetSceneObject()->GetScene() : oldScene;
    if (parent) parent->AttachChild(this, parent->ChildCount());
    else if (newScene) newScene->m_Roots.push_back(self);
    if (newScene != oldScene) {
        // The whole subtree has to follow into the new scene. An explicit stack is used, so deep
        // trees do not deepen the call stack.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->GetSceneObject()->m_Scene = newScene;
            for (Transform* c : t->m_Children) stack.push_back(c);
        }
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // The new parent is already linked, so its scale can be divided out: world scale 6 under a
        // parent of 3 gives local 2. Where the parent's scale is 0, the world value is stored as
        // it is.
        Vector3 ps = m_Parent ? m_Parent->LossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        m_LocalScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Needed after the scale above, which is written directly without its setter.
    Changed();
    Engine::Get().OnActiveChanged(self, wasActive);
}

}  // namespace fl
