/*
 * Implements the static helpers that move, search, copy and schedule on engine objects. The axis
 * setters all run through SetAxis, which is handed a getter and a setter for one property. Usable
 * is the common guard for pointers: it logs and lets the helper return before anything is
 * dereferenced. The name searches walk the transform tree with their own queue or stack instead of
 * recursion, and Invoke checks its arguments before handing the wait to a routine.
 */
#include "game/library/util/ObjectExtensions.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

// Logs under the public helper's name, so the message points at the call that went wrong and not
// at shared code such as SetAxis. The caller only has to return its own empty result.
bool Usable(const fl::Object* o, const char* helper, const char* what) {
    if (fl::IsLive(o)) return true;
    fl::Log::Error(std::string(helper) + ": the " + what + " is none or destroyed");
    return false;
}

// Reads a vector property, replaces one component, writes it back.
template <class Get, class Set>
void SetAxis(fl::Transform* trans, const char* helper, int axis, float value, Get get, Set set) {
    if (!Usable(trans, helper, "transform")) return;
    // Axis 0 is x, 1 is y, and any other value would write z. The two remaining components go back
    // as they were read.
    fl::Vector3 v = get(*trans);
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    set(*trans, v);
}

// Getter and setter pairs for SetAxis. Both halves of a pair must use the same property and the
// same space: a position read in world space but written as local would also shift the two axes
// that should stay put.
constexpr auto kPos = [](const fl::Transform& t) { return t.Position(); };
constexpr auto kSetPos = [](fl::Transform& t, const fl::Vector3& v) { t.SetPosition(v); };
constexpr auto kLocPos = [](const fl::Transform& t) { return t.LocalPosition(); };
constexpr auto kSetLocPos = [](fl::Transform& t, const fl::Vector3& v) { t.SetLocalPosition(v); };
constexpr auto kRot = [](const fl::Transform& t) { return t.EulerAngles(); };
constexpr auto kSetRot = [](fl::Transform& t, const fl::Vector3& v) { t.SetEulerAngles(v); };
constexpr auto kLocRot = [](const fl::Transform& t) { return t.LocalEulerAngles(); };
constexpr auto kSetLocRot = [](fl::Transform& t, const fl::Vector3& v) { t.SetLocalEulerAngles(v); };
constexpr auto kScale = [](const fl::Transform& t) { return t.LocalScale(); };
constexpr auto kSetScale = [](fl::Transform& t, const fl::Vector3& v) { t.SetLocalScale(v); };

}  // namespace

// ---- TransformExtensions ----

void TransformExtensions::setPosX(fl::Transform* t, float v) { SetAxis(t, "setPosX", 0, v, kPos, kSetPos); }
void TransformExtensions::setPosY(fl::Transform* t, float v) { SetAxis(t, "setPosY", 1, v, kPos, kSetPos); }
void TransformExtensions::setPosZ(fl::Transform* t, float v) { SetAxis(t, "setPosZ", 2, v, kPos, kSetPos); }
void TransformExtensions::setPosLocX(fl::Transform* t, float v) { SetAxis(t, "setPosLocX", 0, v, kLocPos, kSetLocPos); }
void TransformExtensions::setPosLocY(fl::Transform* t, float v) { SetAxis(t, "setPosLocY", 1, v, kLocPos, kSetLocPos); }
void TransformExtensions::setPosLocZ(fl::Transform* t, float v) { SetAxis(t, "setPosLocZ", 2, v, kLocPos, kSetLocPos); }
void TransformExtensions::setRotX(fl::Transform* t, float v) { SetAxis(t, "setRotX", 0, v, kRot, kSetRot); }
void TransformExtensions::setRotY(fl::Transform* t, float v) { SetAxis(t, "setRotY", 1, v, kRot, kSetRot); }
void TransformExtensions::setRotZ(fl::Transform* t, float v) { SetAxis(t, "setRotZ", 2, v, kRot, kSetRot); }
void TransformExtensions::setRotLocX(fl::Transform* t, float v) { SetAxis(t, "setRotLocX", 0, v, kLocRot, kSetLocRot); }
void TransformExtensions::setRotLocY(fl::Transform* t, float v) { SetAxis(t, "setRotLocY", 1, v, kLocRot, kSetLocRot); }
void TransformExtensions::setRotLocZ(fl::Transform* t, float v) { SetAxis(t, "setRotLocZ", 2, v, kLocRot, kSetLocRot); }
void TransformExtensions::setScaleX(fl::Transform* t, float v) { SetAxis(t, "setScaleX", 0, v, kScale, kSetScale); }
void TransformExtensions::setScaleY(fl::Transform* t, float v) { SetAxis(t, "setScaleY", 1, v, kScale, kSetScale); }
void TransformExtensions::setScaleZ(fl::Transform* t, float v) { SetAxis(t, "setScaleZ", 2, v, kScale, kSetScale); }

// Mixes spaces: under a parent at (5, 0, 0) the object still lands on the world origin, while
// rotation and scale are reset relative to the parent and so follow the parent's own.
void TransformExtensions::ResetTransformation(fl::Transform* trans) {
    if (!Usable(trans, "ResetTransformation", "transform")) return;
    trans->SetPosition(fl::Vector3::Zero());
    trans->SetLocalRotation(fl::Quaternion::Identity());
    trans->SetLocalScale(fl::Vector3::One());
}

// Goes down one level per index: the path {1, 0} gives the first child of the second child. The
// walk ends at the first index that yields no child, so later indices are not tried.
fl::Transform* TransformExtensions::GetChild(fl::Transform* trans, std::span<const int> childrenIndex) {
    if (!Usable(trans, "GetChild", "transform")) return nullptr;
    fl::Transform* current = trans;
    for (int index : childrenIndex) {
        // Transform::GetChild names the index and the child count when it is out of range.
        current = current->GetChild(index);
        if (!current) return nullptr;
    }
    return current;
}

// ---- SceneObjectExtensions ----

fl::Transform* SceneObjectExtensions::GetChild(fl::SceneObject* GO, int childIndex) {
    if (!Usable(GO, "GetChild", "scene object")) return nullptr;
    return GO->GetTransform()->GetChild(childIndex);
}

// The object is checked here, before it is dereferenced for its transform; the transform overload
// does the walk. An empty path gives the object's own transform.
fl::Transform* SceneObjectExtensions::GetChild(fl::SceneObject* GO, std::span<const int> childrenIndex) {
    if (!Usable(GO, "GetChild", "scene object")) return nullptr;
    return TransformExtensions::GetChild(GO->GetTransform(), childrenIndex);
}

fl::Component* SceneObjectExtensions::CopyComponent(fl::SceneObject* destination, const fl::Component* original) {
    // The engine copies exactly the fields each type lists for storage, which is what the editor marks.
    return fl::Engine::Get().CopyComponent(original, destination);
}

// ---- TransformDeepChildExtension ----

fl::Transform* TransformDeepChildExtension::FindDeepChildBreadth(fl::Transform* aParent, std::string_view aName) {
    if (!Usable(aParent, "FindDeepChildBreadth", "parent")) return nullptr;
    // The queue holds transforms found but not yet tested. For a parent A with children B and C,
    // where B has a child D, the order is A, B, C, D.
    std::deque<fl::Transform*> queue{aParent};
    while (!queue.empty()) {
        fl::Transform* t = queue.front();
        queue.pop_front();
        // The name must match in full, including case.
        if (t->GetSceneObject()->Name() == aName) return t;
        // Children join at the back, so a whole level is tested before the next one starts.
        for (fl::Transform* child : t->Children()) queue.push_back(child);
    }
    return nullptr;
}

// For a parent A with children B and C, where B has a child D, the order is B, D, C. The stack
// starts with A's children and not with A, which keeps the parent out of the results.
fl::Transform* TransformDeepChildExtension::FindDeepChildDepth(fl::Transform* aParent, std::string_view aName) {
    if (!Usable(aParent, "FindDeepChildDepth", "parent")) return nullptr;
    // Pre-order with an explicit stack, so a very deep tree cannot exhaust the call stack.
    std::vector<fl::Transform*> stack(aParent->Children().rbegin(), aParent->Children().rend());
    while (!stack.empty()) {
        fl::Transform* t = stack.back();
        stack.pop_back();
        if (t->GetSceneObject()->Name() == aName) return t;
        const auto& children = t->Children();
        // Pushed in reverse because the stack is popped from its back: the first child comes off
        // first, and its whole subtree is searched before its next sibling.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// ---- VectorExtensions ----

fl::Vector3 VectorExtensions::RandomVector3(const fl::Vector3& vec, float X, float Y, float Z) {
    // The ranges lie around zero, not around vec: X = 2 draws x between -2 and 2.
    return RandomVector3(vec, -X, X, -Y, Y, -Z, Z);
}

fl::Vector3 VectorExtensions::RandomVector3(const fl::Vector3&, float minX, float maxX, float minY, float maxY,
                                            float minZ, float maxZ) {
    // Separate statements keep the draw order x, y, z.
    const float x = fl::Random::Range(minX, maxX);
    const float y = fl::Random::Range(minY, maxY);
    const float z = fl::Random::Range(minZ, maxZ);
    return {x, y, z};
}

// ---- ComponentExtensions ----

fl::RoutineHandle ComponentExtensions::Invoke(fl::Behaviour* me, Action theDelegate, float time) {
    if (!Usable(me, "Invoke", "behaviour")) return {};
    if (!theDelegate) {
        fl::Log::Error("Invoke on '" + me->GetSceneObject()->Name() + "': no action to run", me);
        return {};
    }
    // Every ordered comparison with NaN is false, so no elapsed time could count as having reached
    // such a delay. Zero, negative and infinite delays pass this test.
    if (std::isnan(time)) {
        fl::Log::Error("Invoke on '" + me->GetSceneObject()->Name() + "': the delay is not a number", me);
        return {};
    }
    return me->StartRoutine(ExecuteAfterTime(std::move(theDelegate), time));
}

// The action is taken by value because a coroutine keeps its by-value parameters in its own frame:
// the action stays alive across the wait, after the caller's function object is gone.
fl::Routine ComponentExtensions::ExecuteAfterTime(Action theDelegate, float delay) {
    co_await fl::WaitSeconds{delay};
    // Invoke has already refused an empty action. This test covers direct callers, since calling
    // an empty std::function throws.
    if (theDelegate) theDelegate();
}
