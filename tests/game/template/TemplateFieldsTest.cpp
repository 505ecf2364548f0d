/*
 * Guards the names and default values through which saved scenes reach the game's components. Both
 * tests take the same path: reset the engine, attach components by type name to an inactive
 * object, write their fields to JSON and look them up by key. The first test asks only whether the
 * keys are there; the second compares the values of a few untouched fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "support/EngineTest.h"

namespace {

// Scenes name these fields; a renamed field would silently drop editor data.
TEST(TemplateFieldsTest, ComponentsAreMadeByNameWithTheFieldsScenesUse) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    // The names are matched letter by letter, so spellings such as joysticSensitivityX and
    // frontRightWheeTransform must stay as they are, in the components as well as here. A row with
    // an empty list, such as ControlsDemo, checks only that the type can be made by name.
    const Case cases[] = {
        {"CharacterMovement", {"pathMinionPlayer", "joysticSensitivityX", "joysticSensitivityZ", "limitXMin", "limitXMax"}},
        {"Minion", {"pathProvider", "target"}},
        {"RunnerMovement", {"m_Tpath", "joystick", "joystickXSpeed", "joystickYSpeed", "joystickMinMagnitude", "canMove",
                            "lookAtDirection", "canGoBackward"}},
        {"RunnerPathLimiter", {"path"}},
        {"CarController", {"motorForce", "breakForce", "maxSteerAngle", "frontLeftWheelCollider", "frontRightWheelCollider",
                           "rearLeftWheelCollider", "rearRightWheelCollider", "frontLeftWheelTransform",
                           "frontRightWheeTransform", "rearLeftWheelTransform", "rearRightWheelTransform"}},
        {"EditorPathScript", {"rayColor", "path_objs"}},
        {"MoveOnPathScript", {"PathToFollow", "CurrentWayPointID", "speed", "rotationSpeed", "isStart"}},
        {"TransformFollower", {"target", "targetLookAt", "offsetPosition", "offsetRotation", "offsetPositionSpace", "lookAt"}},
        {"LookToCamera", {"angle"}},
        {"DragAndDrop", {"dragTarget"}},
        {"MoveWithMouse", {"cameraRef", "speedMove", "offset", "screenLimit", "hideIfOffLimit", "objectToHide",
                           "isInScreenLimit", "overrideZ", "overrideZValue", "overrideTargetZ", "overrideTargetZValue"}},
        {"CursorMove", {"x", "y", "c"}},
        {"Collectible", {"m_CollectedVFX", "m_Collider", "m_Model"}},
        {"ColorChanging", {"m_OldColors", "m_NewColors", "m_NewMaterials"}},
        {"ChangeGroundPrefab", {"m_NewObject", "m_OldObjects"}},
        {"Tree", {"m_RotationSpeed", "m_TreeCut"}},
        {"ChestSelect", {"open", "parti"}},
        {"Shop", {"images", "changeInterval", "animationDuration", "m_DefaultColor", "m_HighLightColor"}},
        {"ShopItem", {"m_BgImage", "m_QuestionMark", "m_ObjectUnlocked"}},
        {"PrefabsDemo", {"progressBar", "progressCircle", "progressDots"}},
        {"ControlsDemo", {}},
        {"SimplyControls", {}},
        {"Joystick", {"Handle", "HandleRange"}},
        {"PathHolder", {"Points", "Closed"}},
    };
    fl::Engine::Get().Reset();
    fl::SceneObject* o = fl::SceneObject::Create("Holder");
    o->SetActive(false);  // nothing wakes: only the field lists are read
    for (const Case& c : cases) {
        fl::Component* component = o->AddComponent(c.type);
        // ASSERT ends the test here because the next line dereferences the pointer. The Reset at
        // the end is then skipped, which the second test makes up for by resetting first.
        ASSERT_NE(component, nullptr) << c.type;
        const nlohmann::json j = fl::WriteFieldsJson(*component);
        // Only the listed fields are looked for, so a component may gain new fields without a
        // change to the table, while a renamed or removed one fails with its type and name.
        for (const char* field : c.fields) EXPECT_TRUE(j.contains(field)) << c.type << "." << field;
    }
    fl::Engine::Get().Reset();
}

TEST(TemplateFieldsTest, DefaultsAsEditorDataReadsThem) {
    fl::Engine::Get().Reset();
    fl::SceneObject* o = fl::SceneObject::Create("Holder");
    o->SetActive(false);
    fl::Component* shop = o->AddComponent("Shop");
    // The object is const, and nlohmann's const operator[] requires the key to exist. The keys
    // read here are also in the first test's table, which reports a missing one by name.
    const nlohmann::json j = fl::WriteFieldsJson(*shop);
    // The JSON library compares numbers across integer and floating types, so the literal 1
    // matches whether the field is stored as an int or as a float.
    EXPECT_EQ(j["changeInterval"], 1);
    EXPECT_EQ(j["animationDuration"], 10);
    fl::Component* route = o->AddComponent("MoveOnPathScript");
    EXPECT_EQ(fl::WriteFieldsJson(*route)["rotationSpeed"], 5);
    fl::Component* runner = o->AddComponent("RunnerMovement");
    const nlohmann::json r = fl::WriteFieldsJson(*runner);
    EXPECT_EQ(r["joystickXSpeed"], 5);
    // The float 0.1f widened to a double is not equal to 0.1, so the value is read back as a float
    // before it is compared.
    EXPECT_FLOAT_EQ(r["joystickMinMagnitude"].get<float>(), 0.1f);
    EXPECT_EQ(r["canMove"], true);
    fl::Component* follower = o->AddComponent("TransformFollower");
    EXPECT_EQ(fl::WriteFieldsJson(*follower)["lookAt"], true);
    fl::Engine::Get().Reset();
}

}  // namespace
