/*
 * Feeds mouse and touch input to the UI and checks which objects get which events, and in what
 * order. Small behaviours append a line to one shared log, g_Events, which most tests compare with
 * an exact list. Input given to InputFeed is handled in the next Step(), so press, move and
 * release mostly get a frame each. The fixture clears the log and makes a canvas before each test,
 * and tests with several phases clear the log again in between. The button tests count calls
 * instead, one of them on a menu built from prefab JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Fields.h"
#include "engine/scene/SceneFile.h"
#include "engine/core/Register.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace fl::test {
namespace {

// Handlers write here in the order they are called, so the order across objects and components can
// be compared. It outlives each test, hence the clear in SetUp().
std::vector<std::string> g_Events;

// Records every pointer event it gets as "<object>.<event>".
class PointerRecorder : public Behaviour,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IPointerEnterHandler,
                        public IPointerExitHandler {
    FL_OBJECT(PointerRecorder, Behaviour)
public:
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    // Off by default, so that moving the pointer in other tests adds no enter or exit lines to
    // their expected lists.
    bool logHover = false;

private:
    void Log(const char* what) {
        // Compares as std::string because comparing the char pointers would compare addresses.
        if (!logHover && (std::string(what) == "enter" || std::string(what) == "exit")) return;
        g_Events.push_back(GetSceneObject()->Name() + "." + what);
    }
};
FL_REGISTER(PointerRecorder)

class DragRecorder : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                     public IPointerClickHandler {
    FL_OBJECT(DragRecorder, Behaviour)
public:
    void OnBeginDrag(PointerEventData&) override { g_Events.push_back("begin"); }
    // x is cut to whole screen pixels: canvas x 30 is logged as 530.
    void OnDrag(PointerEventData& e) override { g_Events.push_back("drag " + std::to_string(int(e.position.x))); }
    void OnEndDrag(PointerEventData&) override { g_Events.push_back("end"); }
    void OnPointerClick(PointerEventData&) override { g_Events.push_back("click"); }
};
FL_REGISTER(DragRecorder)

// A target for buttons wired by method name.
class LevelStarter : public Behaviour {
    FL_OBJECT(LevelStarter, Behaviour)
public:
    template <class M>
    static void Methods(M& m) {
        // Pairs the name found in scene data with the member to call. The button tests wire
        // "StartLevel" by this string, so the two must stay the same.
        m("StartLevel", &LevelStarter::StartLevel);
    }
    void StartLevel() { ++starts; }
    // Counted per instance, which lets the prefab test tell the copy from its template.
    int starts = 0;
};
FL_REGISTER(LevelStarter)

// Writes down the physics steps and frame updates between the pointer events.
class FrameRecorder : public Behaviour {
    FL_OBJECT(FrameRecorder, Behaviour)
public:
    int ExecutionOrder() const override { return -1000; }  // before any other behaviour
    void PhysicsTick() override { g_Events.push_back("physics"); }
    void Tick() override { g_Events.push_back("tick"); }
};
FL_REGISTER(FrameRecorder)

class PointerEventsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_Events.clear();
        canvas = MakeCanvas();
    }
    // Makes an image that logs its pointer events. Without a parent it goes under the fixture's
    // canvas, where each new one is a later sibling and so lies on top of the earlier ones.
    Image* Target(const std::string& name, Vector2 centre, Vector2 size = {100, 100}, Transform* parent = nullptr) {
        Image* img = MakeImage(parent ? parent : canvas->GetTransform(), name, centre, size);
        img->GetSceneObject()->AddComponent<PointerRecorder>();
        return img;
    }
    // Screen points for canvas positions (the canvas centre is at 500, 400).
    static Vector2 At(Vector2 canvasPos) { return canvasPos + Vector2{500, 400}; }
    // Press and release get a frame each. A test that needs a move or a check between them has to
    // call InputFeed itself.
    static void Click(Vector2 p) {
        InputFeed::PointerDown(p);
        Step();
        InputFeed::PointerUp(p);
        Step();
    }
    Canvas* canvas = nullptr;
};

TEST_F(PointerEventsTest, EventsReachTheTopElementNotTheOneBelow) {
    Target("Below", {0, 0});
    Target("Above", {30, 0});  // later sibling: drawn on top
    Step();
    // "Above" spans x -20..80 and "Below" -50..50, so x 40 hits both and x -40 just the lower one.
    Click(At({40, 0}));  // inside both
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Above.down", "Above.up", "Above.click"}));
    g_Events.clear();
    Click(At({-40, 0}));  // only the lower one is there
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Below.down", "Below.up", "Below.click"}));
}

// A click that replaces things (a level copy) must do it after the frame's physics steps, as any
// input-driven frame update would, and before the behaviours' frame updates read the result.
TEST_F(PointerEventsTest, EventsComeAfterTheFramesPhysicsStepsAndBeforeItsFrameUpdates) {
    Target("Button", {0, 0});
    Make("Recorder")->AddComponent<FrameRecorder>();
    Step();
    // Drops the physics and tick lines logged by the first frame. The list below then holds
    // exactly the two frames of the click, with one physics step in each.
    g_Events.clear();
    Click(At({0, 0}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"physics", "Button.down", "tick", "physics", "Button.up",
                                                  "Button.click", "tick"}));
}

TEST_F(PointerEventsTest, HigherSortOrderWinsAndNonTargetsAreSkipped) {
    Canvas* overlay = MakeCanvas("Overlay", 10);
    Target("OnOverlay", {0, 0}, {100, 100}, overlay->GetTransform());
    Target("OnBase", {0, 0});  // added later, but its canvas sorts below
    Step();
    Click(At({0, 0}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"OnOverlay.down", "OnOverlay.up", "OnOverlay.click"}));

    // A graphic that is no raycast target lets the pointer through to what is below.
    overlay->GetTransform()->Find("OnOverlay")->GetSceneObject()->GetComponent<Image>()->SetRaycastTarget(false);
    g_Events.clear();
    Click(At({0, 0}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"OnBase.down", "OnBase.up", "OnBase.click"}));

    // So does a hidden one.
    overlay->GetSceneObject()->SetActive(false);
    g_Events.clear();
    Click(At({0, 0}));
    EXPECT_EQ(g_Events.size(), 3u);
}

TEST_F(PointerEventsTest, ThePressKeepsItsElementUntilRelease) {
    Target("A", {-200, 0});
    Target("B", {200, 0});
    Step();
    // Press on A, release on B: A gets the release, nobody the click.
    InputFeed::PointerDown(At({-200, 0}));
    Step();
    InputFeed::PointerMove(At({200, 0}));
    Step();
    InputFeed::PointerUp(At({200, 0}));
    Step();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"A.down", "A.up"}));

    // Press on A, wander off over empty space and come back: the click counts.
    g_Events.clear();
    InputFeed::PointerDown(At({-200, 0}));
    Step();
    InputFeed::PointerMove(At({0, 300}));
    Step();
    // x -190 is another point in A, which spans -250..-150: the click depends on the element under
    // the release, not on the exact spot pressed.
    InputFeed::PointerMove(At({-190, 0}));
    Step();
    InputFeed::PointerUp(At({-190, 0}));
    Step();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"A.down", "A.up", "A.click"}));

    // Press on nothing, release on A: nothing happens.
    g_Events.clear();
    InputFeed::PointerDown(At({0, 300}));
    Step();
    InputFeed::PointerMove(At({-200, 0}));
    Step();
    InputFeed::PointerUp(At({-200, 0}));
    Step();
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(PointerEventsTest, EventsBubbleToTheNearestHandlerAbove) {
    Image* button = Target("Button", {0, 0}, {200, 80});
    // The label has a graphic but no handler of its own, so the events go up its parents until the
    // button's recorder takes them.
    auto* label = MakeRect(button->GetTransform(), "Label", {0, 0}, {150, 40})->GetSceneObject()->AddComponent<Text>();
    label->SetText("Play");
    Step();
    Click(At({0, 0}));  // the label is on top and takes the hit, the button takes the events
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Button.down", "Button.up", "Button.click"}));
}

TEST_F(PointerEventsTest, EnterAndExitFollowTheMouse) {
    Image* a = Target("A", {-200, 0});
    a->GetSceneObject()->GetComponent<PointerRecorder>()->logHover = true;
    Step();
    InputFeed::PointerMove(At({-200, 0}));
    Step();
    // Still within A, which spans x -250..-150, so there is no second enter; the next move, to x
    // 0, leaves it.
    InputFeed::PointerMove(At({-210, 5}));
    Step();
    InputFeed::PointerMove(At({0, 0}));
    Step();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"A.enter", "A.exit"}));
}

TEST_F(PointerEventsTest, ButtonWiredByMethodNameCallsIt) {
    SceneObject* manager = Make("GameManager");
    // Has to exist before the field list is written, because the wired call refers to it by its
    // instance id.
    auto* starter = manager->AddComponent<LevelStarter>();
    Image* img = MakeImage(canvas->GetTransform(), "PlayButton", {0, 0}, {200, 80});
    auto* button = img->GetSceneObject()->AddComponent<Button>();

    // The button's field list as a scene file gives it.
    const nlohmann::json fields = {
        {"m_Interactable", true},
        {"m_OnClick", {{"calls", {{{"target", {{"instanceID", starter->InstanceId()}}}, {"method", "StartLevel"}}}}}}};
    std::vector<std::string> errors;
    // Stops the test if the fields cannot be read, as the counts below would mean nothing then.
    // The first error is printed only when there is one.
    ASSERT_TRUE(ReadFieldsJson(*button, fields, "test.scene.json: PlayButton", errors)) << (errors.empty() ? "" : errors[0]);
    int listened = 0;
    // A listener added in code runs beside the call wired by name, so one click must raise both
    // counters.
    button->OnClick().AddListener([&] { ++listened; });
    Step();

    Click(At({0, 0}));
    EXPECT_EQ(starter->starts, 1);
    EXPECT_EQ(listened, 1);

    // Released elsewhere: no click.
    InputFeed::PointerDown(At({0, 0}));
    Step();
    InputFeed::PointerMove(At({400, 300}));
    Step();
    InputFeed::PointerUp(At({400, 300}));
    Step();
    EXPECT_EQ(starter->starts, 1);

    // Switching interaction off holds back both the wired call and the listener, so both counters
    // stay at 1.
    button->SetInteractable(false);
    Click(At({0, 0}));
    EXPECT_EQ(starter->starts, 1);
    EXPECT_EQ(listened, 1);
}

TEST_F(PointerEventsTest, ButtonWiredInAPrefabFileCallsItsCopiedTarget) {
    // The "ref" of 10 points at the component with "id" 10 in the same document. Instantiating
    // must turn it into the copy's own LevelStarter rather than leave it at the template's.
    const nlohmann::json doc = nlohmann::json::parse(R"({"root": {
        "name": "Menu",
        "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"m_SortingOrder": 3}}],
        "children": [
            {"name": "Manager", "components": [{"id": 10, "type": "LevelStarter"}]},
            {"name": "Play", "components": [
                {"type": "RectTransform", "fields": {"m_SizeDelta": {"x": 300, "y": 120}}},
                {"type": "Image", "fields": {"m_Color": {"r": 0, "g": 1, "b": 0, "a": 1}}},
                {"type": "Button", "fields": {"m_OnClick": {"calls": [{"target": {"ref": 10}, "method": "StartLevel"}]}}}
            ]}
        ]}})");
    // Set up before the templates are built, so that it also catches errors logged while they
    // load.
    LogCapture log;
    std::vector<SceneObject*> templates = SceneFile::BuildTemplates(doc, "menu.prefab.json");
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    SceneObject* menu = Instantiate(templates[0]);
    auto* starter = menu->GetTransform()->Find("Manager")->GetSceneObject()->GetComponent<LevelStarter>();
    auto* templateStarter = templates[0]->GetTransform()->Find("Manager")->GetSceneObject()->GetComponent<LevelStarter>();
    Step();
    Click(At({0, 0}));
    // One call on the copy and none on the template together show that the button's target was
    // moved over to the copy.
    EXPECT_EQ(starter->starts, 1);
    EXPECT_EQ(templateStarter->starts, 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(PointerEventsTest, DragsBeginPastTheThresholdAndEndAtRelease) {
    Image* handle = MakeImage(canvas->GetTransform(), "Handle", {0, 0});
    handle->GetSceneObject()->AddComponent<DragRecorder>();
    Step();
    InputFeed::PointerDown(At({0, 0}));
    Step();
    InputFeed::PointerMove(At({5, 0}));  // below the threshold
    Step();
    // x 30 passes the threshold. The begin and the first drag both come in this frame, and the
    // drag reports the pointer at 500 + 30.
    InputFeed::PointerMove(At({30, 0}));
    Step();
    InputFeed::PointerMove(At({40, 0}));
    Step();
    InputFeed::PointerUp(At({40, 0}));
    Step();
    // The drag handler also takes the click: it holds both, so the click still follows.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"begin", "drag 530", "drag 540", "click", "end"}));
}

TEST_F(PointerEventsTest, DragTakenByAParentCancelsTheChildsClick) {
    Image* list = MakeImage(canvas->GetTransform(), "List", {0, 0}, {400, 400});
    list->GetSceneObject()->AddComponent<DragRecorder>();
    Target("Item", {0, 0}, {100, 100}, list->GetTransform());
    Step();
    InputFeed::PointerDown(At({0, 0}));
    Step();
    // Once this move starts the list's drag, Item gets its release at once and no click, before
    // the first drag line. The move is vertical, so that line still reports x 500. The later
    // release of the pointer adds just "end".
    InputFeed::PointerMove(At({0, 50}));
    Step();
    InputFeed::PointerUp(At({0, 50}));
    Step();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Item.down", "begin", "Item.up", "drag 500", "end"}));
}

TEST_F(PointerEventsTest, TouchesAreSeparatePointers) {
    Target("Left", {-200, 0});
    Target("Right", {200, 0});
    Step();
    // Both touches begin in the same frame and are handled in the order they were fed.
    InputFeed::TouchBegin(1, At({-200, 0}));
    InputFeed::TouchBegin(2, At({200, 0}));
    Step();
    EXPECT_TRUE(EventSystem::IsPointerOverUi());
    EXPECT_TRUE(EventSystem::IsPointerOverUi(2));
    InputFeed::TouchEnd(2, At({200, 0}));
    Step();
    InputFeed::TouchCancel(1, At({-200, 0}));  // taken away: released without a click
    Step();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Left.down", "Right.down", "Right.up", "Right.click", "Left.up"}));
    // Runs one more frame without any touch before asking again whether a pointer is over the UI.
    Step();
    EXPECT_FALSE(EventSystem::IsPointerOverUi());
}

TEST_F(PointerEventsTest, PointerOverUiAndRaycast) {
    Image* img = Target("Panel", {0, 0});
    Step();
    InputFeed::PointerMove(At({0, 0}));
    Step();
    EXPECT_TRUE(EventSystem::IsPointerOverUi());
    // The raycast answers for the point it is given, with null over empty space, while
    // IsPointerOverUi() follows the pointer as of the last Step().
    EXPECT_EQ(EventSystem::RaycastTop(At({0, 0})), img->GetSceneObject());
    InputFeed::PointerMove(At({300, 300}));
    Step();
    EXPECT_FALSE(EventSystem::IsPointerOverUi());
    EXPECT_EQ(EventSystem::RaycastTop(At({300, 300})), nullptr);
}

// Handlers may tear down what they are called on.
class SelfDestroyer : public Behaviour, public IPointerDownHandler {
    FL_OBJECT(SelfDestroyer, Behaviour)
public:
    // The object goes while its own handler is still running, so nothing that touches the
    // component may follow this call.
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(GetSceneObject()); }
};
FL_REGISTER(SelfDestroyer)

TEST_F(PointerEventsTest, AnObjectDestroyedByItsOwnPressIsLeftAlone) {
    Image* img = MakeImage(canvas->GetTransform(), "Bomb", {0, 0});
    img->GetSceneObject()->AddComponent<SelfDestroyer>();
    Step();
    Click(At({0, 0}));
    // The second click falls where the object used to be. There is no result to compare: the test
    // passes by getting through both clicks.
    Click(At({0, 0}));
    SUCCEED();
}

TEST_F(PointerEventsTest, ADisabledEventSystemStopsPointerEvents) {
    Target("A", {0, 0});
    // The other tests here add no event system and still get events; one that exists but is
    // disabled must stop them.
    auto* es = Make("EventSystem")->AddComponent<EventSystem>();
    Step();
    es->SetEnabled(false);
    Click(At({0, 0}));
    EXPECT_TRUE(g_Events.empty());
    es->SetEnabled(true);
    Click(At({0, 0}));
    EXPECT_EQ(g_Events.size(), 3u);
    // Once the event system is gone (its scene unloaded), the next scene's UI works without one.
    DestroyImmediate(es->GetSceneObject());
    g_Events.clear();
    Click(At({0, 0}));
    EXPECT_EQ(g_Events.size(), 3u);
}

}  // namespace
}  // namespace fl::test
