#pragma once
// Inside of the physics module: the Bullet world, the registry of colliders and bodies, the contact table.
// Only engine/physics includes this header.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ComponentChanges.h"
#include "engine/core/Engine.h"
#include "engine/math/LayerMask.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace fl {

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

// What a Bullet collision object stands for; its user pointer points here.
struct ObjectTag {
    Collider* collider = nullptr;  // a collider with its own object, or none for a body's compound
    Rigidbody* body = nullptr;     // the body of a compound, or the body a collider rides on
    Motion motion = Motion::Static;
    bool trigger = false;
    bool hollow = false;  // a body without colliders: moves, touches nothing
    int layer = 0;
    // The one collider behind this object when there is just one (its own, or a body's only part), with
    // its instance id: most contacts are resolved without looking at the parts.
    Collider* single = nullptr;
    int singleId = 0;
};

// Sizes a shape was built from: a rebuild is needed only when these change.
struct ShapeKey {
    std::array<float, 4> dims{};
    bool operator==(const ShapeKey&) const = default;
};

struct alignas(64) ColliderImpl {
    // What the sync reads of a collider, in its first cache line (set when registered: a component keeps
    // its object, an object its transform).
    const SceneObject* owner = nullptr;
    const Transform* transform = nullptr;
    uint64_t version = ~0ull;  // transform version last seen
    ColliderImpl* nextOnTransform = nullptr;  // the next registered collider on the same transform
    uintptr_t chain = 0;       // the chain of parents last seen: a change may bring another body
    bool resolved = false;     // attachment known
    bool shapeDirty = true;
    bool valid = false;        // a shape could be built from the sizes
    bool inWorld = false;      // own object added to the world
    bool inCompound = false;
    bool badPose = false;      // the transform gave a pose that is not finite; waits for the next change
    bool wheel = false;
    bool keptMoving = false;   // a static object moved after it joined the world (see m_KeptMoving)
    bool bodyOnOwnObject = false;  // that body (attached, or left) sits on the collider's own object
    Vector3 keyScale;  // the lossy scale the key was last checked against: a move keeping it keeps the key
    // In the second line, what the contact pass and delivery read.
    ObjectTag tag;
    uint64_t receiversSerial = ~0ull;  // ReceiversSerial() when the list and the object's life were last checked
    // Behaviours that hear this collider's contacts, kept while the objects' component lists stay the same
    // (count and newest instance id of the collider's object and of its body's object).
    std::vector<Ref<Behaviour>> receivers;
    // The first receiver's life cell and memory, as they were when gathered: only fetched ahead by the
    // contact pass, never read through.
    const void* firstCell = nullptr;
    const void* firstReceiver = nullptr;
    std::array<int, 4> receiversKey{-1, -1, -1, -1};
    Collider* self = nullptr;
    int index = -1;        // slot in the registry while enabled
    uint32_t epoch = 0;    // bumped whenever the collider leaves the world
    Ref<Rigidbody> attached;   // body this collider moves with
    Ref<Rigidbody> leftBody;   // the body it moved with when it left the world: its object hears the ends
    int part = -1;             // child index in the body's compound, or wheel index in its vehicle
    ShapeKey key;
    // Mesh storage that Bullet reads from (declared before the shape that points into it).
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object (static, trigger, character)
    btTransform childPose = btTransform::getIdentity();  // pose inside the body's compound
};

struct alignas(64) BodyImpl {
    // What the step reads of every body: its first line, then the last good pose in the second.
    ObjectTag tag;  // its motion is the kind the body was built as
    int index = -1;
    float dampingDt = -1;
    uint64_t version = ~0ull;
    bool dirty = true;  // compound or settings must be rebuilt
    bool inWorld = false;
    bool poseShown = false;       // the transform holds lastGood (not a pose the world refused)
    bool wheelsDirty = false;
    bool vehicleStepped = false;  // Bullet fills the wheels' suspension state in its first step
    btTransform lastGood;             // last finite pose, restored if the solver blows up
    btVector3 lastVelocity{0, 0, 0};  // before the current step, for relative velocities
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::unique_ptr<btSphereShape> placeholder;  // stands in for the shape of a body without colliders
    std::unique_ptr<btCompoundShape> compound;  // none when a single centred collider is the body's shape
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> members;        // solid colliders that move with the body
    std::vector<Collider*> parts;          // the members in the compound, in child order
    std::vector<WheelCollider*> wheels;    // wheels in vehicle order
    ~BodyImpl() {
        // The vehicle goes before the body it drives.
        vehicle.reset();
        raycaster.reset();
    }
};

// Asks for what a walk reads of a body a few entries on (a hint: nothing is read through it).
inline void FetchBody(const BodyImpl* bi, const btRigidBody* rb) {
    __builtin_prefetch(bi);
    __builtin_prefetch(reinterpret_cast<const char*>(bi) + 64);
    if (!rb) return;
    // Bullet's pose, activation and velocities, in four of its lines.
    const char* r = reinterpret_cast<const char*>(rb);
    __builtin_prefetch(r);
    __builtin_prefetch(r + 64);
    __builtin_prefetch(&rb->getLinearVelocity());
    __builtin_prefetch(&rb->getAngularVelocity());
}

// A registered body as the step's walks see it (sync, forces, write-back): the pointers they follow, in
// one array beside the registry, so a walk does not first reach each body through its component.
struct MovingBody {
    BodyImpl* impl = nullptr;
    Rigidbody* self = nullptr;
    Transform* transform = nullptr;    // a component keeps its object, an object its transform
    const SceneObject* owner = nullptr;
    btRigidBody* rb = nullptr;         // none until the body is first built
};

// Open addressing on the transform's address, linear probing: the sync looks up each touched transform,
// and a node-based map costs a cache miss per look.
class ColliderIndex {
public:
    // The first collider on t, or none.
    ColliderImpl* Find(const Transform* t) const {
        if (m_Slots.empty()) return nullptr;
        for (size_t i = Home(t);; i = (i + 1) & m_Mask) {
            if (m_Slots[i].key == t) return m_Slots[i].first;
            if (!m_Slots[i].key) return nullptr;
        }
    }
    void Prefetch(const Transform* t) const {
        if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[Home(t)]);
    }
    // The head of t's list, made (empty) when t has none yet.
    ColliderImpl*& Head(const Transform* t) {
        if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
        size_t i = Home(t);
        while (m_Slots[i].key && m_Slots[i].key != t) i = (i + 1) & m_Mask;
        if (!m_Slots[i].key) {
            m_Slots[i] = {t, nullptr};
            ++m_Used;
        }
        return m_Slots[i].first;
    }
    // Drops t when its list has become empty.
    void EraseIfEmpty(const Transform* t) {
        if (m_Slots.empty()) return;
        size_t i = Home(t);
        while (m_Slots[i].key != t) {
            if (!m_Slots[i].key) return;
            i = (i + 1) & m_Mask;
        }
        if (m_Slots[i].first) return;
        // Backward shift: later entries of the same run move up so that no look stops early.
        for (size_t j = i;;) {
            m_Slots[i] = {};
            for (;;) {
                j = (j + 1) & m_Mask;
                if (!m_Slots[j].key) {
                    --m_Used;
                    return;
                }
                const size_t home = Home(m_Slots[j].key);
                // Stays when its home lies cyclically within (i, j].
                const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
                if (!stays) break;
            }
            m_Slots[i] = m_Slots[j];
            i = j;
        }
    }
    void Clear() {
        m_Slots.clear();
        m_Mask = 0;
        m_Used = 0;
    }
    template <class F>
    void ForEachHead(F&& f) {
        for (Slot& s : m_Slots)
            if (s.key) f(s.first);
    }

private:
    struct Slot {
        const Transform* key = nullptr;
        ColliderImpl* first = nullptr;
    };
    size_t Home(const Transform* t) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & m_Mask;
    }
    void Grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        m_Mask = m_Slots.size() - 1;
        for (const Slot& s : old)
            if (s.key) {
                size_t i = Home(s.key);
                while (m_Slots[i].key) i = (i + 1) & m_Mask;
                m_Slots[i] = s;
            }
    }
    std::vector<Slot> m_Slots;
    size_t m_Mask = 0;
    size_t m_Used = 0;
};

class PhysicsSystem final : public EngineSystem {
public:
    static PhysicsSystem& Get();

    // EngineSystem.
    int SystemOrder() const override { return -100; }
    void PhysicsStep(float fixedDelta) override;
    void OnSceneObjectDestroyed(SceneObject& object) override;
    void OnDestroyQueued(Object& object) override;
    void OnReset() override;

    // Registry, called by the components.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);  // sizes or trigger flag
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    // Structural changes (mass, kinematic) rebuild the body; the rest applies at once.
    void BodySettingsChanged(Rigidbody& b, bool structural);
    void AddConstantForce(ConstantForce& f);
    void RemoveConstantForce(ConstantForce& f);
    // Makes sure the body exists in Bullet (after structure changes); none when it cannot.
    btRigidBody* EnsureBody(Rigidbody& b);

    // Brings Bullet up to date with transforms and structure. The step passes `stepping`: Bullet refreshes
    // the bounds of moving objects itself then.
    void Sync(bool stepping = false);
    void SyncIfAuto() {
        if (m_AutoSync) Sync();
    }

    // Queries.
    bool RaycastClosest(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit, const char* who);
    int RaycastEvery(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out, const char* who);
    bool RaycastOne(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit);
    CollisionFlags MoveCharacter(CharacterController& cc, const Vector3& motion);
    bool WheelPose(const WheelCollider& w, Vector3& position, Quaternion& rotation) const;
    bool WheelHitInfo(const WheelCollider& w, WheelHit* hit) const;
    float WheelRpm(const WheelCollider& w) const;

    // Settings.
    Vector3 Gravity() const { return m_Gravity; }
    void SetGravity(const Vector3& g);
    bool LayersCollide(int a, int b) const {
        if (a < 0 || a > 31 || b < 0 || b > 31) return true;
        return (m_IgnoreLayers[a] & (1u << b)) == 0;
    }
    void SetLayersCollide(int a, int b, bool collide);
    bool AutoSync() const { return m_AutoSync; }
    void SetAutoSync(bool on) { m_AutoSync = on; }

    // Filtering shared by the broadphase and the queries.
    // Inline: the broadphase asks for every pair it finds, each step for moving bodies.
    bool ShouldPair(const ObjectTag& a, const ObjectTag& b) const {
        if (a.hollow || b.hollow) return false;
        if (a.body && a.body == b.body) return false;  // parts of one body never touch each other
        if (!LayersCollide(a.layer, b.layer)) return false;
        // Triggers need a rigid body (kinematic counts) on one side; solid contacts a dynamic one.
        if (a.trigger || b.trigger) return a.motion != Motion::Static || b.motion != Motion::Static;
        return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
    }
    static ObjectTag* TagOf(const btCollisionObject* o) {
        return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr;
    }
    // The collider behind a part of a collision object (compound child index or -1).
    static Collider* ColliderOf(const btCollisionObject* o, int part);
    btDiscreteDynamicsWorld& World() { return *m_World; }
    float LastStep() const { return m_LastStep; }

private:
    PhysicsSystem();
    ~PhysicsSystem() override;

    struct Pair {
        uint64_t key = 0;
        Ref<Collider> a, b;  // a has the lower instance id
        // The same colliders without the liveness test: a collider destroyed during the contact pass keeps
        // its memory until the end of the frame, so the survivor can still be told the contact ended.
        Collider* rawA = nullptr;
        Collider* rawB = nullptr;
        ColliderImpl* implA = nullptr;  // their records, which live as long as their memory
        ColliderImpl* implB = nullptr;
        bool trigger = false;
        bool dead = false;  // ended early (disabled, destroyed); dropped at the next step
        uint32_t first = 0, count = 0;  // contact points in the pool of this step
        Vector3 velocityA, velocityB;   // before the step
    };
    // What a delivery reads of a pair, copied without its handles (no reference counting per callback).
    struct Touch {
        Collider* rawA;
        Collider* rawB;
        ColliderImpl* implA;
        ColliderImpl* implB;
        bool trigger;
        uint32_t first, count;
        Vector3 velocityA, velocityB;
        explicit Touch(const Pair& p)
            : rawA(p.rawA), rawB(p.rawB), implA(p.implA), implB(p.implB), trigger(p.trigger), first(p.first),
              count(p.count), velocityA(p.velocityA), velocityB(p.velocityB) {}
    };
    struct Observation {
        uint64_t key;
        uint32_t seq;
        Collider* a;
        Collider* b;
        float distance;
        Vector3 point;
        Vector3 normal;  // from b towards a
        bool trigger;
    };
    enum class Phase : uint8_t { Begin, Stay, End };
    struct Event {
        Phase phase;
        uint32_t pair;  // index into m_Pairs (begin/stay) or m_Ended (end)
    };
    // Per nesting depth of contact callbacks, so a callback that ends contacts does not overwrite the
    // data its caller is still reading.
    struct Scratch {
        std::vector<Ref<Behaviour>> receivers;
        Collision collision;
        std::vector<Pair> ended;
    };

    void WarmUp();
    void RemoveFromWorld(ColliderImpl& ci);
    void RemoveFromWorld(BodyImpl& bi);
    void AddToWorld(ColliderImpl& ci);
    void AddToWorld(BodyImpl& bi);
    void Refilter();
    void ResolveAttachments();
    void Attach(Collider& c, Rigidbody* body);
    // Takes c out of the body's compound and wheels; the body is rebuilt before Bullet sees it again.
    void LeaveBody(Collider& c, Rigidbody& body);
    bool BuildShape(Collider& c);
    ShapeKey KeyFor(const Collider& c) const;
    void SyncCollider(ColliderImpl& ci);
    // Nothing about this collider changed since its last sync.
    static bool Settled(const ColliderImpl& ci);
    // rootFirst: the first collider on root (looked up by the caller).
    void SyncTouched(Transform& root, ColliderImpl* rootFirst);
    void SyncBody(const MovingBody& m);
    void RebuildBody(Rigidbody& b);
    void RebuildVehicle(Rigidbody& b);
    void ApplyBodySettings(Rigidbody& b, float dt);
    void WriteBack();
    void UpdateContacts();
    void OrderObservations();
    void DispatchEvents();
    void EndContactsOf(const Collider& c);
    // An end delivered later in this contact pass.
    void QueueEnd(Pair p);
    void Deliver(Phase phase, const Touch& p);
    // The behaviours that hear c's contacts, gathered again when its objects' component lists changed.
    void UpdateReceivers(Collider& c);
    void DeliverSide(Phase phase, Collider& self, ColliderImpl& ci, Collider& other, const Touch& p, bool selfIsA,
                     Scratch& s);
    // Changes whenever a kept receiver list or an object's life may have changed: a component attached
    // anywhere, or a collider, body or object registered, removed or destroyed.
    uint64_t ReceiversSerial() const { return m_RegistrySerial + component_changes::Attached(); }
    Scratch& ScratchAt(int depth) {
        return depth < static_cast<int>(m_Scratch.size()) ? *m_Scratch[depth] : GrowScratch(depth);
    }
    Scratch& GrowScratch(int depth);
    btVector3 WorldGravityFor(const Rigidbody& b) const;

    std::unique_ptr<btDefaultCollisionConfiguration> m_Config;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<btOverlapFilterCallback> m_Filter;

    std::vector<Collider*> m_Colliders;  // enabled colliders; each removes itself when disabled
    std::vector<ColliderImpl*> m_ColliderImpls;  // theirs, in the same order (what the sync walks)
    std::vector<Rigidbody*> m_Bodies;
    std::vector<MovingBody> m_Moving;  // m_Bodies' entries, in the same order
    std::vector<ConstantForce*> m_Forces;
    // Static objects moved after they joined the world. The move takes a proxy into the broadphase's tree
    // of moving objects and two quiet steps would take it back, each way making tree nodes: these keep
    // their place among the moving ones instead, like sleeping bodies.
    std::vector<ColliderImpl*> m_KeptMoving;
    bool m_StructureDirty = false;
    bool m_Stepping = false;
    // Some collider may be unsettled for a reason other than a touched transform: the next sync looks at all.
    bool m_SweepAll = true;
    uint64_t m_RegistrySerial = 0;  // see ReceiversSerial()
    std::vector<Transform*> m_Touched;  // taken from the core's record of touched transforms
    std::vector<Transform*> m_Walk;     // subtree walk of a touched transform
    std::vector<ColliderImpl*> m_TouchedFirst;  // the first collider on each of m_Touched
    // Registered colliders by transform: a list through ColliderImpl::nextOnTransform.
    ColliderIndex m_ByTransform;

    std::vector<Pair> m_Pairs, m_NextPairs;  // sorted by key
    std::vector<ContactPoint> m_Points, m_NextPoints;
    std::vector<Observation> m_Observations;  // in manifold order; seq is the index
    struct OrderEntry {
        uint64_t key;
        uint32_t seq;
    };
    std::vector<OrderEntry> m_Order;
    // OrderObservations' scratch: the last table's pairs by key, where each observation's pair stands in
    // it (or none), and the two runs it merges.
    static constexpr uint32_t kNoSlot = ~0u;
    struct KnownSlot {
        uint64_t key = 0;
        uint32_t index = kNoSlot;
    };
    std::vector<KnownSlot> m_KnownSlots;
    std::vector<uint32_t> m_KnownStart, m_Place;
    std::vector<OrderEntry> m_Known, m_Fresh;
    std::vector<Event> m_Events;
    std::vector<Pair> m_Ended;  // pairs that ended in this step
    std::vector<std::unique_ptr<Scratch>> m_Scratch;
    int m_Depth = 0;        // nesting of contact callbacks
    int m_Dispatching = 0;  // inside the contact pass of a step

    Vector3 m_Gravity{0, -9.81f, 0};
    std::array<uint32_t, 32> m_IgnoreLayers{};  // bit b of entry a: layers a and b ignore each other
    bool m_AutoSync = true;
    float m_LastStep = 0.02f;
};

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

}  // namespace fl
