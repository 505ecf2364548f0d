/*
 * Tests build up a level template with AddPlane and AddTrigger, then call Load, which gives the
 * template to a GameManager that plays its own copy. CurrentLevel and Plane reach that copy, while
 * the pointers AddPlane and AddTrigger return still refer to the template, so parts are added
 * before Load. Private settings of a plane are read and changed through RaycastLineDrawerAccess.
 * The counters and the shake list collect what the game reports while a test runs, and TearDown
 * detaches them before the base class shuts down.
 */
#pragma once
// A small level built in code: a ground on the line layer, planes with their finish lines, a camera
// looking straight down, and a game manager that makes the level copy the way the game does.
// Pointer input goes through the input feed and the camera ray; flight runs in physics steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/math/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/FinishLine.h"
#include "game/gameplay/PlaneCalls.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/SetPlaneColors.h"
#include "game/gameplay/eTags.h"

// Editor data of a plane, set the way a level file would set it.
class RaycastLineDrawerAccess {
public:
    // The accessors that return a reference let a test write the field as well as read it. Those
    // that return a pointer hand out what the component's reference holds at that moment.
    static PointList& Points(RaycastLineDrawer& p) { return p.linePoints; }
    static fl::LineRenderer* Line(RaycastLineDrawer& p) { return p.lineRenderer.Get(); }
    static float& PointRange(RaycastLineDrawer& p) { return p.m_PointRange; }
    static fl::Vector3& Offset(RaycastLineDrawer& p) { return p.m_Offset; }
    static int& Smoothing(RaycastLineDrawer& p) { return p.LinesSmothingFactor; }
    static float& RotationSpeed(RaycastLineDrawer& p) { return p.rotationSpeed; }
    static float& BankAngle(RaycastLineDrawer& p) { return p.bankAngle; }
    static float& AccidentForce(RaycastLineDrawer& p) { return p.m_AccidentForce; }
    static eColors& Color(RaycastLineDrawer& p) { return p.m_PlaneColor; }
    static fl::Ref<SetPlaneColors>& Table(RaycastLineDrawer& p) { return p.m_PlaneDate; }
    static fl::SceneObject* Indicator(RaycastLineDrawer& p) { return p.m_SelectionIndicator.Get(); }
    // The field refers to the effect, and the object is one step further, so an empty reference is
    // tested first and gives null.
    static fl::SceneObject* Trail(RaycastLineDrawer& p) { return p.m_DrawTrailFX ? p.m_DrawTrailFX->GetSceneObject() : nullptr; }
    static fl::ParticleSystem* WinFx(RaycastLineDrawer& p) { return p.m_WinParticle.Get(); }
    static fl::ParticleSystem* CrashFx(RaycastLineDrawer& p) { return p.m_ObstacleParticle.Get(); }
    static fl::Rigidbody* Body(RaycastLineDrawer& p) { return p.m_Rigidbody.Get(); }
    static int CurrentIndex(RaycastLineDrawer& p) { return p.currentPointIndex; }
    static bool& Dead(RaycastLineDrawer& p) { return p.m_IsDead; }

    // AddPlane fills this by position, so the order here and the order there must change together.
    // The four particle systems share one type: swapping two of them would still compile and wire
    // the wrong effect. `finish` may be null, for a plane without a finish line.
    struct Parts {
        fl::LineRenderer* line;
        fl::ParticleSystem* win;
        fl::ParticleSystem* crash;
        fl::ParticleSystem* trail;
        fl::SceneObject* finish;
        fl::Rigidbody* body;
        fl::SceneObject* parachute;
        fl::ParticleSystem* checkPoint;
        fl::SceneObject* indicator;
        fl::Transform* model;
    };
    // Must run before the level is copied, so that the copy starts out with these references and
    // numbers. A test that needs other values changes them afterwards through the accessors above.
    static void Wire(RaycastLineDrawer& p, const Parts& parts) {
        p.lineRenderer = parts.line;
        p.m_WinParticle = parts.win;
        p.m_ObstacleParticle = parts.crash;
        p.m_DrawTrailFX = parts.trail;
        p.m_FinishLine = parts.finish;
        p.m_Rigidbody = parts.body;
        p.m_Parachute = parts.parachute;
        p.m_CheckPointParticle = parts.checkPoint;
        p.m_SelectionIndicator = parts.indicator;
        p.m_PlaneModel = parts.model;
        // The same number as kLineLayer, which is declared further down. AddPlane's snap pads and
        // the ground are put on that layer, so changing one number alone would leave the drawing
        // ray's mask without them.
        p.lineLayerMask = fl::LayerMask::FromLayer(8);
        p.m_Offset = fl::Vector3(0, 0.1f, 0);
        p.m_PointRange = 0.25f;
        p.LinesSmothingFactor = 0;
        p.moveSpeed = 5;
        p.rotationSpeed = 5;
        p.bankAngle = 30;
        p.m_AccidentForce = 2;
    }
};

namespace gameplay::test {

using Access = RaycastLineDrawerAccess;
constexpr int kLineLayer = 8;
constexpr float kFlightHeight = 1.0f;

// Options of one plane of the fixture level.
struct PlaneSetup {
    std::string name = "PlaneA";
    // Start and finish lie opposite each other across the origin, at one height, so the straight
    // route between them is the diagonal through (0, 0).
    fl::Vector3 position{-4, kFlightHeight, -6};
    fl::Vector3 finish{4, kFlightHeight, 6};
    eColors color = eColors::Blue;
    // When false no finish object is made, the plane's finish reference is wired to null, and
    // `finish` above is ignored.
    bool withFinish = true;
};

class PlaneLevelTest : public flow::test::GameCoreTest {
protected:
    // The base class goes first, because the objects below are made through the engine.
    void SetUp() override {
        GameCoreTest::SetUp();
        fl::Screen::ResetToDefaults();
        // The managers' own calls are put back afterwards.
        m_SavedShake = PlaneCalls::CameraShake();
        // Only saved here, not replaced. A test may install a key panel of its own, and TearDown
        // puts this one back.
        m_SavedKeyPanel = PlaneCalls::KeyPanel();
        PlaneCalls::CameraShake() = [this](float m) { m_Shakes.push_back(m); };
        // The events are static and outlive the test, and these handlers capture `this`. Each
        // token is kept so that TearDown can remove exactly the handler added here.
        m_FailedToken = GameManager::OnLevelFailed.Add([this] { ++m_Failed; });
        m_CompletedToken = GameManager::OnLevelComplete.Add([this] { ++m_Completed; });
        m_MoneyToken = GameManager::OnMoneyUpdate.Add([this] { ++m_Money; });
        // The template is built in the template scene, apart from the camera and manager that Load
        // creates.
        m_Template = Engine().CreateObject("Level", Engine().TemplateScene());
        m_Template->AddComponent<Level>();
        auto* ground = Child(m_Template, "Ground", {0, 0, 0});
        ground->SetLayer(kLineLayer);
        auto* slab = ground->AddComponent<fl::BoxCollider>();
        // Reaches 30 units from the origin each way, so paths drawn well beyond the default planes
        // at 4 and 6 units still have ground under them.
        slab->SetSize({60, 1, 60});
        slab->SetCenter({0, -0.5f, 0});  // the top face is the ground's height
        m_Template->GetComponent<Level>()->Ground = ground->GetTransform();
        // One parachute and one check point effect serve the whole fixture: every plane that
        // AddPlane makes is wired to these same two templates.
        m_Parachute = Engine().CreateObject("Parachute", Engine().TemplateScene());
        m_CheckPoint = Engine().CreateObject("CheckPoint", Engine().TemplateScene())->AddComponent<fl::ParticleSystem>();
        m_CheckPoint->PlayOnAwake = false;
    }
    void TearDown() override {
        // The shake hook captures this fixture, so it has to be replaced before the fixture goes
        // away. Hooks and handlers are both detached ahead of the base teardown, so nothing raised
        // during it reaches the counters.
        PlaneCalls::CameraShake() = m_SavedShake;
        PlaneCalls::KeyPanel() = m_SavedKeyPanel;
        GameManager::OnLevelFailed.Remove(m_FailedToken);
        GameManager::OnLevelComplete.Remove(m_CompletedToken);
        GameManager::OnMoneyUpdate.Remove(m_MoneyToken);
        GameCoreTest::TearDown();
    }

    static fl::Engine& Engine() { return fl::Engine::Get(); }

    // The object is created in its parent's scene, so parts of the template stay in the template
    // scene. The position is set after the parent, which makes `world` the final place however the
    // parent is placed.
    static fl::SceneObject* Child(fl::SceneObject* parent, const std::string& name, const fl::Vector3& world) {
        fl::SceneObject* o = Engine().CreateObject(name, parent->GetScene());
        o->GetTransform()->SetParent(parent->GetTransform());
        o->GetTransform()->SetPosition(world);
        return o;
    }
    static fl::ParticleSystem* Effect(fl::SceneObject* parent, const std::string& name) {
        auto* fx = Child(parent, name, parent->GetTransform()->Position())->AddComponent<fl::ParticleSystem>();
        // Keeps the effect from starting with the level, so a test that finds it playing knows the
        // game started it.
        fx->PlayOnAwake = false;
        return fx;
    }

    // Adds a plane (and its finish line) to the level template.
    fl::SceneObject* AddPlane(const PlaneSetup& setup) {
        fl::SceneObject* plane = Child(m_Template, setup.name, setup.position);
        plane->SetTag(std::string(TagName(eTags::Plane)));
        auto* filter = plane->AddComponent<fl::MeshFilter>();
        filter->SetSharedMesh(fl::Mesh::Primitive(fl::PrimitiveType::Cube));
        plane->AddComponent<fl::MeshRenderer>();
        plane->AddComponent<fl::BoxCollider>()->SetSize({1, 0.5f, 1});
        auto* body = plane->AddComponent<fl::Rigidbody>();
        // Without gravity the plane keeps its flight height instead of sinking to the ground.
        body->SetUseGravity(false);
        auto* drawer = plane->AddComponent<RaycastLineDrawer>();
        auto* line = Child(plane, "Line", setup.position)->AddComponent<fl::LineRenderer>();
        line->SetWidth(0.5f);
        auto* indicator = Child(plane, "Selection", setup.position);
        indicator->SetActive(false);
        auto* model = Child(plane, "Model", setup.position);

        fl::SceneObject* finish = nullptr;
        if (setup.withFinish) {
            // A child of the level, not of the plane, so the finish line stays where it is while
            // the plane flies.
            finish = Child(m_Template, setup.name + "Finish", setup.finish);
            finish->SetTag(std::string(TagName(eTags::Finish)));
            auto* box = finish->AddComponent<fl::BoxCollider>();
            // Centred at y = 1 with height 2, the box spans y from 0 to 2, so a plane at
            // kFlightHeight passes through its middle.
            box->SetSize({2, 2, 2});
            box->SetIsTrigger(true);
            auto* sprite = Child(finish, "Sprite", setup.finish)->AddComponent<fl::SpriteRenderer>();
            finish->AddComponent<FinishLine>()->m_Renderer = sprite;
            // The part the drawing ray snaps to: a thin pad on the line layer just above the ground.
            auto* snap = Child(finish, "Snap", {setup.finish.x, 0.1f, setup.finish.z});
            snap->SetLayer(kLineLayer);
            auto* pad = snap->AddComponent<fl::BoxCollider>();
            // Centred at y = 0.1 with height 0.2, the pad spans y from 0 to 0.2. A ray from above
            // therefore meets its top at 0.2 before the ground at 0.
            pad->SetSize({2, 0.2f, 2});
            pad->SetIsTrigger(true);
        }
        // The values follow the member order of Parts. Braced values are evaluated left to right,
        // so the effects become children in the order Win, Crash, Trail.
        Access::Wire(*drawer, {line, Effect(plane, "Win"), Effect(plane, "Crash"), Effect(plane, "Trail"), finish, body,
                               m_Parachute, m_CheckPoint, indicator, model->GetTransform()});
        Access::Color(*drawer) = setup.color;
        // The order of the AddPlane calls is the index Plane(i) uses later: the first plane added
        // is Plane(0).
        m_Template->GetComponent<Level>()->Planes.push_back(drawer);
        return plane;
    }

    // A trigger tagged `tag` at `position` in the level template.
    fl::SceneObject* AddTrigger(eTags tag, const std::string& name, const fl::Vector3& position, fl::Vector3 size = {1, 1, 1}) {
        fl::SceneObject* o = Child(m_Template, name, position);
        o->SetTag(std::string(TagName(tag)));
        auto* box = o->AddComponent<fl::BoxCollider>();
        box->SetSize(size);
        // A trigger reports the overlap without pushing the plane off its route.
        box->SetIsTrigger(true);
        return o;
    }

    // The camera, then the game manager, which copies the level template (the one built here unless
    // another is given) and enters Idle.
    Level* Load(bool playing = true, Level* levelTemplate = nullptr) {
        fl::SceneObject* cam = Engine().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform()->SetPosition({0, 20, 0});
        cam->GetTransform()->SetEulerAngles({90, 0, 0});
        m_Camera = cam->AddComponent<fl::Camera>();
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(10);

        fl::SceneObject* o = Engine().CreateObject("GameManager");
        // Kept inactive while it is being set up, so that the manager wakes with its level list
        // and coin value already in place.
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Levels = {levelTemplate ? levelTemplate : m_Template->GetComponent<Level>()};
        gm->MoneyEarningAmount = 10;
        o->SetActive(true);
        if (playing) gm->StartLevel();
        return gm->CurrentLevel.Get();
    }

    static GameManager& Game() { return *GameManager::Instance(); }
    static Level& CurrentLevel() { return *Game().CurrentLevel.Get(); }
    // The plane of the running copy. It is a different object from the one AddPlane returned for
    // the template.
    static RaycastLineDrawer& Plane(int i) { return *CurrentLevel().Planes[static_cast<size_t>(i)].Get(); }

    // Screen pixel under a point on the ground.
    fl::Vector2 Pixel(const fl::Vector3& world) const {
        // Uses the camera that Load creates, so the pointer helpers work only after Load.
        fl::Vector3 s = m_Camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Press(const fl::Vector3& world) { fl::InputFeed::PointerDown(Pixel(world)); }
    void MoveTo(const fl::Vector3& world) { fl::InputFeed::PointerMove(Pixel(world)); }
    void Release(const fl::Vector3& world) { fl::InputFeed::PointerUp(Pixel(world)); }

    // Touches the plane, drags along `path` one point per frame and lifts the finger at the end.
    void Draw(RaycastLineDrawer& plane, const std::vector<fl::Vector3>& path, bool release = true) {
        // The view is orthographic and straight down, so height does not shift the pixel: a plane
        // at (-4, 1, -6) is touched at the same pixel as the ground point (-4, 0, -6). The frame
        // after the press lets the game handle the touch before the first move arrives.
        Press(plane.GetTransform()->Position());
        Step();
        for (const auto& p : path) {
            MoveTo(p);
            Step();
        }
        // With `release` false the pointer stays down, for tests that look at a drag in progress.
        // An empty path lifts the finger where it touched.
        if (release) {
            Release(path.empty() ? plane.GetTransform()->Position() : path.back());
            Step();
        }
    }

    // Gives a plane a drawn path without going through the pointer.
    static void GivePath(RaycastLineDrawer& plane, const std::vector<fl::Vector3>& points) {
        // Sets the three things a drawn path consists of here: the point list, the visible line
        // and the drawn flag. The old points are cleared first, and the new ones are stored
        // exactly as given, so the caller chooses their height and spacing.
        PointList& list = Access::Points(plane);
        list.Clear();
        for (const auto& p : points) list.Add(p);
        Access::Line(plane)->SetPositions(list.Span());
        plane.IsLineDrawn = true;
    }

    int ChildrenNamed(fl::SceneObject* parent, const std::string& name) const {
        int n = 0;
        // Counts direct children only, not objects deeper down.
        for (fl::Transform* c : parent->GetTransform()->Children()) n += c->GetSceneObject()->Name() == name ? 1 : 0;
        return n;
    }

    // These objects are created through the engine, and the fixture only points at them. m_Camera
    // stays null until Load.
    fl::SceneObject* m_Template = nullptr;
    fl::SceneObject* m_Parachute = nullptr;
    fl::ParticleSystem* m_CheckPoint = nullptr;
    fl::Camera* m_Camera = nullptr;
    std::vector<float> m_Shakes;
    std::function<void(float)> m_SavedShake;
    std::function<KeyCollecting*()> m_SavedKeyPanel;
    int m_Failed = 0;
    int m_Completed = 0;
    int m_Money = 0;
    fl::HandlerToken m_FailedToken = 0, m_CompletedToken = 0, m_MoneyToken = 0;
};

}  // namespace gameplay::test
