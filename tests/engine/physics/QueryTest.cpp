/*
 * Checks rays, closest points and bounds against small scenes whose distances can be worked out by
 * hand. SetUp puts two unit boxes on the z axis, so the shared ray from the origin meets Near at
 * 4.5 and Far at 9.5. Tests that need other shapes reset the engine first and do not touch near or
 * far afterwards. Apart from the bad-shape cases, queries run without a Step, right after the
 * scene is built or changed. Refused input is checked by counting the errors that LogCapture
 * collects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fl::test {
namespace {

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        near = Box("Near", {0, 0, 5});
        // Separate layers let a mask pick one of two boxes that stand on the same line.
        near->SetLayer(8);
        far = Box("Far", {0, 0, 10});
        far->SetLayer(9);
    }
    SceneObject* near = nullptr;
    SceneObject* far = nullptr;
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(QueryTest, RaycastReportsTheNearestHitOnTheMaskedLayers) {
    struct Case {
        const char* name;
        LayerMask mask;
        float maxDistance;
        const char* expected;  // none when nothing should be hit
        float distance;
    };
    // Near is centred at z 5 and half a unit deep on each side, so its front face is at 4.5. A ray
    // of length 4.0 stops short of it, and 4.6 just reaches it.
    const Case cases[] = {
        {"default mask", Physics::DefaultRaycastLayers(), Mathf::Infinity, "Near", 4.5f},
        {"far layer only", LayerMask::FromLayer(9), Mathf::Infinity, "Far", 9.5f},
        {"no layer", LayerMask::Nothing(), Mathf::Infinity, nullptr, 0},
        {"too short", LayerMask::Everything(), 4.0f, nullptr, 0},
        {"just long enough", LayerMask::Everything(), 4.6f, "Near", 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool got = Physics::Raycast(ray, hit, c.maxDistance, c.mask);
        // ASSERT leaves the test on a mismatch, so hit is not read below unless the ray really
        // struck something.
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->GetSceneObject()->Name(), c.expected);
        EXPECT_EQ(hit.transform, hit.collider->GetTransform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the z of the hit point equals the
        // distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    Box("Nearest", {0, 0, 2})->GetComponent<Collider>()->SetIsTrigger(true);  // triggers are hit too
    const auto hits = Physics::RaycastAll(ray);
    // The front faces are at 1.5, 4.5 and 9.5, which fixes the order checked below.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->GetSceneObject()->Name(), "Nearest");
    EXPECT_EQ(hits[1].collider->GetSceneObject()->Name(), "Near");
    EXPECT_EQ(hits[2].collider->GetSceneObject()->Name(), "Far");
    std::vector<RaycastHit> buffer;
    // A length of 8 reaches the faces at 1.5 and 4.5 but not the one at 9.5.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, buffer, 8.0f), 2);
}

TEST_F(QueryTest, AColliderCanBeCastAgainstAlone) {
    auto* c = far->GetComponent<Collider>();
    RaycastHit hit;
    ASSERT_TRUE(c->Raycast(ray, hit, Mathf::Infinity)) << "the near box is in the way only for world rays";
    EXPECT_EQ(hit.collider, c);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The ray is too short here, 5 against 9.5; the next one is long enough but passes at y 5,
    // above the box top at 0.5.
    EXPECT_FALSE(c->Raycast(ray, hit, 5));
    EXPECT_FALSE(c->Raycast({{0, 5, 0}, {0, 0, 1}}, hit, 100));
}

TEST_F(QueryTest, QueriesSeeObjectsWhereCodeJustPutThem) {
    // No Step runs between the change and the query, so the query itself has to pick up the new
    // position: 3 - 0.5 = 2.5.
    near->GetTransform()->SetPosition({0, 0, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    near->GetComponent<Collider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider->GetSceneObject()->Name(), "Far");
    far->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

TEST_F(QueryTest, RaysHitEveryShapeAndBodiesByTheirParts) {
    // Clears the boxes of SetUp; Near would otherwise stand where the sphere goes.
    Engine::Get().Reset();
    SceneObject* s = Make("Sphere");
    s->GetTransform()->SetPosition({0, 0, 5});
    s->AddComponent<SphereCollider>()->SetRadius(1);
    SceneObject* c = Make("Capsule");
    c->GetTransform()->SetPosition({3, 0, 5});
    // Default size: radius 0.5 and total height 2 along y. A ray from the side hits at 5 - 0.5 =
    // 4.5, one from y 5 above hits the top at y 1 after 4.
    c->AddComponent<CapsuleCollider>();
    SceneObject* m = Make("Floor");
    const Vector3 v[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Both triangles are wound so that the cross product of their edges points up, towards the ray
    // from above. The rays along z run inside the floor's plane and are expected to pass it.
    const int t[] = {0, 2, 1, 0, 3, 2};
    m->AddComponent<MeshCollider>()->SetMesh(v, t);
    SceneObject* car = Make("Car");
    car->GetTransform()->SetPosition({-3, 0, 0});
    Body(car, false);
    SceneObject* door = Box("Door", {-3, 0, 5});
    // Parenting has to keep the world position. If {-3, 0, 5} were taken as relative to the car,
    // the door would sit at x -6 and the ray at x -3 would miss it.
    door->GetTransform()->SetParent(car->GetTransform());
    struct Case {
        Ray ray;
        const char* expected;
        float distance;
    };
    const Case cases[] = {{{{0, 0, 0}, {0, 0, 1}}, "Sphere", 4},
                          {{{3, 0, 0}, {0, 0, 1}}, "Capsule", 4.5f},
                          {{{3, 5, 5}, {0, -1, 0}}, "Capsule", 4},
                          {{{7, 5, 0}, {0, -1, 0}}, "Floor", 5},
                          {{{-3, 0, 0}, {0, 0, 1}}, "Door", 4.5f}};
    for (const Case& k : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(k.ray, hit)) << k.expected;
        EXPECT_EQ(hit.collider->GetSceneObject()->Name(), k.expected);
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f) << k.expected;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{-3, 0, 0}, {0, 0, 1}}, hit));
    // The collider hit belongs to the door, but the body reported is the one on its parent.
    EXPECT_EQ(hit.rigidbody, car->GetComponent<Rigidbody>());
}

TEST_F(QueryTest, ClosestPointAndBoundsFollowTheShapeAndTransform) {
    // The scale doubles only the x half-size, from 0.5 to 1.
    near->GetTransform()->SetLocalScale({2, 1, 1});
    auto* box = near->GetComponent<BoxCollider>();
    const Vector3 inside{0.5f, 0, 5};
    EXPECT_EQ(box->ClosestPoint(inside), inside);
    EXPECT_EQ(box->ClosestPoint({5, 0, 5}), Vector3(1, 0, 5));
    // Each axis is clamped on its own: x 0 is already within the box, y 3 drops to 0.5 and z 0
    // rises to the front face at 4.5.
    EXPECT_EQ(box->ClosestPoint({0, 3, 0}), Vector3(0, 0.5f, 4.5f));
    const Bounds b = box->Bounds();
    EXPECT_EQ(b.center, Vector3(0, 0, 5));
    EXPECT_EQ(b.extents, Vector3(1, 0.5f, 0.5f));
    SceneObject* s = Make("Ball");
    s->GetTransform()->SetPosition({0, 10, 0});
    auto* sphere = s->AddComponent<SphereCollider>();
    EXPECT_EQ(sphere->ClosestPoint({0, 20, 0}), Vector3(0, 10.5f, 0));
    EXPECT_EQ(sphere->Bounds().extents, Vector3(0.5f, 0.5f, 0.5f));
    auto* cap = Make("Pill")->AddComponent<CapsuleCollider>();
    EXPECT_EQ(cap->ClosestPoint({0, 5, 0}), Vector3(0, 1, 0));
    // Height 0.2 lies on the straight part of the capsule, between y -0.5 and 0.5, so just x is
    // pulled in to the radius.
    EXPECT_EQ(cap->ClosestPoint({3, 0.2f, 0}), Vector3(0.5f, 0.2f, 0));
    EXPECT_EQ(cap->Bounds().extents, Vector3(0.5f, 1, 0.5f));
}

TEST_F(QueryTest, BadShapesAndRaysGiveAnErrorAndNoBody) {
    LogCapture capture;
    Engine::Get().Reset();
    struct Case {
        const char* name;
        void (*make)(SceneObject*);
    };
    const Case cases[] = {
        {"zero box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({0, 1, 1}); }},
        {"negative box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({1, -1, 1}); }},
        {"zero sphere", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0); }},
        {"negative capsule", [](SceneObject* o) { o->AddComponent<CapsuleCollider>()->SetRadius(-1); }},
        {"flat scale", [](SceneObject* o) {
             // The box size itself is valid here; the zero y scale is what makes the shape flat.
             o->GetTransform()->SetLocalScale({1, 0, 1});
             o->AddComponent<BoxCollider>();
         }},
        {"broken mesh", [](SceneObject* o) {
             const Vector3 v[] = {{0, 0, 0}, {1, 0, 0}};
             // Index 2 points past the two vertices.
             const int t[] = {0, 1, 2};
             o->AddComponent<MeshCollider>()->SetMesh(v, t);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        SceneObject* o = Make(c.name);
        o->GetTransform()->SetPosition({0, 0, 5});
        c.make(o);
        Body(o);
        Step(2);
        // A lower bound, since one bad shape may be reported more than once.
        EXPECT_GE(capture.CountLevel(LogLevel::Error), 1);
        // Two steps of gravity lower the object by about a centimetre, so a shape at z 5 would
        // still be in the ray's way.
        EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}));
        // Leaves the place at z 5 empty for the next case.
        DestroyImmediate(o);
    }
    capture.Clear();
    EXPECT_FALSE(Physics::Raycast({{std::nanf(""), 0, 0}, {0, 0, 1}}));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, std::nanf("")));
    // One error for each ray: an origin that is not a number, a direction of zero length and a
    // maximum distance that is not a number.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 3);
    // A collider that never got an object answers with an error instead of crashing.
    BoxCollider loose;
    capture.Clear();
    loose.Bounds();
    loose.ClosestPoint({1, 2, 3});
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 2);
    Rigidbody body;
    body.AddRelativeForce({1, 0, 0});
    body.MovePosition({1, 0, 0});
    body.AddForce({1, 0, 0});  // no object, no world: nothing to push, nothing to report
    // The capture is not cleared after the collider checks, so 4 is their two errors plus one each
    // from AddRelativeForce and MovePosition.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 4);
}

}  // namespace
}  // namespace fl::test
