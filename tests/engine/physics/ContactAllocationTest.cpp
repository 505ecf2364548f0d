// Frames with first contacts, and frames in which resting bodies fall asleep, must not touch the heap
// (operators new, counted by the shared allocation counter; Bullet's own mallocs are counted in
// bench_physics).
#include <gtest/gtest.h>

#include <atomic>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"

#define FL_ALLOCATION_COUNTER_SHARED
#include "support/AllocationCounter.h"

namespace fl::test {
namespace {

// Flies by position, as the game's planes do, and counts what it hears without allocating.
class QuietFlyer : public Behaviour {
    FL_OBJECT(QuietFlyer, Behaviour)
public:
    Vector3 velocity;
    int triggerBegins = 0, triggerEnds = 0, collisionBegins = 0, stays = 0;
    void PhysicsTick() override {
        Transform* t = GetTransform();
        t->SetPosition(t->Position() + velocity * Time::FixedDeltaTime());
    }
    void OnTriggerBegin(Collider&) override { ++triggerBegins; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerEnd(Collider&) override { ++triggerEnds; }
    void OnCollisionBegin(const Collision& c) override { collisionBegins += c.ContactCount() > 0; }
    void OnCollisionStay(const Collision&) override { ++stays; }
};
FL_REGISTER(QuietFlyer)

class ContactAllocationTest : public PhysicsTest {};

TEST_F(ContactAllocationTest, FirstContactsAndSleepingBodiesAllocateNothing) {
    if (!AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    Ground();
    // Resting boxes that fall asleep while the planes fly.
    for (int i = 0; i < 4; ++i) Body(Box("Crate", {float(i) * 3 - 20, 0.5f, 10}));
    // Two planes through a row of trigger zones, then into each other.
    std::vector<QuietFlyer*> planes;
    for (int side = 0; side < 2; ++side) {
        SceneObject* o = Box(side ? "Right" : "Left", {side ? 8.0f : -8.0f, 2, 0}, {1, 0.5f, 1});
        Body(o, false);
        planes.push_back(o->AddComponent<QuietFlyer>());
        planes.back()->velocity = {side ? -4.0f : 4.0f, 0, 0};
    }
    for (int i = 0; i < 6; ++i) {
        SceneObject* zone = Box("Zone", {float(i) * 2.5f - 6.25f, 2, 0}, {0.5f, 3, 3});
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    }
    Step(3);  // the load: the world is built
    AllocationCounter::Start();
    Step(300);
    const long allocations = AllocationCounter::Stop();
    EXPECT_EQ(allocations, 0) << "heap allocations in 300 frames with first contacts";
    for (QuietFlyer* p : planes) {
        EXPECT_GE(p->triggerBegins, 3);
        EXPECT_GE(p->triggerEnds, 2);
        EXPECT_GE(p->collisionBegins, 1);
    }
}

}  // namespace
}  // namespace fl::test
