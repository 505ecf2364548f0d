/*
 * Checks how scene and prefab JSON becomes live objects and is written back. Each test writes
 * small files into a temporary folder that serves as the asset root, loads them, and inspects the
 * resulting tree, the references between its parts and the order of callbacks. Part, Tail and
 * Stored are small components whose fields and hooks make these effects visible. Scene objects
 * wake after loading, whereas a prefab becomes a sleeping template in a separate scene, from which
 * copies are made. Bad input is expected to cost only the broken piece and to be reported with its
 * path inside the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Register.h"
#include "engine/scene/SceneFile.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

// Shared by all Part instances, because the order of waking across objects is what matters. SetUp
// clears it for each test.
std::vector<std::string> g_Log;

// Records what it can see at each stage of loading: OnAfterLoad notes the speed and whether the
// target is resolved, and Wake adds a line to the shared log.
class Part : public Behaviour {
    FL_OBJECT(Part, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        // The same visitor function serves reading and writing, and the strings are the keys in
        // the JSON. Members not listed here, such as SeenAtLoad, are neither loaded nor stored.
        v("Speed", Speed);
        v("Order", Order);
        v("Target", Target);
        v("Peer", Peer);
        v("Template", Template);
    }
    float Speed = 1;
    int Order = 0;
    Ref<SceneObject> Target;
    Ref<Part> Peer;
    Ref<SceneObject> Template;
    std::string SeenAtLoad;
    int AfterLoads = 0;

    // The order comes from a loaded field, so it is right only if objects are sorted for waking
    // after their fields have been read.
    int ExecutionOrder() const override { return Order; }
    void OnAfterLoad() override {
        ++AfterLoads;
        // The cast drops the fraction, so a speed of 4 with a resolved target gives "4 target".
        SeenAtLoad = std::to_string(static_cast<int>(Speed)) + (Target ? " target" : "");
    }
    void Wake() override { g_Log.push_back(GetSceneObject()->Name() + ".wake" + (Target ? " target" : "")); }
};
FL_REGISTER(Part)

class Tail : public Behaviour {
    FL_OBJECT(Tail, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Length", Length);
    }
    int Length = 0;
};
FL_REGISTER(Tail)

class SceneFileTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Log.clear();
        // Remembered before the root is redirected, so TearDown can put it back however the test
        // ended.
        m_OldRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(m_Dir.Path());
    }
    void TearDown() override {
        AssetDatabase::SetRoot(m_OldRoot);
        EngineTest::TearDown();
    }
    void Write(const std::string& path, std::string_view text) {
        // Paths such as levels/Plane.prefab.json need their folder to exist before the file can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        TempDir::WriteBytes(m_Dir.File(path), text);
    }
    static Scene* Load(const std::string& path) {
        Scene* s = Engine::Get().CreateScene(path);
        Engine::Get().SetActiveScene(s);
        // Loading also counts as successful when single entries are broken: the test with the
        // damaged scene comes through here too. The return value therefore does not show that
        // everything was read.
        EXPECT_TRUE(SceneFile::LoadInto(path, s));
        return s;
    }
    TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(SceneFileTest, SceneTreeWithLocalReferencesWakesInExecutionOrder) {
    // Objects and components share one set of ids, local to the file: 2 is an object, 11 a
    // component. First comes before Manager in the file but refers to both, so references can only
    // be resolved once all entries have been created.
    Write("a.scene.json", R"({"objects": [
      {"name": "First", "tag": "Player", "layer": 3, "components": [
         {"type": "Transform", "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
         {"id": 10, "type": "Part", "fields": {"Speed": 4, "Target": {"ref": 2}, "Peer": {"ref": 11}}}],
       "children": [{"name": "Child", "active": false}, {"name": "Second child"}]},
      {"id": 2, "name": "Manager", "components": [
         {"id": 11, "type": "Part", "enabled": false, "fields": {"Order": -50, "Target": {"ref": 2}}}]}
    ]})");
    Scene* s = Load("a.scene.json");
    ASSERT_EQ(s->RootCount(), 2);
    SceneObject* first = s->RootObjects()[0];
    SceneObject* manager = s->RootObjects()[1];
    EXPECT_EQ(first->Name(), "First");
    EXPECT_EQ(first->Tag(), "Player");
    EXPECT_EQ(first->Layer(), 3);
    EXPECT_EQ(first->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    ASSERT_EQ(first->GetTransform()->ChildCount(), 2);
    EXPECT_FALSE(first->GetTransform()->GetChild(0)->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(first->GetTransform()->GetChild(1)->GetSceneObject()->Name(), "Second child");

    auto* part = first->GetComponent<Part>();
    auto* managerPart = manager->GetComponent<Part>();
    EXPECT_EQ(part->Speed, 4);
    EXPECT_EQ(part->Target.Get(), manager);
    EXPECT_EQ(part->Peer.Get(), managerPart);  // a reference to a later object of the file
    EXPECT_EQ(part->SeenAtLoad, "4 target");   // after-load runs once every field is read
    EXPECT_FALSE(managerPart->Enabled());
    EXPECT_FALSE(managerPart->IsActiveAndEnabled());
    // Across roots, by execution order, and only once everything is read.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Manager.wake target", "First.wake target"}));
    EXPECT_TRUE(Engine::Get().TemplateScene()->RootObjects().empty());
}

TEST_F(SceneFileTest, PrefabIsATemplateThatCopiesWithReferencesRemapped) {
    Write("levels/Plane.prefab.json", R"({"root": {"id": 1, "name": "Plane", "components": [
        {"type": "Part", "fields": {"Speed": 7, "Target": {"ref": 2}}}],
      "children": [{"id": 2, "name": "Wing", "components": [{"type": "Tail", "fields": {"Length": 2}}]}]}})");
    SceneObject* tmpl = SceneFile::LoadPrefab("levels/Plane.prefab.json");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->GetScene()->IsTemplateScene());
    EXPECT_FALSE(tmpl->GetComponent<Part>()->IsAwake());
    // A second load returns the same template instead of building another, so references to it can
    // be compared by pointer.
    EXPECT_EQ(SceneFile::LoadPrefab("levels/Plane.prefab.json"), tmpl);
    EXPECT_EQ(AssetDatabase::Load<Tail>("levels/Plane.prefab.json"), nullptr);  // not on the root
    EXPECT_EQ(AssetDatabase::Load<Part>("levels/Plane.prefab.json"), tmpl->GetComponent<Part>());
    // None of the loads woke anything; the first Wake comes with Instantiate.
    EXPECT_TRUE(g_Log.empty());

    SceneObject* copy = Instantiate(tmpl);
    // A Ref rather than a plain pointer, because it has to notice below that the template was
    // destroyed.
    Ref<SceneObject> kept = tmpl;
    auto* part = copy->GetComponent<Part>();
    EXPECT_TRUE(part->IsAwake());
    EXPECT_EQ(part->Speed, 7);
    // The target must be the copy's own wing. A plain copy of the field would still point at the
    // wing inside the template.
    EXPECT_EQ(part->Target.Get(), copy->GetTransform()->Find("Wing")->GetSceneObject());

    // Unloading the assets removes the template, not its copies.
    AssetDatabase::UnloadAll();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(IsLive(copy));
    EXPECT_TRUE(Engine::Get().TemplateScene()->RootObjects().empty());
}

TEST_F(SceneFileTest, PrefabReferenceFieldsResolveToTheTemplate) {
    Write("Coin.prefab.json", R"({"root": {"components": [{"type": "Part"}]}})");
    // Both fields name the same asset, and the field's type decides what they receive: a
    // SceneObject reference gets the root, a Part reference gets the Part on that root.
    Write("s.scene.json", R"({"objects": [{"name": "Spawner", "components": [
        {"type": "Part", "fields": {"Template": {"asset": "Coin.prefab.json"}, "Peer": {"asset": "Coin.prefab.json"}}}]}]})");
    Scene* s = Load("s.scene.json");
    auto* spawner = s->RootObjects()[0]->GetComponent<Part>();
    SceneObject* tmpl = SceneFile::LoadPrefab("Coin.prefab.json");
    EXPECT_EQ(spawner->Template.Get(), tmpl);
    EXPECT_EQ(tmpl->Name(), "Coin");  // named after its file when the file gives no name
    EXPECT_EQ(spawner->Peer.Get(), tmpl->GetComponent<Part>());
    // Written back as the same asset path.
    EXPECT_EQ(WriteFieldsJson(*spawner)["Template"], (nlohmann::json{{"asset", "Coin.prefab.json"}}));
    EXPECT_EQ(WriteFieldsJson(*spawner)["Peer"], (nlohmann::json{{"asset", "Coin.prefab.json"}}));
}

TEST_F(SceneFileTest, NestedPrefabsTakeOverridesByChildPathAndComponentType) {
    // The length of the tip is set in three layers: 5 in the wing prefab, 9 by the plane's
    // override, and 11 by the scene for Plane A alone. The outermost layer wins, and a copy
    // without a scene override shows 9.
    Write("Wing.prefab.json", R"({"root": {"name": "Wing", "components": [{"type": "Tail", "fields": {"Length": 1}}],
        "children": [{"name": "Tip", "components": [{"type": "Tail", "fields": {"Length": 5}}]}]}})");
    Write("Plane.prefab.json", R"({"root": {"name": "Plane", "components": [{"type": "Part", "fields": {"Speed": 2}}],
        "children": [{"prefab": "Wing.prefab.json", "name": "Left", "overrides": {"Tip": {"Tail": {"Length": 9}}}}]}})");
    // The keys under overrides are child paths from the copy's root, with the empty path for the
    // root itself. Below them come component types with their fields, or object settings such as
    // active. In contrast, the components and children lists add new things to the copy.
    Write("l.scene.json", R"({"objects": [
      {"prefab": "Plane.prefab.json", "id": 1, "name": "Plane A",
       "overrides": {"": {"Part": {"Speed": 3}, "Transform": {"m_LocalPosition": {"x": 5, "y": 0, "z": 0}}},
                     "Left": {"active": false}, "Left/Tip": {"Tail": {"Length": 11}}},
       "components": [{"type": "Tail", "fields": {"Length": 4}}],
       "children": [{"name": "Extra"}]},
      {"prefab": "Plane.prefab.json"},
      {"name": "Pilot", "components": [{"type": "Part", "fields": {"Target": {"ref": 1}}}]}
    ]})");
    Scene* s = Load("l.scene.json");
    ASSERT_EQ(s->RootCount(), 3);
    SceneObject* a = s->RootObjects()[0];
    SceneObject* b = s->RootObjects()[1];
    EXPECT_EQ(a->Name(), "Plane A");
    EXPECT_EQ(a->GetComponent<Part>()->Speed, 3);
    EXPECT_EQ(a->GetComponent<Part>()->AfterLoads, 1);  // once, after the overrides
    // Speed 3 is the overridden value, not the prefab's 2, and no target is set, so nothing
    // follows the number.
    EXPECT_EQ(a->GetComponent<Part>()->SeenAtLoad, "3");
    EXPECT_EQ(a->GetTransform()->LocalPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(a->GetComponent<Tail>()->Length, 4);
    EXPECT_FALSE(a->GetTransform()->Find("Left")->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(a->GetTransform()->Find("Left/Tip")->GetSceneObject()->GetComponent<Tail>()->Length, 11);
    EXPECT_NE(a->GetTransform()->Find("Extra"), nullptr);
    // The other copy keeps the prefab's own values, including its nested override.
    EXPECT_EQ(b->Name(), "Plane");
    EXPECT_EQ(b->GetComponent<Part>()->Speed, 2);
    EXPECT_EQ(b->GetTransform()->Find("Left/Tip")->GetSceneObject()->GetComponent<Tail>()->Length, 9);
    // The Tail was added to Plane A only and did not reach the prefab both copies come from.
    EXPECT_EQ(b->GetComponent<Tail>(), nullptr);
    // An id on a prefab entry names the root of the finished copy, so other objects of the scene
    // can refer to it.
    EXPECT_EQ(s->RootObjects()[2]->GetComponent<Part>()->Target.Get(), a);
    EXPECT_TRUE(b->GetComponent<Part>()->IsActiveAndEnabled());
}

TEST_F(SceneFileTest, BrokenPiecesAreReportedAndLeftOut) {
    // A prefab that contains itself. The nested entry is dropped with an error while the outer
    // root is still built, so the load ends.
    Write("Loop.prefab.json", R"({"root": {"name": "Loop", "children": [{"prefab": "Loop.prefab.json"}]}})");
    // Ten entries, each with its own fault except the first and the id pair's first member. Index
    // 1 is no object and index 4 has no file, so these two yield nothing and eight roots remain.
    // The rest are built with the faulty part left out; the second use of id 1, for example, loses
    // the id but not the object.
    Write("bad.scene.json", R"({"objects": [
      {"name": "Good", "components": [{"type": "Part", "fields": {"Speed": 2}}]},
      42,
      {"name": 5, "layer": 40, "active": "yes", "childs": []},
      {"name": "Parts", "components": [
         {"type": "Nope"}, {"fields": {}}, {"type": "Part", "enabled": 1, "fields": {"Speed": "fast", "Target": {"ref": 99}}},
         {"type": "Transform", "enabled": false}]},
      {"prefab": "Missing.prefab.json"},
      {"prefab": "Loop.prefab.json"},
      {"name": "NotAPrefab", "overrides": {}},
      {"prefab": "Loop.prefab.json", "overrides": {"Nowhere": {}, "": {"Tail": {}}}},
      {"id": 1, "name": "One"}, {"id": 1, "name": "Again"}
    ]})");
    LogCapture log;
    Scene* s = Load("bad.scene.json");
    const char* expected[] = {
        "bad.scene.json: objects[1]: expected an object, got number",
        "bad.scene.json: objects[2].name: expected a string, got number",
        "bad.scene.json: objects[2].layer: expected a layer number 0..31, got 40",
        "bad.scene.json: objects[2].active: expected a boolean, got string",
        "bad.scene.json: objects[3].components[0].type: 'Nope' is not a registered component type; left out",
        "bad.scene.json: objects[3].components[1].type: expected the component's type name",
        "bad.scene.json: objects[3].components[2].enabled: expected a boolean, got number",
        "bad.scene.json: objects[3].components[2].fields.Speed: expected a number, got string",
        "bad.scene.json: objects[3].components[2].fields.Target: no object or component with id 99 in this file",
        "bad.scene.json: objects[3].components[3].enabled: 'Transform' has no enabled flag",
        "bad.scene.json: objects[4].prefab: Missing.prefab.json: no such file under",
        "Loop.prefab.json: root.children[0].prefab: Loop.prefab.json: refers back to itself while loading",
        "bad.scene.json: objects[6].overrides: overrides belong to prefab copies",
        "bad.scene.json: objects[7].overrides[\"Nowhere\"]: no child at this path in the prefab",
        "bad.scene.json: objects[7].overrides[\"\"].Tail: the object has no component of this type",
        "bad.scene.json: objects[9].id: id 1 is used twice; this one is ignored",
    };
    // Exactly one report each. Two entries use Loop.prefab.json, yet its inner error appears once,
    // as the template is built only for the first of them.
    for (const char* e : expected) EXPECT_EQ(log.CountContaining(LogLevel::Error, e), 1) << e;
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "objects[2]: unknown key \"childs\" ignored"), 1);
    // Everything that could be built is there: 9 object entries minus the number and the missing prefab.
    EXPECT_EQ(s->RootCount(), 8);
    EXPECT_EQ(s->RootObjects()[0]->GetComponent<Part>()->Speed, 2);
    // Root 2 is entry 3 of the file, because the number at index 1 made no object. Its speed was
    // text, so the field keeps its default of 1.
    EXPECT_EQ(s->RootObjects()[2]->GetComponent<Part>()->Speed, 1);

    // These fail as whole documents: a list at the top, objects that are not a list, a root key in
    // place of objects, and text that is not JSON. None may leave a partly filled scene.
    for (const char* doc : {"[1, 2]", "{\"objects\": 3}", "{\"root\": 3}", "{oops"}) {
        LogCapture inner;
        Write("worse.scene.json", doc);
        Scene* w = Engine::Get().CreateScene("w");
        SceneFile::LoadInto("worse.scene.json", w);
        EXPECT_GE(inner.CountLevel(LogLevel::Error), 1) << doc;
        EXPECT_EQ(w->RootCount(), 0) << doc;
    }
}

}  // namespace
}  // namespace fl::test

namespace fl::test {
namespace {

// Shows that a component can prepare its stored fields just before writing: Live is not listed in
// Fields, and only the value derived from it reaches the file.
class Stored : public Behaviour {
    FL_OBJECT(Stored, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Saved", Saved);
        v("Other", Other);
    }
    void OnBeforeStore() override {
        ++BeforeStores;
        // A Live of 21 is written as 42, and 42 is what the loaded copy must show in Saved.
        Saved = Live * 2;
    }
    int Live = 0;
    int Saved = 0;
    int BeforeStores = 0;
    Ref<Transform> Other;
};
FL_REGISTER(Stored)

TEST_F(SceneFileTest, WrittenTreesLoadBackTheSame) {
    SceneObject* a = Make("A");
    a->SetTag("Player");
    a->SetLayer(5);
    a->GetTransform()->SetLocalPosition({1, 2, 3});
    SceneObject* child = Make("Child");
    child->GetTransform()->SetParent(a->GetTransform(), false);
    child->SetActive(false);
    SceneObject* b = Make("B");
    auto* stored = b->AddComponent<Stored>();
    stored->Live = 21;
    // Points at a component in another tree, so the writer has to give that component an id and
    // the loader has to find it again.
    stored->Other = child->GetTransform();
    stored->SetEnabled(false);
    // An empty reference must also survive the round trip without an error that loses the
    // component.
    b->AddComponent<Part>()->Peer = nullptr;

    nlohmann::json doc = SceneFile::WriteScene({a, b});
    // Once per write, even though the writer has to find the references as well as write the
    // fields.
    EXPECT_EQ(stored->BeforeStores, 1);
    EXPECT_FALSE(doc["objects"][0].contains("id"));  // nothing refers to A
    Write("round.scene.json", doc.dump(2));
    Scene* s = Load("round.scene.json");
    ASSERT_EQ(s->RootCount(), 2);
    SceneObject* a2 = s->RootObjects()[0];
    SceneObject* b2 = s->RootObjects()[1];
    EXPECT_EQ(a2->Tag(), "Player");
    EXPECT_EQ(a2->Layer(), 5);
    EXPECT_EQ(a2->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    Transform* child2 = a2->GetTransform()->Find("Child");
    ASSERT_NE(child2, nullptr);
    EXPECT_FALSE(child2->GetSceneObject()->ActiveSelf());
    auto* stored2 = b2->GetComponent<Stored>();
    EXPECT_EQ(stored2->Saved, 42);
    // The reference leads to the child in the loaded scene, not to the original, which still
    // exists beside it.
    EXPECT_EQ(stored2->Other.Get(), child2);
    EXPECT_FALSE(stored2->Enabled());
    EXPECT_NE(b2->GetComponent<Part>(), nullptr);

    // The same tree written as a prefab: its single root goes in with its children, and loading it
    // gives a template that has them too.
    nlohmann::json prefab = SceneFile::WritePrefab(a);
    Write("A.prefab.json", prefab.dump());
    SceneObject* tmpl = SceneFile::LoadPrefab("A.prefab.json");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->Name(), "A");
    EXPECT_NE(tmpl->GetTransform()->Find("Child"), nullptr);
}

}  // namespace
}  // namespace fl::test
