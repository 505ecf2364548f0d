// The physics module against bare Bullet in the same run.
//
// Step: 50 bodies flown by setting their positions (as the game's planes fly) through a grid of 200 trigger
// boxes, each body with a behaviour that hears its contacts. The engine's step (transform sync, Bullet,
// write-back, contact table, callbacks) against the same world built and moved directly in Bullet, with a
// walk over its manifolds as the cheapest possible contact check. The ratio is our overhead.
//
// Raycasts: nearest hit among 500 colliders through Physics::Raycast against Bullet's own closest-hit ray,
// with and without the transform catch-up that queries do by default.
//
// Heap allocations inside the measured steps are counted too (the steady state should make none).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#define FL_COUNT_MALLOC  // library mallocs count too
#include "support/AllocationCounter.h"

namespace {
std::atomic<bool>& g_Counting = fl::test::AllocationCounter::Counting();
std::atomic<long>& g_Allocations = fl::test::AllocationCounter::Count();
}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kBodies = 50;
constexpr int kTriggersX = 20, kTriggersZ = 10;
constexpr float kStep = 0.02f;

// Where body i is at step n: lanes along x through the trigger grid, back and forth.
fl::Vector3 BodyAt(int i, int n) {
    const float lane = static_cast<float>(i % kTriggersZ) * 2.0f;
    const float phase = static_cast<float>(n) * kStep * 0.5f + static_cast<float>(i) * 0.37f;
    const float x = 19.0f + 19.0f * std::sin(phase);
    const float y = 1.5f * static_cast<float>(i / kTriggersZ);  // layers of bodies, so they do not collide
    return {x, y, lane};
}
// Tall trigger columns: every layer of bodies flies through them.
fl::Vector3 TriggerAt(int ix, int iz) { return {static_cast<float>(ix) * 2.0f, 6.0f, static_cast<float>(iz) * 2.0f}; }
const fl::Vector3 kTriggerSize{1, 16, 1};

class ContactCounter : public fl::Behaviour {
    FL_OBJECT(ContactCounter, fl::Behaviour)
public:
    long heard = 0;
    void OnTriggerBegin(fl::Collider&) override { ++heard; }
    void OnTriggerStay(fl::Collider&) override { ++heard; }
    void OnTriggerEnd(fl::Collider&) override { ++heard; }
    void OnCollisionBegin(const fl::Collision&) override { ++heard; }
    void OnCollisionStay(const fl::Collision&) override { ++heard; }
};
FL_REGISTER(ContactCounter)

// Heap allocations (malloc included, so Bullet's count) after a level load: quiet frames in which resting
// bodies fall asleep, then frames in which bodies fly into triggers and into each other for the first time.
// Both should make none; the load itself may.
void BM_AllocationsInQuietAndContactFrames(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    long quiet = 0, contact = 0, heard = 0;
    for (auto _ : state) {
        engine.Reset();
        fl::PhysicsSystem& physics = fl::PhysicsSystem::Get();
        fl::SceneObject* ground = engine.CreateObject("Ground");
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<fl::BoxCollider>()->SetSize({200, 1, 200});
        for (int i = 0; i < 8; ++i) {
            fl::SceneObject* o = engine.CreateObject("Crate");
            o->GetTransform()->SetPosition({static_cast<float>(i) * 3 - 20, 0.5f, 10});
            o->AddComponent<fl::BoxCollider>();
            o->AddComponent<fl::Rigidbody>();
        }
        std::vector<fl::Transform*> planes;
        std::vector<ContactCounter*> counters;
        for (int i = 0; i < 8; ++i) {
            fl::SceneObject* o = engine.CreateObject("Plane");
            o->GetTransform()->SetPosition({i % 2 ? 10.0f : -10.0f, 2, static_cast<float>(i / 2) * 4});
            o->AddComponent<fl::BoxCollider>()->SetSize({1, 0.5f, 1});
            o->AddComponent<fl::Rigidbody>()->SetUseGravity(false);
            counters.push_back(o->AddComponent<ContactCounter>());
            planes.push_back(o->GetTransform());
        }
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 4; ++z) {
                fl::SceneObject* o = engine.CreateObject("Zone");
                o->GetTransform()->SetPosition({static_cast<float>(x) * 3 - 7.5f, 2, static_cast<float>(z) * 4});
                auto* box = o->AddComponent<fl::BoxCollider>();
                box->SetSize({0.5f, 3, 2});
                box->SetIsTrigger(true);
            }
        for (int n = 0; n < 3; ++n) physics.PhysicsStep(kStep);  // the load
        g_Allocations = 0;
        g_Counting = true;
        for (int n = 0; n < 200; ++n) physics.PhysicsStep(kStep);  // the crates come to rest and sleep
        g_Counting = false;
        quiet += g_Allocations.load();
        g_Allocations = 0;
        g_Counting = true;
        for (int n = 0; n < 150; ++n) {
            for (size_t i = 0; i < planes.size(); ++i) {
                fl::Vector3 p = planes[i]->Position();
                p.x += (i % 2 ? -5.0f : 5.0f) * kStep;
                planes[i]->SetPosition(p);
            }
            physics.PhysicsStep(kStep);
        }
        g_Counting = false;
        contact += g_Allocations.load();
        for (ContactCounter* c : counters) heard += c->heard;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["quiet_allocs_per_200_frames"] = static_cast<double>(quiet) / runs;
    state.counters["contact_allocs_per_150_frames"] = static_cast<double>(contact) / runs;
    state.counters["callbacks_per_run"] = static_cast<double>(heard) / runs;
    engine.Reset();
}
BENCHMARK(BM_AllocationsInQuietAndContactFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same world in bare Bullet, written as a game on Bullet would be: static triggers that sleep, bounds
// refreshed only for what moves (the engine's settings too), and after each step the touching pairs found
// from the manifolds, matched against the last step's (kept sorted), each begin, stay and end handed to
// the handler behind either object.
struct BareHandler {
    long heard = 0;
    virtual ~BareHandler() = default;
    virtual void Begin(const btCollisionObject&) { ++heard; }
    virtual void Stay(const btCollisionObject&) { ++heard; }
    virtual void End(const btCollisionObject&) { ++heard; }
};

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape bodyShape{btVector3(0.5f, 0.25f, 0.5f)};
    btBoxShape triggerShape{btVector3(0.5f, 8.0f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::vector<BareHandler> handlers;
    using Touch = std::pair<const btCollisionObject*, const btCollisionObject*>;
    std::vector<Touch> touching, before;

    BareWorld() {
        world.setGravity(btVector3(0, 0, 0));
        world.setForceUpdateAllAabbs(false);
        handlers.resize(kBodies);
        touching.reserve(1024);
        before.reserve(1024);
        for (int i = 0; i < kBodies; ++i) {
            btVector3 inertia;
            bodyShape.calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &bodyShape, inertia);
            auto b = std::make_unique<btRigidBody>(info);
            const fl::Vector3 p = BodyAt(i, 0);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + 3, p.z)));
            b->setUserPointer(&handlers[i]);
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        for (int x = 0; x < kTriggersX; ++x)
            for (int z = 0; z < kTriggersZ; ++z) {
                auto t = std::make_unique<btCollisionObject>();
                t->setCollisionShape(&triggerShape);
                t->setCollisionFlags(t->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
                t->forceActivationState(ISLAND_SLEEPING);
                const fl::Vector3 p = TriggerAt(x, z);
                t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                world.addCollisionObject(t.get());
                triggers.push_back(std::move(t));
            }
    }
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& t : triggers) world.removeCollisionObject(t.get());
    }
    static void Tell(Touch t, void (BareHandler::*what)(const btCollisionObject&)) {
        if (auto* h = static_cast<BareHandler*>(t.first->getUserPointer())) (h->*what)(*t.second);
        if (auto* h = static_cast<BareHandler*>(t.second->getUserPointer())) (h->*what)(*t.first);
    }
    void Step(int n) {
        for (int i = 0; i < kBodies; ++i) {
            const fl::Vector3 p = BodyAt(i, n);
            const btTransform pose(btQuaternion::getIdentity(), btVector3(p.x, p.y + 3, p.z));
            bodies[i]->setWorldTransform(pose);
            bodies[i]->setInterpolationWorldTransform(pose);
            bodies[i]->activate(true);
        }
        world.stepSimulation(kStep, 0, kStep);
        std::swap(touching, before);
        touching.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() < 0.01f) {
                    const btCollisionObject* a = m->getBody0();
                    const btCollisionObject* b = m->getBody1();
                    touching.emplace_back(std::min(a, b), std::max(a, b));
                    break;
                }
        }
        std::sort(touching.begin(), touching.end());
        size_t i = 0, k = 0;
        while (i < touching.size() || k < before.size()) {
            if (k == before.size() || (i < touching.size() && touching[i] < before[k])) Tell(touching[i++], &BareHandler::Begin);
            else if (i == touching.size() || before[k] < touching[i]) Tell(before[k++], &BareHandler::End);
            else {
                Tell(touching[i++], &BareHandler::Stay);
                ++k;
            }
        }
    }
    long Heard() const {
        long n = 0;
        for (const BareHandler& h : handlers) n += h.heard;
        return n;
    }
};

void BM_StepWithContactsVersusBareBullet(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    fl::Physics::SetGravity({0, 0, 0});
    std::vector<fl::Transform*> movers;
    std::vector<ContactCounter*> counters;
    for (int i = 0; i < kBodies; ++i) {
        fl::SceneObject* o = engine.CreateObject("Body");
        o->GetTransform()->SetPosition(BodyAt(i, 0) + fl::Vector3{0, 3, 0});
        o->AddComponent<fl::BoxCollider>()->SetSize({1, 0.5f, 1});
        o->AddComponent<fl::Rigidbody>()->SetUseGravity(false);
        counters.push_back(o->AddComponent<ContactCounter>());
        movers.push_back(o->GetTransform());
    }
    for (int x = 0; x < kTriggersX; ++x)
        for (int z = 0; z < kTriggersZ; ++z) {
            fl::SceneObject* o = engine.CreateObject("Trigger");
            o->GetTransform()->SetPosition(TriggerAt(x, z));
            auto* box = o->AddComponent<fl::BoxCollider>();
            box->SetSize(kTriggerSize);
            box->SetIsTrigger(true);
        }
    fl::PhysicsSystem& physics = fl::PhysicsSystem::Get();
    BareWorld bare;
    int n = 0;
    const auto ours = [&] {
        for (int i = 0; i < kBodies; ++i) movers[i]->SetPosition(BodyAt(i, n) + fl::Vector3{0, 3, 0});
        physics.PhysicsStep(kStep);
    };
    // Warm up both, so buffers have grown and pairs exist.
    for (; n < 200; ++n) {
        ours();
        bare.Step(n);
    }
    double oursTime = 0, bareTime = 0;
    long steps = 0, allocations = 0;
    for (auto _ : state) {
        g_Allocations = 0;
        g_Counting = true;
        const auto a = Clock::now();
        ours();
        const auto b = Clock::now();
        g_Counting = false;
        allocations += g_Allocations.load();
        bare.Step(n);
        const auto c = Clock::now();
        oursTime += Seconds(a, b);
        bareTime += Seconds(b, c);
        ++steps;
        ++n;
    }
    long heard = 0;
    for (ContactCounter* c : counters) heard += c->heard;
    benchmark::DoNotOptimize(heard);
    state.counters["step_us"] = oursTime / double(steps) * 1e6;
    state.counters["bare_bullet_step_us"] = bareTime / double(steps) * 1e6;
    state.counters["ratio"] = bareTime > 0 ? oursTime / bareTime : 0;
    state.counters["callbacks_per_step"] = double(heard) / double(n);
    state.counters["bare_callbacks_per_step"] = double(bare.Heard()) / double(n);
    state.counters["allocs_per_step"] = double(allocations) / double(steps);
    engine.Reset();
}
BENCHMARK(BM_StepWithContactsVersusBareBullet)->Unit(benchmark::kMicrosecond);

constexpr int kRayTargets = 500;

// A deterministic scatter of boxes in a 100 x 20 x 100 block, and rays straight down onto them.
fl::Vector3 TargetAt(int i) {
    const auto hash = [](uint32_t v) {
        v ^= v >> 16;
        v *= 0x7feb352dU;
        v ^= v >> 15;
        v *= 0x846ca68bU;
        v ^= v >> 16;
        return static_cast<float>(v & 0xFFFF) / 65535.0f;
    };
    const uint32_t k = static_cast<uint32_t>(i) * 3;
    return {hash(k) * 100.0f, hash(k + 1) * 20.0f, hash(k + 2) * 100.0f};
}

void BM_RaycastsAgainst500Colliders(benchmark::State& state) {
    fl::Engine& engine = fl::Engine::Get();
    engine.Reset();
    for (int i = 0; i < kRayTargets; ++i) {
        fl::SceneObject* o = engine.CreateObject("Target");
        o->GetTransform()->SetPosition(TargetAt(i));
        o->AddComponent<fl::BoxCollider>()->SetSize({3, 1, 3});
    }
    fl::PhysicsSystem& physics = fl::PhysicsSystem::Get();
    physics.PhysicsStep(kStep);
    // With auto-sync every query first looks at every collider's transform (so it sees moves made since the
    // step); without it the query is Bullet's ray plus the layer filter.
    fl::Physics::SetAutoSyncTransforms(state.range(0) != 0);

    // Bare Bullet: the same boxes, the same rays.
    BareWorld empty;  // only its machinery; the bodies and triggers are taken out
    for (auto& b : empty.bodies) empty.world.removeRigidBody(b.get());
    for (auto& t : empty.triggers) empty.world.removeCollisionObject(t.get());
    empty.bodies.clear();
    empty.triggers.clear();
    btBoxShape box(btVector3(1.5f, 0.5f, 1.5f));
    std::vector<std::unique_ptr<btCollisionObject>> targets;
    for (int i = 0; i < kRayTargets; ++i) {
        auto t = std::make_unique<btCollisionObject>();
        t->setCollisionShape(&box);
        const fl::Vector3 p = TargetAt(i);
        t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        empty.world.addCollisionObject(t.get());
        targets.push_back(std::move(t));
    }

    std::vector<fl::Ray> rays;
    for (int i = 0; i < 1024; ++i) {
        const fl::Vector3 p = TargetAt(i + 7919);
        rays.emplace_back(fl::Vector3{p.x, 50, p.z}, fl::Vector3{0, -1, 0});
    }
    double oursTime = 0, bareTime = 0;
    long casts = 0, oursHits = 0, bareHits = 0;
    size_t r = 0;
    for (auto _ : state) {
        const fl::Ray& ray = rays[r++ & 1023];
        fl::RaycastHit hit;
        const auto a = Clock::now();
        oursHits += fl::Physics::Raycast(ray, hit);
        const auto b = Clock::now();
        const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
        const btVector3 to(ray.origin.x, ray.origin.y - 100, ray.origin.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        empty.world.rayTest(from, to, cb);
        bareHits += cb.hasHit();
        const auto c = Clock::now();
        oursTime += Seconds(a, b);
        bareTime += Seconds(b, c);
        ++casts;
    }
    for (auto& t : targets) empty.world.removeCollisionObject(t.get());
    state.counters["raycasts_per_second"] = double(casts) / oursTime;
    state.counters["bare_bullet_raycasts_per_second"] = double(casts) / bareTime;
    state.counters["ratio"] = bareTime > 0 ? oursTime / bareTime : 0;
    state.counters["hit_rate"] = double(oursHits) / double(casts);
    state.counters["bare_hit_rate"] = double(bareHits) / double(casts);
    engine.Reset();
}
BENCHMARK(BM_RaycastsAgainst500Colliders)->ArgName("auto_sync")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
