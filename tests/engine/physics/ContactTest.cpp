/*
 * Runs small scenes through the physics step and checks which contact callbacks each side hears,
 * how often and in what order. Most scenes give a body a Flyer that moves it by position, put a
 * trigger or a solid box in its way, attach a ContactLog through Listen and then call Step. What
 * the logs recorded, counted by event name, decides the result. Listeners go on before the step
 * that brings the first contact, or its begin would be missed. Tests that loop over a table of
 * cases reset the engine for each one, so that objects of one case cannot touch those of the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl::test {
namespace {

// Flies its object in the physics step by setting the position directly, as the game's planes do.
class Flyer : public Behaviour {
    FL_OBJECT(Flyer, Behaviour)
public:
    // Units per second: at 5, a step of 0.02 s moves the object by 0.1. It is separate from the
    // rigid body's own velocity, so a collision does not change it and a test that wants the
    // flight to stop must clear it.
    Vector3 velocity;
    void PhysicsTick() override {
        // Adds to whatever position the transform holds now, so a test can put the object
        // somewhere else and the flight goes on from there.
        Transform* t = GetTransform();
        t->SetPosition(t->Position() + velocity * Time::FixedDeltaTime());
    }
};
FL_REGISTER(Flyer)

// The module's own components are left out of the receivers; classes derived from them are not.
class ListeningBox : public BoxCollider {
    FL_OBJECT(ListeningBox, BoxCollider)
public:
    // The component counts for itself, without a ContactLog, because the question is whether this
    // very component is among the receivers.
    int begins = 0;
    void OnTriggerBegin(Collider&) override { ++begins; }
};
FL_REGISTER(ListeningBox)

class ListeningBody : public Rigidbody {
    FL_OBJECT(ListeningBody, Rigidbody)
public:
    int begins = 0;
    void OnTriggerBegin(Collider&) override { ++begins; }
};
FL_REGISTER(ListeningBody)

class ContactTest : public PhysicsTest {
protected:
    // A plane: solid box collider, a rigid body without gravity, flown by position.
    static SceneObject* Plane(const std::string& name, const Vector3& at, const Vector3& velocity,
                              bool kinematic = false) {
        SceneObject* o = Box(name, at, {1, 0.5f, 1});
        o->SetTag("Plane");
        // Without `kinematic` the body is dynamic and can hit solid colliders; a kinematic plane
        // is used where only trigger contacts matter.
        Body(o, false, kinematic);
        o->AddComponent<Flyer>()->velocity = velocity;
        return o;
    }
    // The box gets no rigid body, so it counts as static and is only met by something that brings
    // a body along.
    static SceneObject* Trigger(const std::string& name, const Vector3& at, const std::string& tag) {
        SceneObject* o = Box(name, at);
        o->SetTag(tag);
        o->GetComponent<BoxCollider>()->SetIsTrigger(true);
        return o;
    }
};

TEST_F(ContactTest, AKinematicPlaneFlyingThroughACoinGetsOneTriggerBeginAndOneEnd) {
    SceneObject* plane = Plane("Plane", {0, 1, -5}, {0, 0, 5}, true);
    SceneObject* coin = Trigger("Coin", {0, 1, 0}, "Coin");
    ContactLog* planeLog = Listen(plane);
    ContactLog* coinLog = Listen(coin);
    Step(100);  // ten units: in, through and out
    EXPECT_EQ(planeLog->Count("trigger begin"), 1);
    EXPECT_EQ(planeLog->Count("trigger end"), 1);
    EXPECT_EQ(coinLog->Count("trigger begin"), 1);
    EXPECT_EQ(coinLog->Count("trigger end"), 1);
    // The plane's own collider is solid, yet one trigger in the pair is enough: the contact must
    // not be told as a collision too.
    EXPECT_EQ(planeLog->Count("collision begin"), 0);
    EXPECT_EQ(planeLog->First("trigger begin")->other, "Coin");
}

TEST_F(ContactTest, TriggerContactsNeedARigidBodyOnOneSide) {
    SceneObject* mover = Box("Mover", {0, 0, -3});
    ContactLog* log = Listen(mover);
    Trigger("Coin", {0, 0, 0}, "Coin");
    for (int i = 0; i < 60; ++i) {
        // Goes from z -3 to 2.9, right through the coin at 0, so the two do overlap and only the
        // lack of a body can keep the log empty.
        mover->GetTransform()->SetPosition({0, 0, -3 + 0.1f * i});
        Step(1);
    }
    EXPECT_TRUE(log->entries.empty()) << "two static colliders never touch";
}

TEST_F(ContactTest, SolidContactsNeedADynamicBodyOnOneSide) {
    // Static stands for a box with no rigid body at all. The mover is never Static in the table,
    // since Plane adds a body each time.
    enum Kind { Static, Kinematic, Dynamic };
    struct Case {
        Kind mover, target;
        int begins;
    };
    const Case cases[] = {{Dynamic, Static, 1}, {Dynamic, Kinematic, 1}, {Dynamic, Dynamic, 1},
                          {Kinematic, Static, 0}, {Kinematic, Kinematic, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mover) + " into " + std::to_string(c.target));
        Engine::Get().Reset();
        Physics::SetGravity({0, 0, 0});
        SceneObject* mover = Plane("Mover", {0, 1, -3}, {0, 0, 3}, c.mover == Kinematic);
        SceneObject* target = Box("Target", {0, 1, 0});
        if (c.target != Static) Body(target, false, c.target == Kinematic);
        ContactLog* log = Listen(mover);
        // 40 steps at 3 units a second cover 2.4 units, from z -3 to -0.6. The mover's front face,
        // half a unit ahead, would reach -0.1: inside the target, but not out on the far side.
        Step(40);
        EXPECT_EQ(log->Count("collision begin"), c.begins);
        EXPECT_EQ(log->Count("trigger begin"), 0);
    }
}

TEST_F(ContactTest, TriggerStayRunsEveryStepWhileInside) {
    SceneObject* plane = Plane("Plane", {0, 1, 0}, {0, 0, 0}, true);
    Trigger("Zone", {0, 1, 0}, "Finish");
    ContactLog* log = Listen(plane);
    // Stays are logged only on request, which lets other tests compare whole lists of begins and
    // ends.
    log->recordStay = true;
    Step(5);
    EXPECT_EQ(log->Count("trigger begin"), 1);
    // Five steps give one begin and four stays: the step that tells the begin does not tell a stay
    // as well.
    EXPECT_EQ(log->Count("trigger stay"), 4);
}

TEST_F(ContactTest, AnObstacleSwitchedToSolidGivesCollisionsFromThenOn) {
    // The body is dynamic because the obstacle has none: once it is solid, the pair needs a
    // dynamic side to collide.
    SceneObject* plane = Plane("Plane", {0, 1, -3}, {0, 0, 2});
    Trigger("Obstacle", {0, 1, 0}, "Obstacle");
    ContactLog* log = Listen(plane);
    log->onTriggerBegin = [](ContactLog&, Collider& other) {
        // The switch happens inside the callback, while the trigger contact is still open, so the
        // change of kind has to close that contact before a collision can begin.
        if (other.CompareTag("Obstacle")) other.SetIsTrigger(false);
    };
    Step(60);
    EXPECT_EQ(log->Count("trigger begin"), 1);
    EXPECT_EQ(log->Count("trigger end"), 1) << "the trigger contact ends when the obstacle turns solid";
    EXPECT_EQ(log->Count("collision begin"), 1);
    EXPECT_EQ(log->First("collision begin")->other, "Obstacle");
    // Order: the trigger contact first, the collision after.
    EXPECT_EQ(log->entries.front().what, "trigger begin");
}

TEST_F(ContactTest, TwoPlanesFlownIntoEachOtherBothGetOneCollisionBegin) {
    SceneObject* a = Plane("A", {-3, 1, 0}, {3, 0, 0});
    SceneObject* b = Plane("B", {3, 1, 0}, {-3, 0, 0});
    ContactLog* la = Listen(a);
    ContactLog* lb = Listen(b);
    // The hit leaves the Flyer's velocity as it was, so each side clears its own. Otherwise both
    // would be moved on into each other every step, and the contact could break and begin again.
    // Working through `self` lets the same function serve both logs.
    la->onCollisionBegin = [](ContactLog& self, const Collision&) { self.GetComponent<Flyer>()->velocity = {}; };
    lb->onCollisionBegin = la->onCollisionBegin;
    // The centres start 6 apart and close at 6 units a second. With half a unit of plane on each
    // side they touch after 5 units, about 42 steps, well within the 100.
    Step(100);
    ASSERT_EQ(la->Count("collision begin"), 1);
    ASSERT_EQ(lb->Count("collision begin"), 1);
    const ContactEntry& ea = *la->First("collision begin");
    const ContactEntry& eb = *lb->First("collision begin");
    EXPECT_EQ(ea.other, "B");
    EXPECT_EQ(eb.other, "A");
    EXPECT_GE(ea.contacts, 1);
    EXPECT_NEAR(ea.point.x, 0.0f, 0.3f) << "they meet in the middle";
    EXPECT_NEAR(ea.normal.x, -1.0f, 1e-3f) << "A's normal points from B back towards A";
    EXPECT_NEAR(eb.normal.x, 1.0f, 1e-3f);
}

TEST_F(ContactTest, BehavioursOnTheBodysObjectHearContactsOfChildColliders) {
    SceneObject* plane = Make("Plane");
    plane->GetTransform()->SetPosition({0, 1, -4});
    // The plane has a body but no collider, so whatever its log hears must come from the wing.
    Body(plane, false, true);
    plane->AddComponent<Flyer>()->velocity = {0, 0, 4};
    SceneObject* wing = Box("Wing", {0, 1, -4});
    // This call keeps the world position, which is why the wing was first placed at the plane's
    // own spot.
    wing->GetTransform()->SetParent(plane->GetTransform());
    ContactLog* bodyLog = Listen(plane);
    ContactLog* wingLog = Listen(wing);
    Trigger("Key", {0, 1, 0}, "Key");
    // Forty steps at 4 units a second end at z -0.8, where the wing already touches the key but
    // has not left it.
    Step(40);
    EXPECT_EQ(bodyLog->Count("trigger begin"), 1);
    EXPECT_EQ(wingLog->Count("trigger begin"), 1);
    // Parked inside the key, the wing's collider is switched off: the body's object hears the end too.
    plane->GetComponent<Flyer>()->velocity = {};
    plane->GetTransform()->SetPosition({0, 1, 0});
    Step(2);
    // Moving deeper into the key carries on the same contact; a second begin here would mean it
    // had been dropped in between.
    ASSERT_EQ(bodyLog->Count("trigger begin"), 1);
    ASSERT_EQ(bodyLog->Count("trigger end"), 0);
    wing->GetComponent<Collider>()->SetEnabled(false);
    // There is no Step between switching the collider off and these checks: the end must be told
    // within SetEnabled itself.
    EXPECT_EQ(bodyLog->Count("trigger end"), 1);
    EXPECT_EQ(wingLog->Count("trigger end"), 1);
}

TEST_F(ContactTest, DisablingOrDestroyingAColliderEndsItsContacts) {
    struct Case {
        const char* name;
        void (*remove)(SceneObject* coin);
    };
    for (const Case& c : {Case{"disable collider", [](SceneObject* coin) { coin->GetComponent<Collider>()->SetEnabled(false); }},
                          Case{"deactivate object", [](SceneObject* coin) { coin->SetActive(false); }},
                          Case{"destroy now", [](SceneObject* coin) { DestroyImmediate(coin); }},
                          Case{"destroy at frame end", [](SceneObject* coin) { Destroy(coin); }}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        // Starts inside the coin and stands still, so nothing but the removal can end the contact.
        SceneObject* plane = Plane("Plane", {0, 1, 0}, {0, 0, 0}, true);
        SceneObject* coin = Trigger("Coin", {0, 1, 0}, "Coin");
        ContactLog* log = Listen(plane);
        Step(2);
        ASSERT_EQ(log->Count("trigger begin"), 1);
        c.remove(coin);
        // The steps let the deferred Destroy take effect, and would also show an end told twice or
        // a contact begun again.
        Step(3);
        EXPECT_EQ(log->Count("trigger end"), 1);
        // The coin may no longer exist here, so its name has to be recorded while the end is being
        // told.
        EXPECT_EQ(log->entries.back().other, "Coin");
        EXPECT_EQ(log->Count("trigger begin"), 1);
    }
}

TEST_F(ContactTest, ACoinThatRemovesItselfInItsOwnCallbackIsSafe) {
    struct Case {
        const char* name;
        void (*react)(ContactLog& self, Collider& other);
    };
    for (const Case& c :
         {Case{"disables its collider", [](ContactLog& self, Collider&) { self.GetComponent<Collider>()->SetEnabled(false); }},
          Case{"destroys itself now", [](ContactLog& self, Collider&) { DestroyImmediate(self.GetSceneObject()); }},
          Case{"destroys the plane", [](ContactLog&, Collider& other) { DestroyImmediate(other.GetSceneObject()); }}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* plane = Plane("Plane", {0, 1, -3}, {0, 0, 5}, true);
        ContactLog* planeLog = Listen(plane);
        SceneObject* coin = Trigger("Coin", {0, 1, 0}, "Coin");
        // The coin reacts first or second depending on instance order; either way the plane hears one begin.
        Listen(coin)->onTriggerBegin = c.react;
        // Sixty steps at 5 units a second go from z -3 to 3, so a plane that survives has also
        // left the coin's place.
        Step(60);
        // In the last case the plane's log was destroyed along with the plane, so `planeLog` must
        // not be read.
        if (std::string(c.name) != "destroys the plane") {
            EXPECT_EQ(planeLog->Count("trigger begin"), 1);
            EXPECT_EQ(planeLog->Count("trigger end"), 1);
        }
    }
}

TEST_F(ContactTest, ATriggerOnABodysChildRidesAlongAndMeetsStaticColliders) {
    SceneObject* plane = Make("Plane");
    plane->GetTransform()->SetPosition({0, 1, -4});
    Body(plane, false, true);
    plane->AddComponent<Flyer>()->velocity = {0, 0, 4};
    SceneObject* sensor = Box("Sensor", {0, 1, -4}, {0.5f, 0.5f, 0.5f});
    // The wall has no body, so the pair counts only because the sensor belongs to the plane's body
    // through its parent.
    sensor->GetComponent<Collider>()->SetIsTrigger(true);
    sensor->GetTransform()->SetParent(plane->GetTransform());
    SceneObject* wall = Box("Wall", {0, 1, 0}, {4, 4, 0.2f});
    ContactLog* wallLog = Listen(wall);
    ContactLog* planeLog = Listen(plane);
    // Sixty steps at 4 units a second end at z 0.8. The sensor's back face is then at 0.55, beyond
    // the wall's far face at 0.1, so the contact has ended as well.
    Step(60);
    EXPECT_EQ(wallLog->Count("trigger begin"), 1);
    EXPECT_EQ(wallLog->First("trigger begin")->other, "Sensor");
    EXPECT_EQ(planeLog->Count("trigger begin"), 1) << "the body's object hears its child's contacts";
    EXPECT_EQ(planeLog->Count("trigger end"), 1);
}

TEST_F(ContactTest, CollisionsNameThePartOfABodyThatWasHit) {
    Ground();
    SceneObject* car = Make("Car");
    car->GetTransform()->SetPosition({0, 3, 0});
    // The car's own object has no collider, so the name reported must be that of the child that
    // was hit and not of the body's object.
    Body(car);
    SceneObject* left = Box("Left", {-1.5f, 3, 0});
    left->GetTransform()->SetParent(car->GetTransform());
    SceneObject* right = Box("Right", {1.5f, 3.5f, 0});  // higher: only the left part reaches the post
    right->GetTransform()->SetParent(car->GetTransform());
    SceneObject* post = Box("Post", {-1.5f, 1, 0}, {0.5f, 2, 0.5f});
    ContactLog* postLog = Listen(post);
    Step(30);
    // The falling car may bounce and touch again, so more than one begin is allowed and only the
    // first is checked for its name.
    ASSERT_GE(postLog->Count("collision begin"), 1);
    EXPECT_EQ(postLog->First("collision begin")->other, "Left");
}

TEST_F(ContactTest, ALayerChangedAtRunTimeIsHonoured) {
    SceneObject* plane = Plane("Plane", {0, 1, 0}, {0, 0, 0}, true);
    Trigger("Coin", {0, 1, 0}, "Coin")->SetLayer(11);
    ContactLog* log = Listen(plane);
    Physics::IgnoreLayerCollision(10, 11);
    Step(2);
    ASSERT_EQ(log->Count("trigger begin"), 1);
    // Nothing moves in this test. Layer 10 against the coin's 11 is ignored, so the open contact
    // must end; back on layer 0 the pair is allowed again and a second begin follows.
    plane->SetLayer(10);
    Step(2);
    EXPECT_EQ(log->Count("trigger end"), 1);
    plane->SetLayer(0);
    Step(2);
    EXPECT_EQ(log->Count("trigger begin"), 2);
}

TEST_F(ContactTest, ContactsHonourTheLayerMatrix) {
    SceneObject* plane = Plane("Plane", {0, 1, -3}, {0, 0, 5}, true);
    plane->SetLayer(10);
    SceneObject* coin = Trigger("Coin", {0, 1, 0}, "Coin");
    coin->SetLayer(11);
    Physics::IgnoreLayerCollision(10, 11);
    ContactLog* log = Listen(plane);
    // The flight from z -3 to 3 passes right through the coin, so an empty log can only come from
    // the layer matrix.
    Step(60);
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(ContactTest, ColliderAndBodyClassesDerivedByAGameHearTheirContacts) {
    SceneObject* plane = Make("Plane");
    plane->GetTransform()->SetPosition({0, 1, 0});
    auto* box = plane->AddComponent<ListeningBox>();
    auto* body = plane->AddComponent<ListeningBody>();
    body->SetUseGravity(false);
    // A kinematic body is enough for trigger contacts and keeps the plane exactly where it
    // overlaps the coin.
    body->SetIsKinematic(true);
    SceneObject* coin = Make("Coin");
    coin->GetTransform()->SetPosition({0, 1, 0});
    auto* coinBox = coin->AddComponent<ListeningBox>();
    coinBox->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(box->begins, 1);
    EXPECT_EQ(body->begins, 1);
    EXPECT_EQ(coinBox->begins, 1);
}

// Each step's pairs are put in order partly through the last step's table: with many pairs beginning and
// ending in different steps, every contact must still begin once and end once, in the order flown.
TEST_F(ContactTest, ManyPlanesThroughRowsOfCoinsHearEachCoinOnce) {
    constexpr int kLanes = 12, kCoins = 6;
    std::vector<ContactLog*> planes;
    for (int lane = 0; lane < kLanes; ++lane) {
        // Lanes are 2 apart and planes 1 wide, so planes of neighbouring lanes do not touch.
        const float z = 2.0f * static_cast<float>(lane);
        // Start and speed differ per lane, from x -3 at speed 4 in lane 0 to x -10.7 at speed 7.3
        // in lane 11, which spreads the begins and ends over different steps.
        SceneObject* plane = Plane("Plane " + std::to_string(lane), {-3.0f - 0.7f * static_cast<float>(lane), 1, z},
                                   {4.0f + 0.3f * static_cast<float>(lane), 0, 0}, true);
        planes.push_back(Listen(plane));
        for (int c = 0; c < kCoins; ++c)
            Trigger("Coin " + std::to_string(lane) + "-" + std::to_string(c), {3.0f * static_cast<float>(c), 1, z}, "Coin");
    }
    // Eight seconds: even the slowest plane gets from x -3 to 29, well past the last coin at 15,
    // so each contact has ended.
    Step(400);
    for (int lane = 0; lane < kLanes; ++lane) {
        SCOPED_TRACE("lane " + std::to_string(lane));
        std::vector<std::string> heard, expected;
        for (const ContactEntry& e : planes[lane]->entries) heard.push_back(e.what + " " + e.other);
        for (int c = 0; c < kCoins; ++c)
            for (const char* what : {"trigger begin", "trigger end"})
                expected.push_back(std::string(what) + " Coin " + std::to_string(lane) + "-" + std::to_string(c));
        // Comparing whole lists catches a missing, doubled or swapped event, and also one that
        // came from another lane's coin.
        EXPECT_EQ(heard, expected);
    }
}

}  // namespace
}  // namespace fl::test
