/*
 * Owns the scenes and objects and drives them through each frame. Activating an object wakes its
 * components and enables its behaviours, which enters them in the tick lists and the begin queue;
 * a frame then walks those lists in a fixed order, between the hooks of the registered systems.
 * Destroyed objects are first marked and moved to a graveyard, then freed when the frame is over,
 * or at once outside a frame. Callbacks may re-enter these methods, so state flags are set before
 * a callback runs and walks go over copies or weak handles.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Fields.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fl {

// ---- engine ----

Engine& Engine::Get() {
    // Built on the first call. Nothing the constructor reaches may call Get(), since the static is
    // still being initialized then.
    static Engine engine;
    return engine;
}

Engine::Engine() {
    // Room for a screen's worth of first frames, so opening one does not grow the queues.
    m_BeginQueue.reserve(256);
    m_BeginRunning.reserve(256);
    Reset();
}

Engine::~Engine() {
    // The process is ending: nothing is called back any more.
    m_Routines.StopEverything();
}

template <class F>
void Engine::ForSystems(F&& f) {
    // Systems may register others while running; index again every time.
    for (size_t i = 0; i < m_Systems.size(); ++i) f(*m_Systems[i]);
}

// Keeps m_Systems sorted by SystemOrder(). upper_bound places a newcomer after its equals, so
// systems of the same order run in the order they were added: adding a second 0 to orders 0, 10
// puts it between them. Adding a system twice has no effect.
void Engine::AddSystem(EngineSystem* system) {
    if (!system || std::find(m_Systems.begin(), m_Systems.end(), system) != m_Systems.end()) return;
    auto it = std::upper_bound(m_Systems.begin(), m_Systems.end(), system,
                               [](EngineSystem* a, EngineSystem* b) { return a->SystemOrder() < b->SystemOrder(); });
    m_Systems.insert(it, system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(m_Systems, system); }

// Callbacks run first, while scenes and objects still exist; only then are the lists emptied and
// the memory freed. m_Systems is left alone, and OnReset comes last, when the new empty scene is
// in place and time is back at its initial state.
void Engine::Reset() {
    for (auto& s : m_Scenes) s->m_Loaded = false;
    // Destroy every object with its callbacks, templates last.
    std::vector<Scene*> order;
    for (auto& s : m_Scenes)
        if (!s->m_Template) order.push_back(s.get());
    for (auto& s : m_Scenes)
        if (s->m_Template) order.push_back(s.get());
    for (Scene* s : order) {
        // A copy, because destroying a root erases it from m_Roots.
        auto roots = s->m_Roots;
        for (SceneObject* r : roots)
            if (IsLive(r)) DestroyObjectNow(r);
    }
    m_Routines.StopEverything();
    m_Deferred.clear();
    m_Tick.Clear();
    m_PhysicsTick.Clear();
    m_LateTick.Clear();
    m_BeginQueue.clear();
    ReleaseMemory();
    m_Objects.clear();
    m_Scenes.clear();
    // These two pointed into m_Scenes, which is now empty; clearing them makes PersistentScene()
    // and TemplateScene() build new scenes on next use.
    m_Persistent = nullptr;
    m_Templates = nullptr;
    m_ActiveScene = CreateScene("Untitled");
    Time::Current() = Time::State{};
    m_FixedAccumulator = 0;
    ForSystems([](EngineSystem& s) { s.OnReset(); });
}

int Engine::FrameCount() const { return Time::FrameCount(); }

// ---- scenes ----

Scene* Engine::CreateScene(std::string name, int buildIndex, std::string path) {
    // The new scene is not made active. The returned pointer stays good when m_Scenes grows, since
    // only the owning pointers move.
    auto s = std::make_unique<Scene>();
    s->m_Name = std::move(name);
    s->m_BuildIndex = buildIndex;
    s->m_Path = std::move(path);
    Scene* raw = s.get();
    m_Scenes.push_back(std::move(s));
    return raw;
}

void Engine::SetActiveScene(Scene* scene) {
    if (!scene || scene->m_Template || !scene->m_Loaded) {
        Log::Error("SetActiveScene: the scene is none, not loaded or a template scene");
        return;
    }
    m_ActiveScene = scene;
}

Scene* Engine::PersistentScene() {
    if (!m_Persistent) m_Persistent = CreateScene("SurvivesSceneLoads");
    return m_Persistent;
}

Scene* Engine::TemplateScene() {
    if (!m_Templates) {
        m_Templates = CreateScene("Templates");
        // This flag is what keeps templates asleep: activation, component adding and enabled
        // changes all return early for objects in such a scene.
        m_Templates->m_Template = true;
    }
    return m_Templates;
}

std::vector<Scene*> Engine::Scenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_Scenes) out.push_back(s.get());
    return out;
}

// The objects go first, with their callbacks, while the scene still counts as loaded. Afterwards
// there is an active scene again: the first remaining one that is neither the template scene nor
// the persistent one, or else a new empty scene.
void Engine::UnloadScene(Scene* scene) {
    auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it == m_Scenes.end()) {
        Log::Error("UnloadScene: unknown scene");
        return;
    }
    if (scene == m_Persistent || scene == m_Templates) {
        Log::Error("UnloadScene: the scene of surviving objects and the template scene stay loaded");
        return;
    }
    auto roots = scene->m_Roots;
    for (SceneObject* r : roots)
        if (IsLive(r)) DestroyObjectNow(r);
    scene->m_Loaded = false;
    if (m_ActiveScene == scene) m_ActiveScene = nullptr;
    // The Scene record itself is freed with the graveyard so pointers held this frame stay valid.
    std::unique_ptr<Scene> keep = std::move(*it);
    m_Scenes.erase(it);
    m_UnloadedScenes.push_back(std::move(keep));
    if (!m_ActiveScene) {
        for (auto& s : m_Scenes)
            if (!s->m_Template && s.get() != m_Persistent) {
                m_ActiveScene = s.get();
                break;
            }
        if (!m_ActiveScene) m_ActiveScene = CreateScene("Untitled");
    }
}

// ---- objects ----

void Engine::Register(std::unique_ptr<SceneObject> o, Scene* scene) {
    // The object's scene pointer and the scene's root list must agree: detaching a root on
    // destruction looks it up through m_Scene.
    o->m_Scene = scene;
    scene->m_Roots.push_back(o.get());
    m_Objects.push_back(std::move(o));
}

SceneObject* Engine::CreateObject(std::string name, Scene* scene) {
    if (!scene) scene = m_ActiveScene ? m_ActiveScene : CreateScene("Untitled");
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    o->SetName(std::move(name));
    SceneObject* raw = o.get();
    Register(std::move(o), scene);
    return raw;
}

// Moves the object, with its tree, to the scene that UnloadScene refuses to unload. No lifecycle
// callback runs, so its behaviours simply go on running.
void Engine::SurviveSceneLoads(SceneObject* o) {
    if (!IsLive(o)) {
        Log::Error("SurviveSceneLoads: the object is none or destroyed");
        return;
    }
    if (o->GetTransform()->Parent()) {
        Log::Warning("SurviveSceneLoads only works for root objects", o);
        return;
    }
    Scene* target = PersistentScene();
    // Moving it again would only shift it to the end of the root list.
    if (o->m_Scene == target) return;
    MoveRootToScene(o, target);
}

// The caller must make sure root has no parent; otherwise it would be listed as a root and still
// hang under that parent.
void Engine::MoveRootToScene(SceneObject* root, Scene* scene) {
    if (root->m_Scene) std::erase(root->m_Scene->m_Roots, root);
    scene->m_Roots.push_back(root);
    SetTreeScene(root, scene);
}

// Each object stores its own scene pointer, and the lifecycle checks read that one, so the whole
// tree has to be updated and not just the root.
void Engine::SetTreeScene(SceneObject* root, Scene* scene) {
    Scratch<SceneObject*> treeScratch(m_ObjectScratch);
    CollectTree(root, treeScratch.v);
    for (SceneObject* x : treeScratch.v) x->m_Scene = scene;
}

// Depth first, each parent before its children, siblings in order.
void Engine::CollectTree(SceneObject* root, std::vector<SceneObject*>& out) const {
    out.push_back(root);
    for (Transform* c : root->GetTransform()->Children()) CollectTree(c->GetSceneObject(), out);
}

void Engine::Destroy(Object* object, float delay) {
    if (!IsLive(object)) {
        Log::Error("Destroy: the object is none or already destroyed");
        return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroy: a Transform cannot be removed from its object", object);
        return;
    }
    // The due time is in scaled game time. With 10 seconds elapsed and a delay of 2.5, the entry
    // is due in the first frame that reaches 12.5. Without a delay it is due at 10 and goes at the
    // end of the current frame, or of the next one when called between frames. The handle lets the
    // object be destroyed earlier by other means.
    m_Deferred.push_back(Deferred{Ref<Object>(object), Time::ElapsedTimeAsDouble() + std::max(0.0f, delay)});
    // Only an undelayed request marks the object now; one with a delay stays fully in use until
    // its time comes. The pending test keeps systems from being told twice.
    if (delay <= 0 && !object->IsPendingDestroy()) {
        object->MarkPendingDestroy();
        ForSystems([object](EngineSystem& s) { s.OnDestroyQueued(*object); });
    }
}

void Engine::DestroyImmediate(Object* object) {
    if (!IsLive(object)) {
        // An object that fails IsLive without being destroyed yet is let through, so it can still
        // be removed at once.
        if (!object || object->IsDestroyed()) Log::Error("DestroyImmediate: the object is none or already destroyed");
        if (!object || object->IsDestroyed()) return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("DestroyImmediate: a Transform cannot be removed from its object", object);
        return;
    }
    DestroyNow(object);
}

void Engine::DestroyNow(Object* object) {
    if (auto* so = dynamic_cast<SceneObject*>(object)) DestroyObjectNow(so);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(c);
    else object->MarkDestroyed();  // assets and other plain objects
}

// Works in phases over the whole tree: disable, destroy callbacks, systems, detaching, marking,
// and last the move to the graveyard. Callbacks and systems thus meet a tree that is still
// attached and not yet marked destroyed.
void Engine::DestroyObjectNow(SceneObject* root) {
    if (root->IsDestroyed()) return;
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    // Disable steps first, over the whole tree, then destroy steps.
    for (SceneObject* o : tree)
        for (auto& c : o->m_Components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_Running) Disable(b);
    for (SceneObject* o : tree)
        for (auto& c : o->m_Components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) m_Routines.StopAll(b);
            if (c->m_Awake && !c->IsDestroyed()) {
                // Cleared before the callback so that OnDestroyed runs once even if it leads back
                // here. Components that never woke, such as those of templates, get no
                // OnDestroyed.
                c->m_Awake = false;
                RunGuarded(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
            }
        }
    ForSystems([&](EngineSystem& s) {
        for (SceneObject* o : tree) s.OnSceneObjectDestroyed(*o);
    });
    // Detach the root from its parent or scene.
    if (Transform* parent = root->GetTransform()->Parent()) {
        // Only the root needs detaching; its descendants go with it and stay linked to each other.
        parent->DetachChild(root->GetTransform());
    } else if (root->m_Scene) {
        std::erase(root->m_Scene->m_Roots, root);
    }
    for (SceneObject* o : tree) {
        for (auto& c : o->m_Components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                LeavePasses(b);
            }
            c->MarkDestroyed();
        }
        o->MarkDestroyed();
    }
    // Memory goes at the end of the frame: callers up the stack may still be inside these objects.
    for (SceneObject* o : tree) {
        auto it = std::find_if(m_Objects.begin(), m_Objects.end(), [&](auto& p) { return p.get() == o; });
        if (it != m_Objects.end()) {
            // Ownership passes to the graveyard, and the last entry of m_Objects fills the gap,
            // which is cheap and allowed because the order there has no meaning.
            m_Graveyard.push_back(std::move(*it));
            *it = std::move(m_Objects.back());
            m_Objects.pop_back();
        }
    }
    // Outside a frame the memory is gone when this returns, so callers must not touch their raw
    // pointers to the tree afterwards.
    if (!m_InFrame) ReleaseMemory();
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->IsDestroyed()) return;
    SceneObject* o = c->m_Owner;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->m_Running) Disable(b);
        m_Routines.StopAll(b);
        LeavePasses(b);
    }
    if (c->m_Awake) {
        c->m_Awake = false;
        RunGuarded(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    }
    c->MarkDestroyed();
    if (o) {
        // Looked up after the callbacks, since they may have added or removed components and
        // shifted the positions.
        auto it = std::find_if(o->m_Components.begin(), o->m_Components.end(), [&](auto& p) { return p.get() == c; });
        if (it != o->m_Components.end()) {
            m_Graveyard.push_back(std::move(*it));
            o->m_Components.erase(it);
        }
    }
    if (!m_InFrame) ReleaseMemory();
}

void Engine::ReleaseMemory() {
    // Freed objects may free others in their destructors; loop until quiet.
    while (!m_Graveyard.empty()) {
        // The list is moved out before it is cleared, so destructors that add to m_Graveyard do
        // not change a vector while it is being emptied; the loop then picks up what they added.
        auto dead = std::move(m_Graveyard);
        m_Graveyard.clear();
        dead.clear();
    }
    // Scenes go after the objects, which hold plain pointers to them.
    m_UnloadedScenes.clear();
}

void Engine::RunDeferredDestruction() {
    if (m_Deferred.empty()) return;
    const double now = Time::ElapsedTimeAsDouble();
    // Destroying may queue more; those wait for the next frame.
    std::vector<Deferred> due;
    for (size_t i = 0; i < m_Deferred.size();) {
        if (m_Deferred[i].at <= now) {
            due.push_back(std::move(m_Deferred[i]));
            // The last entry fills the gap and i stays put so that it is tested too. Requests are
            // therefore not carried out in call order: with a, b and c all due, the order is a, c,
            // b.
            m_Deferred[i] = std::move(m_Deferred.back());
            m_Deferred.pop_back();
        } else {
            ++i;
        }
    }
    for (auto& d : due) {
        if (Object* o = d.object.Get()) DestroyNow(o);
    }
}

// ---- lifecycle ----

void Engine::Enable(Behaviour* b) {
    // Set before OnEnabled runs, and the lists are joined before it too, so a callback that
    // disables the behaviour again finds everything in place to undo.
    b->m_Running = true;
    const uint32_t mask = b->CallbackMask();
    const int order = b->ExecutionOrder();
    // One number serves all the lists, so behaviours of equal execution order can be told apart by
    // when they were enabled.
    const uint64_t seq = ++m_Seq;
    if (mask & kCallbackTick) m_Tick.Add(b, order, seq);
    if (mask & kCallbackPhysicsTick) m_PhysicsTick.Add(b, order, seq);
    if (mask & kCallbackLateTick) m_LateTick.Add(b, order, seq);
    // m_BeginQueued prevents a second entry when a behaviour is disabled and enabled again before
    // the pass. One without a Begin callback counts as begun at once.
    if (!b->m_Begun && !b->m_BeginQueued) {
        if (mask & kCallbackBegin) {
            b->m_BeginQueued = true;
            m_BeginQueue.push_back(BeginEntry{Ref<Behaviour>(b), order, seq});
        } else {
            b->m_Begun = true;
        }
    }
    RunGuarded(*b, "OnEnabled", [&] { b->OnEnabled(); });
}

void Engine::LeavePasses(Behaviour* b) {
    m_Tick.Remove(b);
    m_PhysicsTick.Remove(b);
    m_LateTick.Remove(b);
}

// Leaves the lists before OnDisabled runs. Routines are not stopped here; callers that want that
// do it themselves.
void Engine::Disable(Behaviour* b) {
    b->m_Running = false;
    LeavePasses(b);
    RunGuarded(*b, "OnDisabled", [&] { b->OnDisabled(); });
}

void Engine::ActivateTree(SceneObject* root) { ActivateTrees(std::span<SceneObject* const>(&root, 1)); }

void Engine::MoveTemplatesToScene(const std::vector<SceneObject*>& roots, Scene* scene) {
    if (!scene || scene->m_Template || !scene->m_Loaded) {
        Log::Error("MoveTemplatesToScene: the scene is none, not loaded or the template scene");
        return;
    }
    // All roots are moved before any is woken, so a Wake in one tree can already find the objects
    // of the others in the scene.
    std::vector<SceneObject*> moved;
    for (SceneObject* r : roots) {
        if (!IsLive(r) || r->m_Scene != m_Templates || r->GetTransform()->Parent()) {
            Log::Error("MoveTemplatesToScene: only live root objects of the template scene can move", r);
            continue;
        }
        MoveRootToScene(r, scene);
        moved.push_back(r);
    }
    ActivateTrees(moved);
}

void Engine::ActivateTrees(std::span<SceneObject* const> roots) {
    // Every component that is active in the hierarchy, in execution order, ties in tree order.
    Scratch<Ref<Component>> listScratch(m_ComponentScratch);
    Scratch<SceneObject*> stackScratch(m_ObjectScratch);
    Scratch<size_t> idxScratch(m_IndexScratch);
    auto& list = listScratch.v;
    auto& stack = stackScratch.v;
    // Pushed in reverse because the stack hands out the last entry first; the first root is thus
    // visited first. The same goes for the children below.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        SceneObject* root = *it;
        if (IsLive(root) && root->m_Scene && !root->m_Scene->m_Template && root->ActiveInHierarchy()) stack.push_back(root);
    }
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Checking the object's own flag is enough here: the root was tested against its whole
        // hierarchy, and children are pushed only when their parent passed.
        if (!o->m_ActiveSelf) continue;
        for (auto& c : o->m_Components) list.emplace_back(c.get());
        auto& ch = o->GetTransform()->Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->GetSceneObject());
    }
    auto& idx = idxScratch.v;
    idx.resize(list.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Ties keep tree order through the index (std::sort needs no buffer, unlike a stable sort).
    std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        const int oa = list[a]->ExecutionOrder(), ob = list[b]->ExecutionOrder();
        return oa != ob ? oa < ob : a < b;
    });
    for (size_t i : idx) {
        Component* c = list[i].Get();
        // An earlier step may have destroyed or deactivated it.
        if (!c || !c->m_Owner || !c->m_Owner->ActiveInHierarchy() || c->IsPendingDestroy()) continue;
        WakeAndEnable(c);
    }
}

void Engine::WakeAndEnable(Component* c) {
    if (!c->m_Awake) {
        // Set before Wake so that a callback leading back here does not wake it a second time.
        // Wake depends on the object being active, not on the behaviour's enabled flag; a disabled
        // behaviour is woken but not enabled.
        c->m_Awake = true;
        RunGuarded(*c, "Wake", [&] { c->Wake(); });
    }
    // Waking may have destroyed, disabled or deactivated it.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->IsDestroyed() && b->m_Enabled && !b->m_Running &&
                                               b->m_Owner->ActiveInHierarchy())
        Enable(b);
}

void Engine::OnComponentAdded(Component* c) {
    SceneObject* o = c->m_Owner;
    // A component added to an inactive object stays asleep until that object is activated.
    if (!o->m_Scene || o->m_Scene->m_Template || !o->ActiveInHierarchy()) return;
    WakeAndEnable(c);
}

void Engine::OnActiveChanged(SceneObject* o, bool wasActiveInHierarchy) {
    const bool now = o->ActiveInHierarchy();
    // Changing an object's own flag under an inactive parent leaves its effective state the same,
    // so nothing runs.
    if (now == wasActiveInHierarchy || !o->m_Scene || o->m_Scene->m_Template) return;
    if (now) {
        ActivateTree(o);
        return;
    }
    // Deactivated: disable what ran, stop routines, in tree order.
    Scratch<SceneObject*> treeScratch(m_ObjectScratch);
    auto& tree = treeScratch.v;
    CollectTree(o, tree);
    for (SceneObject* x : tree)
        for (auto& c : x->m_Components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                if (b->m_Running) Disable(b);
                // Done for every behaviour in the tree, running or not, since a disabled one may
                // still have routines.
                m_Routines.StopAll(b);
            }
}

void Engine::OnEnabledChanged(Behaviour* b) {
    SceneObject* o = b->m_Owner;
    if (!o || !o->m_Scene || o->m_Scene->m_Template || !o->ActiveInHierarchy()) return;
    // Acts only when the flag and the running state disagree. Going through WakeAndEnable covers a
    // behaviour being enabled for the first time. Disabling this way leaves its routines running,
    // unlike deactivating the object.
    if (b->m_Enabled && !b->m_Running) {
        WakeAndEnable(b);
    } else if (!b->m_Enabled && b->m_Running) {
        Disable(b);
    }
}

void Engine::RunBeginPass() {
    if (m_BeginQueue.empty()) return;
    // Begin steps may enable more behaviours: those queue for the next pass.
    auto& queue = m_BeginRunning;
    // The swap leaves m_BeginQueue empty for behaviours enabled during the pass, and both vectors
    // keep their capacity.
    queue.swap(m_BeginQueue);
    // Sequence numbers are unique, so a plain sort keeps the order of enabling (and needs no buffer).
    std::sort(queue.begin(), queue.end(), [](const BeginEntry& a, const BeginEntry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    for (auto& e : queue) {
        Behaviour* b = e.behaviour.Get();
        if (!b) continue;
        // Cleared even when Begin is skipped below; otherwise a behaviour disabled in the meantime
        // could not be queued again.
        b->m_BeginQueued = false;
        // A behaviour disabled before its first frame begins when it is next enabled.
        if (!b->m_Running || b->m_Begun) continue;
        b->m_Begun = true;
        RunGuarded(*b, "Begin", [&] { b->Begin(); });
    }
    queue.clear();
}

// ---- frame ----

void Engine::Step(float frameTime) {
    if (m_InFrame) {
        Log::Error("Engine::Step called from inside a frame");
        return;
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    // Zero is accepted and runs a whole frame in which no time passes.
    if (!(frameTime >= 0) || frameTime > 3600) {
        Log::Error("Engine::Step: frame time must be between 0 and 3600 seconds");
        return;
    }
    m_InFrame = true;
    auto& t = Time::Current();
    t.frameCount += 1;
    t.unscaledDeltaTime = frameTime;
    // The cap applies before the scale: a frame of 2 seconds with a maximum of 0.1 and a scale of
    // 0.5 gives 0.05. The unscaled clock still advances by the full 2. The cap also limits how
    // many physics steps one long frame can cause.
    t.deltaTime = std::min(frameTime, t.maximumDeltaTime) * t.timeScale;
    t.unscaledElapsed += frameTime;
    t.elapsed += t.deltaTime;

    ForSystems([](EngineSystem& s) { s.BeginFrame(); });
    RunBeginPass();

    m_FixedAccumulator += t.deltaTime;
    // Small tolerance so frame times that are exact multiples of the step do not lose one to rounding.
    const double eps = 1e-6;
    // At a scale of 1 and a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over;
    // the next such frame starts from 0.06 and runs three. The test for a positive step keeps a
    // zero step from looping forever.
    while (m_FixedAccumulator + eps >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        m_FixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        m_PhysicsTick.Run([](Behaviour& b) { RunGuarded(b, "PhysicsTick", [&] { b.PhysicsTick(); }); });
        const float step = t.fixedDeltaTime;
        ForSystems([step](EngineSystem& s) { s.PhysicsStep(step); });
        t.inFixedStep = false;
    }
    // The tolerance can let a step run slightly early, for example at 0.0199995 for a step of
    // 0.02, which leaves a tiny negative rest.
    if (m_FixedAccumulator < 0) m_FixedAccumulator = 0;

    ForSystems([](EngineSystem& s) { s.UpdatePass(); });
    m_Tick.Run([](Behaviour& b) { RunGuarded(b, "Tick", [&] { b.Tick(); }); });
    // Comes after Tick, so routines see what this frame's ticks changed, and before the tween and
    // late passes, which see what the routines changed.
    m_Routines.RunFramePass(t.frameCount, t.elapsed, t.unscaledElapsed);
    ForSystems([](EngineSystem& s) { s.TweenPass(); });
    m_LateTick.Run([](Behaviour& b) { RunGuarded(b, "LateTick", [&] { b.LateTick(); }); });
    ForSystems([](EngineSystem& s) { s.RenderPass(); });
    m_Routines.RunEndOfFramePass();
    RunDeferredDestruction();
    // Cleared before memory is released and before EndFrame, so whatever a system destroys in
    // EndFrame is freed at once instead of waiting for another frame.
    m_InFrame = false;
    ReleaseMemory();
    ForSystems([](EngineSystem& s) { s.EndFrame(); });
}

// ---- application ----

void Engine::NotifyPause(bool paused) {
    // The callbacks run in the order the search returns, not in execution order. The state is
    // tested again for each behaviour because an earlier callback may have disabled it.
    for (auto* b : FindObjectsOfType<Behaviour>())
        if (IsLive(b) && b->IsActiveAndEnabled()) RunGuarded(*b, "OnAppPause", [&] { b->OnAppPause(paused); });
}
void Engine::NotifyFocus(bool focused) {
    for (auto* b : FindObjectsOfType<Behaviour>())
        if (IsLive(b) && b->IsActiveAndEnabled()) RunGuarded(*b, "OnAppFocus", [&] { b->OnAppFocus(focused); });
}
void Engine::NotifyQuit() {
    for (auto* b : FindObjectsOfType<Behaviour>())
        if (IsLive(b) && b->IsActiveAndEnabled()) RunGuarded(*b, "OnAppQuit", [&] { b->OnAppQuit(); });
}

}  // namespace fl
