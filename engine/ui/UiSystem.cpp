/*
 * Turns touches and the mouse into pointer events in UpdatePass and rebuilds the draw list in
 * EndFrame. Both run Layout first, which sorts the active root canvases and flattens their trees
 * into m_Graphics in drawing order. Rebuild reads that list forwards to draw, while TopAt reads it
 * backwards to find the topmost graphic under a point. Between samples, each pointer's hover,
 * press and drag targets live in a PointerState slot, and Process moves that state along as it
 * calls the handlers.
 */
#include "engine/ui/UiSystem.h"

#include <typeinfo>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Guard.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace fl {

namespace {

// Null on either side gives false, so UpdateHover walks the whole chain up to the root when the
// pointer comes from or goes to nothing.
bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
    return ancestor && o && o->GetTransform()->IsChildOf(ancestor->GetTransform());
}

// A Behaviour has its own enabled state; other components follow their object's active state.
bool Takes(const Component* c) {
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->IsActiveAndEnabled();
    return c->GetSceneObject()->ActiveInHierarchy();
}

// A disabled handler does not count, so the search in FindHandler goes on to the parent.
template <class I>
bool HasHandler(const SceneObject* o) {
    for (auto& c : o->Components())
        if (!c->IsDestroyed() && dynamic_cast<I*>(c.get()) && Takes(c.get())) return true;
    return false;
}

// The nearest object from `o` up through its parents that takes events of kind I.
template <class I>
SceneObject* FindHandler(SceneObject* o) {
    for (Transform* t = IsLive(o) ? o->GetTransform() : nullptr; t; t = t->Parent())
        if (HasHandler<I>(t->GetSceneObject())) return t->GetSceneObject();
    return nullptr;
}

// Calls every taking handler on `o`. Handlers may destroy or deactivate things: check as we go.
template <class I, class F>
bool Execute(SceneObject* o, F&& call) {
    if (!IsLive(o)) return false;
    Ref<SceneObject> keep(o);
    bool any = false;
    // The index and size are read afresh on each pass because a handler may change the component
    // list; `keep` turns false once the object is destroyed and ends the loop.
    for (size_t i = 0; keep && i < o->Components().size(); ++i) {
        Component* c = o->Components()[i].get();
        if (c->IsDestroyed() || !Takes(c)) continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            RunGuarded(*c, "a pointer event", [&] { call(*h); });
            any = true;
        }
    }
    return any;
}

// Only the nearest taking object gets the event, not the ancestors above it. It is returned so
// that Process can record who holds the press.
template <class I, class F>
SceneObject* ExecuteBubbling(SceneObject* start, F&& call) {
    SceneObject* target = FindHandler<I>(start);
    if (target) Execute<I>(target, call);
    return target;
}

}  // namespace

UiSystem& UiSystem::Get() {
    static UiSystem system;
    return system;
}

UiSystem::UiSystem() {
    m_Samples.reserve(16);
    Engine::Get().AddSystem(this);
}

UiSystem::~UiSystem() { Engine::Get().RemoveSystem(this); }

void UiSystem::RegisterCanvas(Canvas* canvas) {
    // The whole list is checked for the canvas before a free slot is taken; otherwise a free slot
    // ahead of its entry would register it twice.
    for (auto& r : m_Canvases)
        if (r.Get() == canvas) return;
    // Reuse a slot of a destroyed canvas before growing.
    for (auto& r : m_Canvases)
        if (!r) {
            // Canvases with equal sorting order draw in slot order, so one placed in a reused slot
            // is drawn beneath those in later slots.
            r = canvas;
            return;
        }
    m_Canvases.emplace_back(canvas);
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    // The slot is emptied rather than erased, which leaves the other canvases in their order and
    // the slot free for reuse.
    for (auto& r : m_Canvases)
        if (r.Get() == canvas) r = nullptr;
}

void UiSystem::RegisterEventSystem(EventSystem* es) {
    for (auto& r : m_EventSystems)
        if (r.Get() == es) return;
    for (auto& r : m_EventSystems)
        if (!r) {
            r = es;
            return;
        }
    m_EventSystems.emplace_back(es);
}

// A scene without an event system still gets events; they are blocked only when there are event
// systems and none of them is active.
bool UiSystem::SceneAllowsEvents() const {
    bool any = false;
    for (const auto& r : m_EventSystems) {
        EventSystem* es = r.Get();
        if (!es || es->IsPendingDestroy()) continue;
        if (es->IsActiveAndEnabled()) return true;
        any = true;
    }
    return !any;
}

void UiSystem::OnReset() {
    for (auto& r : m_Canvases) r = nullptr;
    for (auto& r : m_EventSystems) r = nullptr;
    // Presses and drags in progress are dropped here without any up, end-drag or exit calls.
    for (PointerState& p : m_Pointers) p = PointerState{};
    m_Sorted.clear();
    m_Graphics.clear();
    m_DrawList.Clear();
}

void UiSystem::SortedCanvases() {
    m_Sorted.clear();
    for (auto& r : m_Canvases) {
        Canvas* c = r.Get();
        // Nested canvases are left out because the tree walk from their root reaches their
        // graphics.
        if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) m_Sorted.push_back(c);
    }
    // Insertion sort: stable, in place, and the list is short.
    for (size_t i = 1; i < m_Sorted.size(); ++i) {
        Canvas* c = m_Sorted[i];
        size_t j = i;
        while (j > 0 && m_Sorted[j - 1]->SortingOrder() > c->SortingOrder()) {
            m_Sorted[j] = m_Sorted[j - 1];
            --j;
        }
        m_Sorted[j] = c;
    }
}

void UiSystem::CollectGraphics() {
    m_Graphics.clear();
    for (Canvas* canvas : m_Sorted) {
        if (CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled()) {
            const float s = scaler->ComputeScale(canvas->PixelRect().Size());
            // The s > 0 test also rejects NaN, and an unchanged scale is not set again.
            if (s > 0 && s != canvas->ScaleFactor()) canvas->SetScaleFactor(s);
        }
        canvas->FitToScreen();
        const Rect clip = canvas->PixelRect();
        Transform* root = canvas->GetTransform();
        // Depth first in tree order: parents lay out before children, later siblings draw on top. Each
        // node carries its parent's world matrix and size, so nothing is walked twice.
        m_Stack.clear();
        m_Stack.push_back({root, root->Parent() ? root->Parent()->LocalToWorldMatrix() : Matrix4x4::Identity(), {}, {}, false});
        while (!m_Stack.empty()) {
            // This must be a copy: the pop below ends the element's life, and later pushes may
            // move the stack's storage.
            const Node node = m_Stack.back();
            m_Stack.pop_back();
            Transform* t = node.transform;
            SceneObject* o = t->GetSceneObject();
            // Skipping here drops the whole subtree, since the children are pushed only at the end
            // of this pass.
            if (!o->ActiveSelf() || o->IsDestroyed()) continue;
            // An object without a RectTransform yields no entries, but its matrix still carries
            // down to its children.
            RectTransform* rt = RectTransform::Of(o);
            Vector2 size;
            if (rt) size = rt->LayoutIn(node.parentIsRect, node.parentSize, node.parentPivot);
            const Matrix4x4 world = node.parentWorld * Matrix4x4::TRS(t->LocalPosition(), t->LocalRotation(), t->LocalScale());
            for (auto& c : o->Components()) {
                Component* comp = c.get();
                if (comp->IsDestroyed() || comp == t || comp == rt) continue;
                // Final with an out-of-line virtual: one type information object, compared by address.
                if (&typeid(*comp) == &typeid(HorizontalLayoutGroup)) {
                    auto* h = static_cast<HorizontalLayoutGroup*>(comp);
                    // The children have not been visited yet, so whatever placement the group
                    // gives them is read when they are popped.
                    if (h->IsActiveAndEnabled()) h->ApplyLayout();
                } else if (auto* g = dynamic_cast<Graphic*>(comp); g && rt && g->IsActiveAndEnabled()) {
                    Entry& e = m_Graphics.emplace_back();
                    e.graphic = g;
                    e.toScreen = world;
                    // The rectangle is local, with the pivot at the origin: a 100 by 40 element
                    // with pivot (0.5, 0.5) starts at (-50, -20).
                    e.rect = Rect(-Vector2::Scale(rt->Pivot(), size), size);
                    e.clip = clip;
                    const Vector3 c0 = world.MultiplyPoint3x4({e.rect.XMin(), e.rect.YMin(), 0});
                    const Vector3 c1 = world.MultiplyPoint3x4({e.rect.XMin(), e.rect.YMax(), 0});
                    const Vector3 c2 = world.MultiplyPoint3x4({e.rect.XMax(), e.rect.YMax(), 0});
                    const Vector3 c3 = world.MultiplyPoint3x4({e.rect.XMax(), e.rect.YMin(), 0});
                    e.corners[0] = {c0.x, c0.y};
                    e.corners[1] = {c1.x, c1.y};
                    e.corners[2] = {c2.x, c2.y};
                    e.corners[3] = {c3.x, c3.y};
                    // This is an exact comparison of the left and bottom edges. A quarter turn
                    // fails it as well and uses the edge test in Inside.
                    e.axisAligned = c0.x == c1.x && c0.y == c3.y;
                }
            }
            const auto& ch = t->Children();
            // Pushed in reverse so that the first child is popped first, and its whole subtree is
            // finished before the next sibling starts.
            for (size_t i = ch.size(); i-- > 0;)
                m_Stack.push_back({ch[i], world, rt ? size : Vector2{}, rt ? rt->Pivot() : Vector2{}, rt != nullptr});
        }
    }
}

void UiSystem::Layout() {
    SortedCanvases();
    CollectGraphics();
}

void UiSystem::Rebuild() {
    Layout();
    m_DrawList.Clear();
    for (const Entry& e : m_Graphics) {
        if (!IsLive(e.graphic) || !e.graphic->IsActiveAndEnabled()) continue;
        e.graphic->Populate(m_DrawList, e.toScreen, e.rect, e.clip);
    }
}

void UiSystem::EndFrame() { Rebuild(); }

bool UiSystem::Inside(const Entry& e, Vector2 p) {
    if (e.axisAligned) {
        // Corners 0 and 2 are opposite, but a negative scale can swap them, hence the minimum and
        // maximum.
        const Vector2 lo = Vector2::Min(e.corners[0], e.corners[2]);
        const Vector2 hi = Vector2::Max(e.corners[0], e.corners[2]);
        return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y).Contains(p);
    }
    // Rotated: inside when on the same side of all four edges.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = e.corners[i], b = e.corners[(i + 1) % 4];
        // The sign tells the side of the edge. For the edge (0,0) to (0,10), the point (3,5) gives
        // -30 and (-3,5) gives +30.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0) continue;
        // The first non-zero sign sets the expected side, so mirrored elements with the opposite
        // winding work too.
        if (sign == 0) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    // Stays zero for a point lying on an element collapsed to a line or a point, which counts as a
    // miss.
    return sign != 0;
}

Graphic* UiSystem::RaycastTop(Vector2 screenPoint) {
    // Layout is redone so that the answer reflects changes made since the last pass;
    // ProcessPointers calls TopAt directly to lay out once per batch.
    Layout();
    return TopAt(screenPoint);
}

Graphic* UiSystem::TopAt(Vector2 screenPoint) {
    for (size_t i = m_Graphics.size(); i-- > 0;) {
        const Entry& e = m_Graphics[i];
        Graphic* g = e.graphic;
        if (!IsLive(g) || !g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
        // A graphic that refuses the location lets the search go on to the ones beneath it.
        if (Inside(e, screenPoint) && g->IsRaycastLocationValid(screenPoint)) return g;
    }
    return nullptr;
}

// An id of -2 asks about any pointer; -1 is the mouse, as numbered in UpdatePass.
bool UiSystem::IsPointerOverUi(int pointerId) const {
    for (const PointerState& p : m_Pointers)
        if (p.inUse && p.overUi && (pointerId == -2 || p.id == pointerId)) return true;
    return false;
}

UiSystem::PointerState* UiSystem::StateFor(int id) {
    for (PointerState& p : m_Pointers)
        if (p.inUse && p.id == id) return &p;
    for (PointerState& p : m_Pointers)
        if (!p.inUse) {
            p = PointerState{};
            p.inUse = true;
            p.id = id;
            return &p;
        }
    return nullptr;  // more pointers than slots: the extra ones are ignored
}

void UiSystem::UpdatePass() {
    if (!m_EventsEnabled || !SceneAllowsEvents()) return;
    m_Samples.clear();
    const int touches = Input::TouchCount();
    for (int i = 0; i < touches; ++i) {
        const Touch t = Input::GetTouch(i);
        PointerSample s;
        s.id = t.fingerId;
        s.position = t.position;
        s.pressed = t.phase == TouchPhase::Began;
        s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        s.canceled = t.phase == TouchPhase::Canceled;
        // A touch that has just begun is both pressed and held; Process tests the press first, so
        // that sample cannot start a drag.
        s.held = !s.released;
        m_Samples.push_back(s);
    }
    // The mouse is sampled even with no button down, so that hover follows it.
    if (Input::MousePresent()) {
        PointerSample s;
        s.id = -1;
        const Vector3 p = Input::MousePosition();
        s.position = {p.x, p.y};
        s.pressed = Input::GetMouseButtonDown(0);
        s.held = Input::GetMouseButton(0);
        s.released = Input::GetMouseButtonUp(0);
        m_Samples.push_back(s);
    }
    if (!m_Samples.empty()) ProcessPointers(m_Samples.data(), static_cast<int>(m_Samples.size()));
}

void UiSystem::ProcessPointers(const PointerSample* samples, int count) {
    // Hit areas are fixed for the batch: an object moved by a handler is still hit at its old
    // place until the next Layout.
    Layout();
    for (int i = 0; i < count; ++i) {
        PointerState* st = StateFor(samples[i].id);
        if (st) Process(*st, samples[i]);
    }
}

// Moving from button A to button B inside one panel exits A and enters B, while the panel gets
// neither call because it contains both. Both chains are walked from the innermost object
// outwards.
void UiSystem::UpdateHover(PointerState& st, PointerEventData& data, SceneObject* hit) {
    SceneObject* old = st.enter.Get();
    if (old == hit) return;
    // Exit the old chain up to the first object that stays under the pointer, then enter the new one.
    for (Transform* t = old ? old->GetTransform() : nullptr; t; t = t->Parent()) {
        SceneObject* o = t->GetSceneObject();
        if (IsAncestorOrSelf(o, hit)) break;
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    st.enter = hit;
    data.pointerEnter = hit;
    for (Transform* t = hit ? hit->GetTransform() : nullptr; t; t = t->Parent()) {
        SceneObject* o = t->GetSceneObject();
        if (IsAncestorOrSelf(o, old)) break;
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void UiSystem::Process(PointerState& st, const PointerSample& s) {
    PointerEventData d;
    d.pointerId = s.id;
    d.position = s.position;
    // The mouse has a delta even while hovering. A touch has one only while down, because a fresh
    // slot holds no earlier position to measure from.
    d.delta = st.down || s.id == -1 ? s.position - st.position : Vector2{};
    if (s.pressed) d.delta = {};
    st.position = s.position;

    Graphic* g = TopAt(s.position);
    SceneObject* hit = g ? g->GetSceneObject() : nullptr;
    d.pointerCurrent = hit;
    st.overUi = hit != nullptr;

    // Has to be called again after the state changes, because the event data is a snapshot and
    // handlers would otherwise see old targets.
    auto fill = [&]() {
        d.pressPosition = st.pressPosition;
        d.pointerEnter = st.enter.Get();
        d.pointerPress = st.press.Get();
        d.rawPointerPress = st.rawPress.Get();
        d.pointerDrag = st.drag.Get();
        d.dragging = st.dragging;
        d.eligibleForClick = st.eligibleForClick;
    };

    fill();
    // Hover comes first, so an object gets its enter call before the press.
    UpdateHover(st, d, hit);

    if (s.pressed && !st.down) {
        st.down = true;
        st.pressPosition = s.position;
        st.eligibleForClick = true;
        st.dragging = false;
        st.rawPress = hit;
        // The drag target is settled at the press and stays the same wherever the pointer moves
        // later.
        st.drag = FindHandler<IDragHandler>(hit);
        fill();
        d.clickCount = 0;
        SceneObject* pressed = ExecuteBubbling<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        // Without a press handler the object that would take the click holds the press.
        if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
        st.press = pressed;
    } else if (st.down && s.held && !s.released) {
        bool began = false;
        // The distance is measured from the press position, so slow movement adds up to the
        // threshold over several samples.
        if (st.drag && !st.dragging && (s.position - st.pressPosition).Magnitude() >= m_DragThreshold) {
            st.dragging = true;
            began = true;
            fill();
            Execute<IBeginDragHandler>(st.drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            // A drag taken by another object ends the press: no click will follow.
            if (st.press.Get() != st.drag.Get()) {
                fill();
                Execute<IPointerUpHandler>(st.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                st.press = nullptr;
                st.eligibleForClick = false;
            }
        }
        // The sample that begins the drag also sends OnDrag; after that, samples without movement
        // send nothing.
        if (st.dragging && st.drag && (began || d.delta.x != 0 || d.delta.y != 0)) {
            fill();
            Execute<IDragHandler>(st.drag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
        }
    }

    // Not an else branch: a tap pressed and released within one sample gets both its down and its
    // up call.
    if (s.released && st.down) {
        fill();
        SceneObject* pressed = st.press.Get();
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        // The click goes to the pressed object only when the release is over it.
        SceneObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
        // The up handler may have destroyed the object, hence the live check. If a child took the
        // press but only its parent takes clicks, the two differ and no click is sent. A cancelled
        // touch gets the up call without a click.
        if (pressed && st.eligibleForClick && !s.canceled && clickTarget == pressed && IsLive(pressed)) {
            d.clickCount = 1;
            Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
        // The end of a drag is reported after the up call and any click, and for cancelled touches
        // too.
        if (st.dragging && st.drag) {
            fill();
            Execute<IEndDragHandler>(st.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
        // Cleared only now, since the calls above still read the press and drag targets. The mouse
        // keeps its slot and its hover for the next sample.
        st.down = false;
        st.press = nullptr;
        st.rawPress = nullptr;
        st.drag = nullptr;
        st.dragging = false;
        st.eligibleForClick = false;
        if (s.id != -1) {
            // A finger that leaves the screen leaves whatever it was over, and frees its slot.
            UpdateHover(st, d, nullptr);
            st = PointerState{};
        }
    }
}

}  // namespace fl
