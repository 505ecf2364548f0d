/*
 * Checks what happens when a flying plane meets something in its level: its finish line, another
 * plane, an obstacle, a coin, a stop point, a key or the edge of the view. A test describes planes
 * and triggers on a level template and then calls Load, which puts a copy of it in play, so
 * changes to the template must come before Load. GivePath hands a plane its route and Step
 * advances the game in frames of 0.02 s. Results are read from the fixture's counters, such as
 * m_Completed and m_Failed, and from the planes' inner parts through Access.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/gameplay/PlaneLevelFixture.h"
#include "support/Near.h"

namespace {

using gameplay::test::Access;
using gameplay::test::PlaneLevelTest;
using gameplay::test::PlaneSetup;
using fl::Vector3;

#define EXPECT_VEC_NEAR(a, b, eps) fl::test::ExpectNear((a), (b), (eps))

// Adds lookups for the parachutes that crashes leave behind. Both scan only the direct children of
// the running level and match the object's name, so renaming a parachute or hanging it deeper in
// the hierarchy would hide it from them.
class PlaneContactTest : public PlaneLevelTest {
protected:
    int Parachutes() const {
        int n = 0;
        for (fl::Transform* c : CurrentLevel().GetTransform()->Children())
            n += c->GetSceneObject()->Name() == "Parachute" ? 1 : 0;
        return n;
    }
    // Gives the first match in child order, or null when no child has that name, so the caller
    // asserts on the result before using it.
    fl::SceneObject* FirstParachute() const {
        for (fl::Transform* c : CurrentLevel().GetTransform()->Children())
            if (c->GetSceneObject()->Name() == "Parachute") return c->GetSceneObject();
        return nullptr;
    }
};

// Arrival has two phases: contact stops the plane and clears its line, but the level is completed
// only after a glide to the centre of the pad.
TEST_F(PlaneContactTest, OwnFinishLineStopsThenGlidesToItsCentreBeforeTheLevelChecks) {
    AddPlane({.name = "A", .position = {0, 1, -6}, .finish = {0.5f, 1, 2}});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    plane.moveSpeed = 10;
    GivePath(plane, {{0, 1, -4}, {0, 1, -2}, {0, 1, 0}, {0, 1, 2}, {0, 1, 4}});
    int frames = 0;
    // The cap of 500 frames keeps a missed contact from hanging the run; the assertion after the
    // loop turns it into a failure.
    while (!plane.IsOnFinishLine && frames < 500) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(plane.IsOnFinishLine);
    EXPECT_TRUE(plane.IsStopped);
    EXPECT_EQ(Access::Line(plane)->PositionCount(), 0);  // the line vanishes at once
    EXPECT_TRUE(Access::WinFx(plane)->IsPlaying());
    EXPECT_EQ(m_Completed, 0);  // only once the glide has ended

    const Vector3 start = plane.GetTransform()->Position();
    // The glide moves the plane in x and z only and keeps its own height.
    const Vector3 target(0.5f, start.y, 2);
    // The glide runs at 0.4 of moveSpeed, here 4 units per second. A distance of 0.5 would take
    // 0.125 s, or 6.25 frames, cut to 6: after 5 frames the level must still be open, after 8 it
    // must be complete. The margin on both sides absorbs the cut.
    const float seconds = Vector3::Distance(start, target) / (10 * 0.4f);
    const int glideFrames = static_cast<int>(seconds / 0.02f);
    Step(glideFrames - 1);
    EXPECT_EQ(m_Completed, 0);
    Step(3);
    EXPECT_EQ(m_Completed, 1);
    EXPECT_EQ(m_Failed, 0);
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), target, 1e-4f);
    EXPECT_EQ(Game().GameState(), GameStates::GameComplete);
}

// The planes fly at each other along x at the same height. Each reports its own crash, so a single
// collision gives two failures, two shakes and two parachutes.
TEST_F(PlaneContactTest, TwoPlanesCollidingBothCrashAndFailTheLevelTwice) {
    AddPlane({.name = "A", .position = {-3, 1, 0}, .finish = {-8, 1, 8}});
    AddPlane({.name = "B", .position = {3, 1, 0}, .finish = {8, 1, 8}});
    Load();
    RaycastLineDrawer& a = Plane(0);
    RaycastLineDrawer& b = Plane(1);
    GivePath(a, {{0, 1, 0}, {3, 1, 0}, {6, 1, 0}});
    GivePath(b, {{0, 1, 0}, {-3, 1, 0}, {-6, 1, 0}});
    for (int i = 0; i < 200 && !(a.IsDead() && b.IsDead()); ++i) Step();
    ASSERT_TRUE(a.IsDead());
    ASSERT_TRUE(b.IsDead());
    EXPECT_EQ(m_Failed, 2);
    EXPECT_EQ(m_Shakes, (std::vector<float>{0, 0}));
    EXPECT_EQ(Parachutes(), 2);
    for (RaycastLineDrawer* p : {&a, &b}) {
        EXPECT_TRUE(Access::CrashFx(*p)->IsPlaying());
        EXPECT_EQ(Access::Line(*p)->PositionCount(), 0);
        EXPECT_TRUE(Access::Body(*p)->UseGravity());
        // A crash is not a stop: the body is given to gravity while IsStopped stays false.
        EXPECT_FALSE(p->IsStopped);
    }
    // A crashed plane no longer flies its path; its body falls.
    const float y = a.GetTransform()->Position().y;
    Step(20);
    EXPECT_LT(a.GetTransform()->Position().y, y);
    // The wrecks went on falling for 20 frames, and that must not report the crash again.
    EXPECT_EQ(m_Failed, 2);
}

TEST_F(PlaneContactTest, ObstacleTurnsSolidAndTheParachuteComesDownToTheGround) {
    AddPlane({.name = "A", .position = {0, 1, -6}, .finish = {8, 1, 8}});
    fl::SceneObject* rock = AddTrigger(eTags::Obstacle, "Rock", {0, 1, -3});
    (void)rock;
    Load();
    RaycastLineDrawer& plane = Plane(0);
    GivePath(plane, {{0, 1, -4}, {0, 1, -2}, {0, 1, 0}});
    for (int i = 0; i < 300 && !plane.IsDead(); ++i) Step();
    ASSERT_TRUE(plane.IsDead());
    EXPECT_EQ(m_Failed, 1);
    EXPECT_EQ(Game().GameState(), GameStates::GameOver);
    // The rock that was hit is the copy in the loaded level, so it is looked up by path; the
    // pointer from AddTrigger belongs to the template.
    auto* copy = fl::Engine::Get().Find("Level/Rock");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetComponent<fl::BoxCollider>()->IsTrigger());
    fl::SceneObject* chute = FirstParachute();
    ASSERT_NE(chute, nullptr);
    // 110 frames are 2.2 s, so the descent has ended with 10 frames to spare and its final height
    // can be compared closely.
    Step(110);  // two seconds, linear
    EXPECT_NEAR(chute->GetTransform()->Position().y, 0 + 2, 1e-3f);  // ground height + 2
}

TEST_F(PlaneContactTest, CoinsAddMoneyButNotForACrashedPlane) {
    AddPlane({.name = "A", .position = {-4, 1, -6}, .finish = {-8, 1, 8}});
    AddTrigger(eTags::Coin, "Coin", {-4, 1, -3});
    // This coin lies off the plane's path, in line with the rock at x 4, so the plane gets there
    // only by being placed on it below.
    AddTrigger(eTags::Coin, "Coin2", {4, 1, -3});
    AddTrigger(eTags::Obstacle, "Rock", {4, 1, -5.5f});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    GivePath(plane, {{-4, 1, -2}, {-4, 1, 0}});
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_EQ(m_Money, 1);
    // m_Money counts the pickup itself, while the stored balance stands at 10 after it.
    EXPECT_FLOAT_EQ(StorageManager::Instance()->PlayerMoney(), 10.0f);

    // Crash at the rock, then pass through the second coin while dead.
    plane.GetTransform()->SetPosition({4, 1, -5.5f});
    Step(2);
    ASSERT_TRUE(plane.IsDead());
    // Gravity or leftover speed would carry the wreck away from the coin during the next steps.
    // With both removed it stays in place, so an unchanged count means that the dead plane was
    // refused, not that it missed the coin.
    Access::Body(plane)->SetUseGravity(false);
    Access::Body(plane)->SetVelocity({0, 0, 0});
    plane.GetTransform()->SetPosition({4, 1, -3});
    Step(2);
    EXPECT_EQ(m_Money, 1);
}

// With a single plane the level can judge as soon as that plane stops, and a stop away from the
// finish line counts as a failure.
TEST_F(PlaneContactTest, StopPointStopsThePlaneAndTheLevelDecides) {
    AddPlane({.name = "A", .position = {0, 1, -6}, .finish = {8, 1, 8}});
    AddTrigger(eTags::StopPoint, "Stop", {0, 1, -3});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    GivePath(plane, {{0, 1, -4}, {0, 1, -2}, {0, 1, 0}});
    for (int i = 0; i < 300 && !plane.IsStopped; ++i) Step();
    ASSERT_TRUE(plane.IsStopped);
    EXPECT_FALSE(plane.IsOnFinishLine);
    EXPECT_EQ(m_Failed, 1);
    const Vector3 at = plane.GetTransform()->Position();
    // The path runs on to z 0, beyond the stop point at -3, so a tolerance of 0 shows that the
    // plane no longer follows it.
    Step(10);
    EXPECT_VEC_NEAR(plane.GetTransform()->Position(), at, 0);
}

// Both planes head along +z at the same speed, B 6 units ahead. Leaving the view stops and
// deactivates a plane, and the level is completed only when the last one has gone.
TEST_F(PlaneContactTest, WithoutFinishLinesTheLevelIsWonWhenTheLastPlaneLeavesTheView) {
    AddPlane({.name = "A", .position = {-3, 1, 0}, .withFinish = false});
    AddPlane({.name = "B", .position = {3, 1, 6}, .withFinish = false});
    m_Template->GetComponent<Level>()->LevelNoFinishLine = true;
    Load();
    Plane(0).moveSpeed = Plane(1).moveSpeed = 20;
    GivePath(Plane(0), {{-3, 1, 2}});
    GivePath(Plane(1), {{3, 1, 8}});
    Step();
    int frames = 0;
    while (Plane(1).GetSceneObject()->ActiveSelf() && frames < 400) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(Plane(1).GetSceneObject()->ActiveSelf());  // B was nearer the edge: out first
    EXPECT_TRUE(Plane(1).IsStopped);
    EXPECT_TRUE(Plane(0).GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_Completed, 0);
    // The frame counter is not reset, so 800 limits both loops together and leaves this one at
    // least 400 steps.
    while (Plane(0).GetSceneObject()->ActiveSelf() && frames < 800) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(Plane(0).GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_Completed, 1);
    EXPECT_EQ(m_Failed, 0);
}

// A wreck must not hold the level open: once out of view it is stopped and switched off, and only
// B is still waited for.
TEST_F(PlaneContactTest, WithoutFinishLinesACrashedPlaneOutOfViewStillCountsAsStopped) {
    AddPlane({.name = "A", .position = {-3, 1, 0}, .withFinish = false});
    AddPlane({.name = "B", .position = {3, 1, 0}, .withFinish = false});
    AddTrigger(eTags::Obstacle, "Rock", {-3, 1, 2});
    m_Template->GetComponent<Level>()->LevelNoFinishLine = true;
    Load();
    Plane(0).moveSpeed = Plane(1).moveSpeed = 20;
    GivePath(Plane(0), {{-3, 1, 4}});
    GivePath(Plane(1), {{3, 1, 2}});
    for (int i = 0; i < 100 && !Plane(0).IsDead(); ++i) Step();
    ASSERT_TRUE(Plane(0).IsDead());
    EXPECT_EQ(m_Failed, 1);
    // The wreck is thrown out of the picture.
    Access::Body(Plane(0))->SetUseGravity(false);
    Access::Body(Plane(0))->SetVelocity({0, 0, 0});
    Plane(0).GetTransform()->SetPosition({-300, 1, 0});
    Step(2);
    EXPECT_TRUE(Plane(0).IsStopped);
    EXPECT_FALSE(Plane(0).GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_Completed, 0);
    for (int i = 0; i < 800 && Plane(1).GetSceneObject()->ActiveSelf(); ++i) Step();
    EXPECT_EQ(m_Completed, 1);  // the level's own check passes as well
    // Completion does not take back the earlier failure, so both counters end at 1.
    EXPECT_EQ(m_Failed, 1);
}

TEST_F(PlaneContactTest, KeyPanelShowsOneSlotPerKeyAndMarksThemInOrder) {
    AddPlane({.name = "A", .position = {0, 1, -6}, .finish = {8, 1, 8}});
    Level* level = m_Template->GetComponent<Level>();
    for (int i = 0; i < 3; ++i) {
        fl::SceneObject* key = AddTrigger(eTags::Key, "Key" + std::to_string(i), {0, 1, -4.0f + 2.0f * i});
        level->Keys.push_back(key);
    }
    Load();
    fl::SceneObject* slotTemplate = fl::Engine::Get().CreateObject("Slot", fl::Engine::Get().TemplateScene());
    auto* slotImage = slotTemplate->AddComponent<fl::Image>();
    auto collected = fl::Sprite::Create(fl::Texture2D::White());
    fl::SceneObject* panelObject = fl::Engine::Get().CreateObject("KeyPanel");
    // Activation is what builds the slots, so the panel is created inactive and receives its
    // prefab and sprite first.
    panelObject->SetActive(false);
    auto* panel = panelObject->AddComponent<KeyCollecting>();
    panel->m_KeyPrefab = slotImage;
    panel->m_CollectedSprite = collected.get();
    panelObject->SetActive(true);  // the in-play screen opens
    ASSERT_EQ(panel->KeysImages().size(), 3u);
    for (auto& slot : panel->KeysImages()) {
        EXPECT_EQ(slot->GetTransform()->Parent(), panelObject->GetTransform());
        EXPECT_EQ(slot->Sprite(), nullptr);
    }

    RaycastLineDrawer& plane = Plane(0);
    // The last point lies at z 1, past the third key at 0, so the route crosses the keys at -4, -2
    // and 0 in order.
    GivePath(plane, {{0, 1, -4}, {0, 1, -2}, {0, 1, 0}, {0, 1, 1}});
    for (int i = 0; i < 200; ++i) Step();
    EXPECT_EQ(panel->CollectedKeys(), 3);
    for (auto& slot : panel->KeysImages()) EXPECT_EQ(slot->Sprite(), collected.get());
    panel->CollectKey();  // a fourth key marks nothing but is counted
    EXPECT_EQ(panel->CollectedKeys(), 4);

    // Reopening replaces the panel's own list, so the references are copied first. A reference
    // turns false once its slot is gone, which lets the checks tell a hidden slot from a destroyed
    // one.
    std::vector<fl::Ref<fl::Image>> slots = panel->KeysImages();
    panelObject->SetActive(false);  // the screen closes: its slots stay, hidden with it
    Step();
    for (auto& slot : slots) {
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->GetSceneObject()->ActiveInHierarchy());
    }
    panelObject->SetActive(true);  // it opens again: fresh slots, the old ones go
    Step();
    for (auto& slot : slots) EXPECT_FALSE(slot);
    // Reopening also restarts the count, which stood at 4.
    EXPECT_EQ(panel->CollectedKeys(), 0);
    ASSERT_EQ(panel->KeysImages().size(), 3u);
    for (auto& slot : panel->KeysImages()) {
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->Sprite(), nullptr);
    }
}

// The level lists no keys, so the panel has no slot to mark, yet CollectKey must still count.
TEST_F(PlaneContactTest, KeyPanelOfALevelWithoutKeysOnlyCounts) {
    AddPlane({});
    Load();
    fl::SceneObject* slotTemplate = fl::Engine::Get().CreateObject("Slot", fl::Engine::Get().TemplateScene());
    fl::SceneObject* panelObject = fl::Engine::Get().CreateObject("KeyPanel");
    panelObject->SetActive(false);
    auto* panel = panelObject->AddComponent<KeyCollecting>();
    panel->m_KeyPrefab = slotTemplate->AddComponent<fl::Image>();
    panelObject->SetActive(true);
    EXPECT_TRUE(panel->KeysImages().empty());
    // FindKeyPanel gets its answer from the function installed here, so it must return this same
    // panel.
    PlaneCalls::KeyPanel() = [panel] { return panel; };
    panel->CollectKey();
    EXPECT_EQ(panel->CollectedKeys(), 1);
    EXPECT_EQ(PlaneCalls::FindKeyPanel(), panel);
}

}  // namespace
