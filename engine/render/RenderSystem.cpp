/*
 * Keeps lists of raw pointers that components enter and leave, and turns them into per-frame
 * visibility. Each renderer stores its own slot number, so adding twice or removing an
 * unregistered one costs one comparison. RenderPass steps particles, sorts cameras by depth, runs
 * the frustum test, then delivers callbacks. The test and Remove only queue visibility flips in
 * m_Changes; scene code hears of them later in RenderPass, when no loop over the renderer list is
 * running.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Guard.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace fl {

namespace {
template <class T>
void EraseKeepOrder(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

RenderSystem& RenderSystem::Get() {
    static RenderSystem* system = new RenderSystem();  // outlives every static object that may unregister
    return *system;
}

RenderSystem::RenderSystem() {
    // Room for 64 flips up front, so ordinary frames queue changes without allocating.
    m_Changes.reserve(64);
    Engine::Get().AddSystem(this);
}

void RenderSystem::Add(Renderer* r) {
    if (r->m_SystemIndex >= 0) return;
    r->m_SystemIndex = static_cast<int>(m_Renderers.size());
    m_Renderers.push_back(r);
}

void RenderSystem::Remove(Renderer* r) {
    if (r->m_SystemIndex < 0) return;
    const int index = r->m_SystemIndex;
    r->m_SystemIndex = -1;
    // UpdateVisibility walks the list by index, so erasing now would shift the next renderer into
    // a slot already passed and skip it. The slot is nulled instead, and Compact closes the gap
    // afterwards.
    if (m_Iterating > 0) {
        m_Renderers[static_cast<size_t>(index)] = nullptr;
        m_Holes = true;
    } else {
        m_Renderers.erase(m_Renderers.begin() + index);
        // Renderers behind the gap moved down by one, so their stored slots must follow: after
        // removing slot 1 of 4, the old slots 2 and 3 become 1 and 2.
        for (size_t i = static_cast<size_t>(index); i < m_Renderers.size(); ++i)
            m_Renderers[i]->m_SystemIndex = static_cast<int>(i);
    }
    // A renderer that stops drawing is no longer seen; its object hears that in the next drawing pass.
    if (r->m_Visible) {
        r->m_Visible = false;
        m_Changes.push_back(Change{Ref<Renderer>(r), Ref<SceneObject>(r->GetSceneObject()), false});
    }
}

void RenderSystem::Compact() {
    if (!m_Holes) return;
    m_Renderers.erase(std::remove(m_Renderers.begin(), m_Renderers.end(), nullptr), m_Renderers.end());
    // Slots are renumbered from the start, since several holes may have shifted entries by
    // different amounts.
    for (size_t i = 0; i < m_Renderers.size(); ++i) m_Renderers[i]->m_SystemIndex = static_cast<int>(i);
    m_Holes = false;
}

void RenderSystem::AddCamera(Camera* c) { AddOnce(m_Cameras, c); }
void RenderSystem::RemoveCamera(Camera* c) {
    EraseKeepOrder(m_Cameras, c);
    // The sorted list is rebuilt only in RenderPass, so without this it would keep a pointer to
    // the removed camera until then.
    EraseKeepOrder(m_CamerasByDepth, c);
}
void RenderSystem::AddLight(Light* l) { AddOnce(m_Lights, l); }
void RenderSystem::RemoveLight(Light* l) { EraseKeepOrder(m_Lights, l); }
void RenderSystem::AddParticleSystem(ParticleSystem* p) { AddOnce(m_Particles, p); }
void RenderSystem::RemoveParticleSystem(ParticleSystem* p) { EraseKeepOrder(m_Particles, p); }

int RenderSystem::UpdateVisibility() {
    m_Views.clear();
    // Frustum and mask are taken once per camera rather than once per renderer. With no cameras
    // the list is empty and every renderer counts as not visible.
    for (Camera* c : m_Cameras) m_Views.push_back(CameraView{c->GetFrustum(), c->CullingMask()});

    int visibleCount = 0;
    ++m_Iterating;
    // The size is read again on each step, so a renderer added during the walk is tested in the
    // same pass.
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
        Renderer* r = m_Renderers[i];
        if (!r) continue;
        bool visible = false;
        if (r->HasContent()) {
            const SceneObject* o = r->GetSceneObject();
            const int layer = o ? o->Layer() : 0;
            const Bounds b = r->Bounds();
            for (const CameraView& v : m_Views)
                if (v.mask.Contains(layer) && v.frustum.Intersects(b)) {
                    visible = true;
                    break;
                }
        }
        if (visible) ++visibleCount;
        // Only a flip is queued; a renderer that stays visible adds to the count but causes no
        // callback.
        if (visible != r->m_Visible) {
            r->m_Visible = visible;
            m_Changes.push_back(Change{Ref<Renderer>(r), Ref<SceneObject>(r->GetSceneObject()), visible});
        }
    }
    --m_Iterating;
    Compact();
    return visibleCount;
}

void RenderSystem::RenderPass() {
    // Particles first, so the frustum test sees where they are this frame.
    const float dt = Time::DeltaTime();
    for (size_t i = 0; i < m_Particles.size(); ++i) m_Particles[i]->Simulate(dt);

    // Insertion sort: stable, allocation-free, and there are only a few cameras.
    m_CamerasByDepth = m_Cameras;
    // Shifting only past strictly greater depths keeps ties in enable order: depths 1, 0, 0 for
    // cameras A, B, C give B, C, A.
    for (size_t i = 1; i < m_CamerasByDepth.size(); ++i) {
        Camera* c = m_CamerasByDepth[i];
        size_t j = i;
        for (; j > 0 && m_CamerasByDepth[j - 1]->Depth() > c->Depth(); --j) m_CamerasByDepth[j] = m_CamerasByDepth[j - 1];
        m_CamerasByDepth[j] = c;
    }

    UpdateVisibility();

    // Callbacks may enable, disable or destroy anything, including renderers; work on the recorded
    // changes only and check every handle before use. Changes they cause wait for the next pass.
    const size_t n = m_Changes.size();
    for (size_t i = 0; i < n; ++i) {
        SceneObject* o = m_Changes[i].object.Get();
        if (!o || !o->IsAlive()) continue;
        // Copied before any callback runs, because a callback that disables a renderer can append
        // to m_Changes and move its storage.
        const bool visible = m_Changes[i].visible;
        for (size_t k = 0; k < o->Components().size(); ++k) {
            auto* b = dynamic_cast<Behaviour*>(o->Components()[k].get());
            if (!b || !b->IsAlive() || !b->IsActiveAndEnabled()) continue;
            RunGuarded(*b, "a visibility change", [&] {
                if (visible) b->OnBecameVisible();
                else b->OnBecameInvisible();
            });
        }
    }
    // Drops just the n delivered entries; those queued by callbacks move to the front for the next
    // pass.
    m_Changes.erase(m_Changes.begin(), m_Changes.begin() + static_cast<std::ptrdiff_t>(n));
}

void RenderSystem::OnReset() {
    // A slot of -1 lets a surviving renderer register again, and makes a late Remove return early
    // instead of indexing the emptied list.
    for (Renderer* r : m_Renderers)
        if (r) r->m_SystemIndex = -1;
    m_Renderers.clear();
    m_Cameras.clear();
    m_CamerasByDepth.clear();
    m_Lights.clear();
    m_Particles.clear();
    m_Changes.clear();
    m_Holes = false;
}

}  // namespace fl
