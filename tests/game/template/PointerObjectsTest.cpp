/*
 * Runs three pointer-driven components against simulated input: a draggable UI card, a world
 * object that follows the pointer through a camera, and a UI cursor image. Each fixture builds its
 * scene in SetUp and keeps plain pointers to the component under test. Pointer and key events are
 * fed first, then Step() advances the frames in which the components react, and only then are
 * positions compared. The forced press and release and InstantMove are the exceptions: they are
 * called directly and checked at least partly without a frame in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTestSupport.h"
#include "game/template/CursorMove.h"
#include "game/template/DragAndDrop.h"
#include "game/template/MoveWithMouse.h"
#include "support/Near.h"

namespace {

using fl::Vector2;
using fl::Vector3;

// Puts the tolerance last so that it can default to 0.001; the shared helper takes it before the
// description.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what, float tolerance = 1e-3f) {
    fl::test::ExpectNear(a, b, tolerance, what);
}

// ---- DragAndDrop ----

// A 100 x 100 card in the middle of the 1000 x 800 screen: its centre is at (500, 400).
class DragAndDropTest : public fl::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fl::Canvas* canvas = MakeCanvas();
        card = MakeImage(canvas->GetTransform(), "Card", {0, 0}, {100, 100})->GetTransform();
        drag = card->GetSceneObject()->AddComponent<DragAndDrop>();
        // The card drags itself, so the tests can read the result from the same transform that
        // received the press.
        drag->dragTarget = card;
        drag->OnDragDown = [this] { ++downs; };
        drag->OnDragUp = [this] { ++ups; };
        Step();
    }
    fl::Transform* card = nullptr;
    DragAndDrop* drag = nullptr;
    int downs = 0, ups = 0;
};

TEST_F(DragAndDropTest, KeepsTheGrabbedPointUnderThePointer) {
    // The card spans 450 to 550 in x, so this press lands on it but off centre. The 20 pixel gap
    // must survive every later move.
    fl::InputFeed::PointerDown({520, 400});  // 20 pixels right of the centre
    Step();
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_EQ(downs, 1);
    // The path ends where the press was made, which brings the card back to (500, 400) for the
    // check after the drop.
    const Vector2 path[] = {{700, 300}, {100, 650}, {520, 400}};
    for (Vector2 p : path) {
        fl::InputFeed::PointerMove(p);
        Step();
        // With the pointer at (700, 300) the centre has to be at (680, 300).
        ExpectNear(card->Position(), {p.x - 20, p.y, 0}, "pointer at " + std::to_string(p.x));
    }
    fl::InputFeed::PointerUp({520, 400});
    Step();
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(ups, 1);
    // If the drag were still live, this move would carry the card to (880, 100).
    fl::InputFeed::PointerMove({900, 100});
    Step();
    ExpectNear(card->Position(), {500, 400, 0}, "left where it was dropped");
}

TEST_F(DragAndDropTest, AForcedDragWithNoOffsetCentresTheElementOnThePointer) {
    fl::InputFeed::PointerMove({300, 200});
    Step();
    // The pointer at (300, 200) is outside the card, so no ordinary press could start this drag.
    // The counter is read before the next Step(), so OnDragDown has to run inside the call.
    drag->OnForcePointerDown({0, 0, 0});
    EXPECT_EQ(downs, 1);
    Step();
    ExpectNear(card->Position(), {300, 200, 0}, "centred");
    // The offset is subtracted from the pointer: 400 - (-15) = 415 and 400 - 30 = 370. The 99 in z
    // must have no effect, as the card is expected to stay at z = 0.
    drag->OnForcePointerDown({-15, 30, 99});
    fl::InputFeed::PointerMove({400, 400});
    Step();
    ExpectNear(card->Position(), {415, 370, 0}, "held at the given offset");
    drag->OnForcePointerUp();
    EXPECT_EQ(ups, 1);
    fl::InputFeed::PointerMove({10, 10});
    Step();
    ExpectNear(card->Position(), {415, 370, 0}, "released");
}

// ---- MoveWithMouse ----

// A 1000 x 2000 screen; the camera looks along +z from z = -10 onto the object's plane z = 0.
class MoveWithMouseTest : public fl::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // With a height of 2000, the screenLimit of 0.25 set below becomes a border at y = 500.
        fl::Screen::SetSize(1000, 2000);
        fl::SceneObject* cam = Make("Camera");
        cam->GetTransform()->SetPosition({0, 0, -10});
        camera = cam->AddComponent<fl::Camera>();
        marker = Make("Marker");
        fl::SceneObject* o = Make("Follower");
        // Kept inactive while it is configured; each test activates it after its own changes, so
        // the first frame already runs with them.
        o->SetActive(false);
        mover = o->AddComponent<MoveWithMouse>();
        mover->cameraRef = camera;
        // At 0.02 s a frame the share is 100 * 0.02 = 2, more than the whole way, so the object
        // ends up on its target.
        mover->speedMove = 100;  // lands in one frame
        mover->screenLimit = 0.25f;
        mover->hideIfOffLimit = true;
        mover->objectToHide = marker;
    }
    // Depth is measured from the camera, not from the world origin: 10 reaches the plane z = 0
    // from z = -10.
    Vector3 On(Vector2 pointer, float depth = 10) const { return camera->ScreenToWorldPoint({pointer.x, pointer.y, depth}); }
    Vector3 Position() const { return mover->GetTransform()->Position(); }
    fl::Camera* camera = nullptr;
    fl::SceneObject* marker = nullptr;
    MoveWithMouse* mover = nullptr;
};

TEST_F(MoveWithMouseTest, FollowsOnlyAboveTheScreenLimit) {
    mover->GetSceneObject()->SetActive(true);
    Step();
    ExpectNear(Position(), On({0, 0}), "the first frame's step goes to the pointer's first reading, (0, 0)");
    struct Case {
        float y;
        bool inside;
    };
    // The border itself counts as outside: 501 follows, 500 does not. The last row comes back from
    // outside to show that following resumes.
    const Case cases[] = {{900, true}, {501, true}, {500, false}, {120, false}, {1999, true}};
    for (const Case& c : cases) {
        const std::string what = "pointer y " + std::to_string(c.y);
        // Read before the pointer moves, since an outside row expects the object to stay exactly
        // here.
        const Vector3 before = Position();
        fl::InputFeed::PointerMove({700, c.y});
        Step();
        EXPECT_EQ(mover->isInScreenLimit, c.inside) << what;
        EXPECT_EQ(marker->ActiveSelf(), c.inside) << what;
        ExpectNear(Position(), c.inside ? On({700, c.y}) : before, what);
    }
}

TEST_F(MoveWithMouseTest, MovesAShareOfTheWayEachFrameAndInstantMoveJumps) {
    mover->GetTransform()->SetPosition({0, 0, 0});
    mover->speedMove = 10;  // a fifth of the way per 0.02 s frame
    fl::InputFeed::PointerMove({500, 1000});  // the screen centre: world (0, 0, 0)
    mover->GetSceneObject()->SetActive(true);
    Step();
    // Undoes whatever the first frame did, so the measured step starts from the origin.
    mover->GetTransform()->SetPosition({0, 0, 0});
    mover->offset = {0, 1, 0};
    fl::InputFeed::PointerMove({800, 1600});
    Step();
    // The offset belongs to the target, so only a fifth of it, 0.2 in y, shows after this frame.
    ExpectNear(Position(), Vector3::Lerp({0, 0, 0}, On({800, 1600}) + Vector3{0, 1, 0}, 0.2f), "a fifth");
    mover->InstantMove();
    ExpectNear(Position(), On({800, 1600}) + Vector3{0, 1, 0}, "at once");
}

TEST_F(MoveWithMouseTest, ThePlaneDepthComesFromTheObjectAnOverrideOrARaycast) {
    fl::SceneObject* wall = Make("Wall");
    wall->SetLayer(8);  // an unnamed layer
    wall->GetTransform()->SetPosition({0, 0, 5});
    wall->AddComponent<fl::BoxCollider>()->SetSize({4, 4, 1});  // front face at z 4.5, covers the centre
    fl::SceneObject* other = Make("Other");
    other->GetTransform()->SetPosition({0, 0, 2});
    other->AddComponent<fl::BoxCollider>()->SetSize({4, 4, 1});  // nearer, but on layer 0
    mover->overrideTargetZ = true;
    mover->overrideTargetZValue = wall->GetTransform();
    // A value that no hit in this scene can give, so the 4.5 below cannot be a leftover.
    mover->overrideZValue = -3;
    fl::InputFeed::PointerMove({500, 1000});
    mover->GetSceneObject()->SetActive(true);
    Step();
    // The wall is 1 deep around z = 5, so its face is at 5 - 0.5 = 4.5. A ray that ignored layers
    // would stop at the other box, at 1.5.
    EXPECT_NEAR(mover->overrideZValue, 4.5f, 1e-3f) << "the hit on the wall's layer";
    // From the camera at z = -10 to the face at 4.5 is a depth of 14.5.
    ExpectNear(Position(), On({500, 1000}, 14.5f), "on the wall's plane");
    fl::InputFeed::PointerMove({950, 1900});  // misses the wall
    Step();
    EXPECT_NEAR(mover->overrideZValue, 4.5f, 1e-3f) << "a miss keeps the last depth";

    mover->overrideTargetZ = false;
    mover->overrideZ = true;
    mover->overrideZValue = 30;
    Step();
    EXPECT_EQ(mover->overrideZValue, 30) << "kept as set";
    mover->overrideZ = false;
    // With both overrides off, the stored 30 must give way to the object's own z.
    mover->GetTransform()->SetPosition({0, 0, 7});
    fl::InputFeed::PointerMove({500, 1000});
    Step();
    EXPECT_NEAR(mover->overrideZValue, 7, 1e-3f) << "the object's own z";
}

// ---- CursorMove ----

class CursorMoveTest : public fl::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fl::Canvas* canvas = MakeCanvas();
        image = MakeImage(canvas->GetTransform(), "Cursor", {0, 0}, {32, 32});
        // Keeps the image, which sits close to the pointer, from being hit by UI raycasts.
        image->SetRaycastTarget(false);
        cursor = image->GetSceneObject()->AddComponent<CursorMove>();
        cursor->x = 10;
        cursor->y = 5;
        cursor->c = {fl::Color::White(), fl::Color::Red()};
    }
    fl::Image* image = nullptr;
    CursorMove* cursor = nullptr;
};

TEST_F(CursorMoveTest, FollowsTiltsAndChangesColour) {
    struct Frame {
        enum { Move, Press, SpaceDown, SpaceUp, Release } action;
        float tilt;
        fl::Color colour;
    };
    // Each row acts on the state left by the one before, so their order matters. Space goes down
    // while the button is held and the button is released first, which shows that tilt follows the
    // button and colour follows Space independently.
    const Frame frames[] = {
        {Frame::Move, 0, fl::Color::White()},
        {Frame::Press, 40, fl::Color::White()},
        {Frame::SpaceDown, 40, fl::Color::Red()},
        {Frame::Release, 0, fl::Color::Red()},
        {Frame::SpaceUp, 0, fl::Color::White()},
    };
    for (const Frame& f : frames) {
        switch (f.action) {
            case Frame::Move: fl::InputFeed::PointerMove({300, 200}); break;
            case Frame::Press: fl::InputFeed::PointerDown({300, 200}); break;
            case Frame::SpaceDown: fl::InputFeed::KeyDown(fl::KeyCode::Space); break;
            case Frame::SpaceUp: fl::InputFeed::KeyUp(fl::KeyCode::Space); break;
            case Frame::Release: fl::InputFeed::PointerUp({300, 200}); break;
        }
        Step();
        const std::string what = "frame " + std::to_string(static_cast<int>(f.action));
        ExpectNear(cursor->GetTransform()->Position(), {310, 195, 0}, what);
        // DeltaAngle treats 0 and 360 degrees as equal, so a wrapped Euler angle does not fail the
        // check.
        EXPECT_NEAR(fl::Mathf::DeltaAngle(cursor->GetTransform()->EulerAngles().z, f.tilt), 0, 1e-3f) << what;
        EXPECT_EQ(image->Color(), f.colour) << what;
    }
}

TEST_F(CursorMoveTest, OneColourIsReportedOnceAndTheCursorStillMoves) {
    cursor->c = {fl::Color::Blue()};
    // Green is in neither colour list, so any write to the image would show.
    image->SetColor(fl::Color::Green());
    fl::LogCapture log;
    fl::InputFeed::PointerMove({50, 60});
    fl::InputFeed::KeyDown(fl::KeyCode::Space);
    // Space stays down for three frames, yet a single error is expected: the report must not
    // repeat every frame.
    Step(3);
    ExpectNear(cursor->GetTransform()->Position(), {60, 55, 0}, "moves");
    EXPECT_EQ(image->Color(), fl::Color::Green());
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 1);
}

}  // namespace
