#pragma once
// The engine's world and frame loop. One instance per process (Engine::Get()); tests call Reset()
// between cases and drive exact frames with Step().
//
// One frame: read input; first-frame steps; as many fixed physics steps as the accumulator holds
// (each: physics-step callbacks, the physics world, contact callbacks); frame updates (the systems'
// update pass first: UI pointer events, then the behaviours); routines waiting on frames or seconds;
// the tweening pass; late updates; drawing and visibility callbacks; end-of-frame routines; deferred
// destruction. Every pass honours execution order.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PassList.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace fl {

// Modules outside the core (physics, tweening, drawing, input, UI) hook into the frame here.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int SystemOrder() const { return 0; }  // lower runs first within a hook
    virtual void BeginFrame() {}                   // read input
    virtual void PhysicsStep(float /*fixedDelta*/) {}  // world step, then contact callbacks
    // Start of the frame updates, after the fixed steps: input-driven work such as UI pointer events,
    // so whatever a press or click replaces is gone before the next physics step.
    virtual void UpdatePass() {}
    virtual void TweenPass() {}
    virtual void RenderPass() {}  // drawing and visibility callbacks
    virtual void EndFrame() {}    // after end-of-frame routines and deferred destruction
    virtual void OnSceneObjectDestroyed(SceneObject&) {}
    // `Destroy` marked the object (a scene object with its tree, or a component) to go at the end of
    // the frame; systems may let go of it now (physics takes it out of the world).
    virtual void OnDestroyQueued(Object&) {}
    virtual void OnReset() {}  // the world was emptied
};

class Engine {
public:
    static Engine& Get();

    // Runs one whole frame of `frameTime` unscaled seconds.
    void Step(float frameTime);
    // Destroys every scene and object, stops every routine, zeroes time. Systems stay registered.
    void Reset();

    // Scenes.
    Scene* ActiveScene() const { return m_ActiveScene; }
    void SetActiveScene(Scene* scene);
    Scene* CreateScene(std::string name, int buildIndex = -1, std::string path = {});
    // Destroys every object of the scene (disable, then destroy steps) and forgets it.
    void UnloadScene(Scene* scene);
    Scene* PersistentScene();  // objects that survive scene loads
    Scene* TemplateScene();    // prefab templates: never woken, never run
    std::vector<Scene*> Scenes() const;

    // Objects.
    SceneObject* CreateObject(std::string name, Scene* scene = nullptr);
    // Removes at the end of the frame (or after `delay` seconds of game time).
    void Destroy(Object* object, float delay = 0);
    // Removes at once: disable steps, then destroy steps, then the handles test false.
    void DestroyImmediate(Object* object);
    void SurviveSceneLoads(SceneObject* object);

    // Copies a template tree. References inside the tree point at the copies.
    SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
    SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    // Copies the whole tree of a component's object; returns the copy's matching component.
    template <class T>
    T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false) {
        static_assert(std::is_base_of_v<Component, T>, "Instantiate copies scene objects or components");
        return static_cast<T*>(InstantiateComponentTree(component, parent, worldPositionStays, nullptr, nullptr));
    }
    template <class T>
    T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
        return static_cast<T*>(InstantiateComponentTree(component, parent, false, &position, &rotation));
    }
    // For loaders that read fields into the copy and run the after-load step themselves: a copy under
    // `parent` without the after-load step.
    SceneObject* InstantiateForLoading(const SceneObject* original, Transform* parent);
    // Adds a component of the same type to `target` with the same stored fields.
    Component* CopyComponent(const Component* source, SceneObject* target);

    // Finding, in scene order (depth first from the roots), over loaded non-template scenes.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject(includeInactive, [&](SceneObject& o) {
            if (found) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject(includeInactive, [&](SceneObject& o) { o.GetComponents<T>(out); });
        return out;
    }
    // First active object with this name; a path "a/b/c" walks from a root object.
    SceneObject* Find(std::string_view nameOrPath) const;
    void ForEachObject(bool includeInactive, const std::function<void(SceneObject&)>& f) const;

    RoutineScheduler& Routines() { return m_Routines; }

    // Systems are owned by their modules and stay registered across Reset().
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Application callbacks to every running behaviour.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    int FrameCount() const;
    bool InFrame() const { return m_InFrame; }

    // Lifecycle, used by SceneObject and Behaviour.
    void OnComponentAdded(Component* c);
    void OnActiveChanged(SceneObject* o, bool wasActiveInHierarchy);
    void OnEnabledChanged(Behaviour* b);
    // Runs wake and enable steps for the subtree, in execution order (used after loads and copies).
    void ActivateTree(SceneObject* root);
    // Moves root objects of the template scene to the roots of `scene`, then wakes all their trees
    // together in execution order. Scene loading builds the objects as templates first, so nothing
    // wakes while the scene is half built.
    void MoveTemplatesToScene(const std::vector<SceneObject*>& roots, Scene* scene);

private:
    Engine();
    ~Engine();
    void Enable(Behaviour* b);
    // Wakes c when it has not woken, then enables it when it is a behaviour that should run.
    void WakeAndEnable(Component* c);
    // Out of the tick, physics-tick and late-tick passes.
    void LeavePasses(Behaviour* b);
    void ActivateTrees(std::span<SceneObject* const> roots);
    void Disable(Behaviour* b);
    void RunBeginPass();
    void RunDeferredDestruction();
    void CollectTree(SceneObject* root, std::vector<SceneObject*>& out) const;
    void DestroyObjectNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    // By kind: a scene object with its tree, a component, or a plain object such as an asset.
    void DestroyNow(Object* object);
    // Takes root from its scene's roots and makes it, with its tree, a root of `scene`.
    void MoveRootToScene(SceneObject* root, Scene* scene);
    void SetTreeScene(SceneObject* root, Scene* scene);
    // A detached copy of the stored fields and enabled flag; none when the type is not registered.
    Component* CopyOf(const Component& source);
    void Register(std::unique_ptr<SceneObject> o, Scene* scene);
    void ReleaseMemory();
    SceneObject* CloneTree(const SceneObject* src, std::vector<std::pair<const Object*, Object*>>& map);
    Object* InstantiateComponentTree(const Component* c, Transform* parent, bool worldStays, const Vector3* pos,
                                     const Quaternion* rot, bool afterLoad = true);
    template <class F>
    void ForSystems(F&& f);

    std::vector<std::unique_ptr<Scene>> m_Scenes;
    Scene* m_ActiveScene = nullptr;
    Scene* m_Persistent = nullptr;
    Scene* m_Templates = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_Objects;  // ownership; order is not meaningful
    std::vector<std::unique_ptr<Object>> m_Graveyard;     // destroyed, freed at a safe point
    std::vector<std::unique_ptr<Scene>> m_UnloadedScenes;
    struct Deferred {
        Ref<Object> object;
        double at;
    };
    std::vector<Deferred> m_Deferred;
    PassList m_Tick, m_PhysicsTick, m_LateTick;
    // Weak handles: a queued behaviour may be destroyed and freed (outside a frame, at once) before
    // the first-frame pass reaches it.
    struct BeginEntry {
        Ref<Behaviour> behaviour;
        int order;
        uint64_t seq;
    };
    std::vector<BeginEntry> m_BeginQueue;
    std::vector<BeginEntry> m_BeginRunning;  // the pass's own list; both keep their room between passes
    std::vector<EngineSystem*> m_Systems;
    // Reusable vectors for tree walks, so activating and deactivating objects in a steady frame does
    // not allocate. Walks nest (callbacks activate other objects), so each walk takes its own vector.
    template <class T>
    class Scratch {
    public:
        explicit Scratch(std::vector<std::vector<T>>& pool) : m_Pool(pool) {
            if (!pool.empty()) {
                v = std::move(pool.back());
                pool.pop_back();
            }
        }
        ~Scratch() {
            v.clear();
            m_Pool.push_back(std::move(v));
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        std::vector<T> v;

    private:
        std::vector<std::vector<T>>& m_Pool;
    };
    std::vector<std::vector<SceneObject*>> m_ObjectScratch;
    std::vector<std::vector<Ref<Component>>> m_ComponentScratch;
    std::vector<std::vector<size_t>> m_IndexScratch;
    RoutineScheduler m_Routines;
    uint64_t m_Seq = 0;
    double m_FixedAccumulator = 0;
    bool m_InFrame = false;
};

// Short forms used throughout game code.
inline SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    return Engine::Get().Instantiate(original, parent, worldPositionStays);
}
inline SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent = nullptr) {
    return Engine::Get().Instantiate(original, position, rotation, parent);
}
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false) {
    return Engine::Get().Instantiate(component, parent, worldPositionStays);
}
template <class T>
T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
    return Engine::Get().Instantiate(component, position, rotation, parent);
}
inline void Destroy(Object* object, float delay = 0) { Engine::Get().Destroy(object, delay); }
inline void DestroyImmediate(Object* object) { Engine::Get().DestroyImmediate(object); }
inline void SurviveSceneLoads(SceneObject* object) { Engine::Get().SurviveSceneLoads(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace fl
