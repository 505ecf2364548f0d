/*
 * Steps the gravity, magnet and light behaviours through engine frames and compares velocities,
 * positions and light values with figures worked out by hand. A test builds its object, sets the
 * behaviour's fields directly or through SetFields, and only then calls Step, because the
 * behaviours take up their settings and gather their targets once frames run. The frame length is
 * part of the expected numbers, so changing a Step argument means recalculating the table. Table
 * tests reset the engine per case, and objects that may be destroyed are watched through a Ref
 * instead of a raw pointer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "game/library/util/GravityModifier.h"
#include "game/library/util/LightParameter.h"
#include "game/library/util/Magnet.h"
#include "support/EngineTest.h"

namespace {

using fl::Color;
using fl::SceneObject;
using fl::Vector3;
using OrvaneLibrary::Tools::Lights::LightParameter;
using OrvaneLibrary::Tools::Physics::GravityModifier;
using OrvaneLibrary::Tools::Physics::Magnet;

// Sets editor fields the way a scene file does.
void SetFields(fl::Object& o, const nlohmann::json& j) {
    std::vector<std::string> errors;
    // ASSERT_TRUE leaves only this helper, not the calling test, which carries on with the fields
    // as they are. The message is guarded because the error list may be empty even when reading
    // fails.
    ASSERT_TRUE(fl::ReadFieldsJson(o, j, "test", errors)) << (errors.empty() ? "" : errors[0]);
}

// Pairs that start with a string make the JSON library build an object with named channels instead
// of an array of arrays.
nlohmann::json Json(const Color& c) { return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

void ExpectColor(const Color& got, const Color& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.a, want.a, eps);
}

// ---- GravityModifier ----

class GravityModifierTest : public fl::test::EngineTest {};

TEST_F(GravityModifierTest, TheVerticalForceOrFloatingChangesTheFallOfTheBody) {
    struct Case {
        const char* name;
        bool floating;
        float factor;
        float mass;
        Vector3 euler;
        Vector3 gravity;
        // Floating writes the factor back as the negated vertical gravity: -9.81 gives 9.81, -5
        // gives 5, and an editor value of 30 is overwritten. Without floating the factor stays as
        // set.
        float expectedFactor;
        // After one second this is gravity plus factor / mass along the body's own up axis. Factor
        // 4 on mass 2 gives -9.81 + 4 / 2 = -7.81; a body turned 90 degrees about z has its up
        // along -x, so the push appears in x and the fall is not slowed.
        Vector3 expectedVelocity;  // after one second
    };
    const Vector3 g{0, -9.81f, 0};
    const Case cases[] = {
        {"off, factor 0: no extra force", false, 0, 1, {}, g, 0, {0, -9.81f, 0}},
        {"off, factor 4 on mass 2", false, 4, 2, {}, g, 4, {0, -7.81f, 0}},
        {"off, factor along the body's own up", false, 9.81f, 1, {0, 0, 90}, g, 9.81f, {-9.81f, -9.81f, 0}},
        {"floating, mass 1", true, 0, 1, {}, g, 9.81f, {}},
        {"floating ignores the editor factor", true, 30, 1, {}, g, 9.81f, {}},
        // The factor is a force: a heavier body still sinks, a turned one is pushed sideways.
        {"floating, mass 3", true, 0, 3, {}, g, 9.81f, {0, -9.81f * 2 / 3, 0}},
        {"floating, rotated body of mass 2", true, 0, 2, {0, 0, 90}, g, 9.81f, {-9.81f / 2, -9.81f, 0}},
        {"floating under a weaker gravity", true, 0, 1, {}, {0, -5, 0}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fl::Engine::Get().Reset();
        // Set in every pass, so the case with -5 cannot affect the others.
        fl::Physics::SetGravity(c.gravity);
        SceneObject* o = Make("Balloon");
        o->GetTransform()->SetEulerAngles(c.euler);
        o->AddComponent<fl::BoxCollider>();
        o->AddComponent<fl::Rigidbody>()->SetMass(c.mass);
        auto* gm = o->AddComponent<GravityModifier>();
        gm->isFloating = c.floating;
        gm->gravityFactor = c.factor;
        Step(50);  // one second of 0.02 s physics steps
        EXPECT_NEAR(gm->gravityFactor, c.expectedFactor, 1e-5f);
        const Vector3 v = o->GetComponent<fl::Rigidbody>()->Velocity();
        // The tolerance is tight enough to catch a late start: for mass 1 and a force of 9.81, one
        // missed physics step would shift the velocity by 9.81 * 0.02, about 0.196.
        EXPECT_NEAR(v.x, c.expectedVelocity.x, 2e-2f);
        EXPECT_NEAR(v.y, c.expectedVelocity.y, 2e-2f);
        EXPECT_NEAR(v.z, c.expectedVelocity.z, 2e-2f);
    }
}

TEST_F(GravityModifierTest, NotFloatingSetsTheRelativeForceFromTheFactor) {
    SceneObject* o = Make("Body");
    o->AddComponent<fl::Rigidbody>();
    // Added before the modifier, which must use this component and not add a second; the count at
    // the end of the test checks that.
    auto* cf = o->AddComponent<fl::ConstantForce>();
    auto* gm = o->AddComponent<GravityModifier>();
    // A negative factor passes through unclamped and pushes the body down along its own axis.
    gm->gravityFactor = -3;
    EXPECT_EQ(cf->RelativeForce(), Vector3::Zero());  // only before the first frame
    Step(1);
    EXPECT_EQ(cf->RelativeForce(), Vector3(0, -3, 0));
    EXPECT_EQ(o->GetComponents<fl::ConstantForce>().size(), 1u);
}

TEST_F(GravityModifierTest, WakingAddsTheConstantForceAndTheBodyItPushes) {
    // Opened before the modifier is added, because the components are completed while it wakes and
    // a warning would be logged at that moment.
    fl::LogCapture log;
    SceneObject* o = Make("Bare");
    o->AddComponent<GravityModifier>();
    EXPECT_NE(o->GetComponent<fl::ConstantForce>(), nullptr);
    EXPECT_NE(o->GetComponent<fl::Rigidbody>(), nullptr);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Warning), 0);
}

TEST_F(GravityModifierTest, FloatingSetsOnlyTheRelativeForceEvenOnABodyThatIgnoresGravity) {
    SceneObject* o = Make("Ghost");
    auto* rb = o->AddComponent<fl::Rigidbody>();
    // The body no longer falls, yet the modifier still derives its factor from the global gravity.
    // The upward 9.81 therefore meets no counterforce.
    rb->SetUseGravity(false);
    auto* gm = o->AddComponent<GravityModifier>();
    gm->isFloating = true;
    Step(50);
    auto* cf = o->GetComponent<fl::ConstantForce>();
    EXPECT_EQ(cf->RelativeForce(), Vector3(0, 9.81f, 0));
    // Force is the separate, non-relative setting of the same component; the modifier leaves it at
    // zero.
    EXPECT_EQ(cf->Force(), Vector3::Zero());
    EXPECT_NEAR(rb->Velocity().y, 9.81f, 2e-2f);  // nothing to cancel, so it rises
}

// ---- Magnet ----

class MagnetTest : public fl::test::EngineTest {
protected:
    // The magnet on layer 0 at the origin; its own layer is left out of the mask unless asked.
    Magnet* MakeMagnet(uint32_t mask = 1u << 8, bool enabled = true) {
        SceneObject* o = Make("Magnet");
        auto* m = o->AddComponent<Magnet>();
        // Written after the component exists but before the first Step, which is when the magnet
        // gathers its items by mask.
        SetFields(*m, {{"m_LayerMask", mask}, {"m_enableMagnet", enabled}});
        return m;
    }
    // The default layer 8 matches the default mask 1 << 8 of MakeMagnet, so an item is collected
    // unless a test picks another layer.
    static SceneObject* Item(const std::string& name, const Vector3& at, int layer = 8) {
        SceneObject* o = Make(name);
        o->SetLayer(layer);
        o->GetTransform()->SetPosition(at);
        return o;
    }
};

TEST_F(MagnetTest, DefaultsAreThoseOfTheEditor) {
    Magnet* m = Make("Magnet")->AddComponent<Magnet>();
    // A new magnet accepts every layer but is switched off, so adding one moves nothing until it
    // is enabled.
    EXPECT_EQ(m->layerMask(), fl::LayerMask::Everything());
    EXPECT_FALSE(m->enableMagnet());
    EXPECT_EQ(m->distanceToMagnet, 5);
    EXPECT_FLOAT_EQ(m->distanceToDestroy, 0.1f);
    EXPECT_FLOAT_EQ(m->speedIncreaseMagnet, 0.1f);
    m->SetLayerMask(fl::LayerMask::FromLayer(3));
    m->SetEnableMagnet(true);
    EXPECT_EQ(m->layerMask(), fl::LayerMask::FromLayer(3));
    EXPECT_TRUE(m->enableMagnet());
}

TEST_F(MagnetTest, EachItemIsPulledOrLeftOrDestroyedByItsDistance) {
    struct Case {
        const char* name;
        Vector3 at;
        bool destroyed;
        // A pulled item keeps 1 - 3 / 60 = 0.95 of its distance: 4 becomes 3.8 and 0.1 becomes
        // 0.095. Both limits are strict: at exactly 5 nothing is pulled, and at exactly 0.1 the
        // item is pulled, not destroyed.
        Vector3 after;  // position after one frame of 1/60 s
    };
    const Case cases[] = {
        // Speed 3 at 1/60 s: t = 0.05 of the remaining distance.
        {"inside the radius", {4, 0, 0}, false, {3.8f, 0, 0}},
        {"exactly at the radius", {5, 0, 0}, false, {5, 0, 0}},
        {"outside", {0, 7, 0}, false, {0, 7, 0}},
        {"at 0.05: destroyed at once", {0, 0, 0.05f}, true, {}},
        {"at exactly 0.1: pulled", {0, 0.1f, 0}, false, {0, 0.095f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fl::Engine::Get().Reset();
        SceneObject* item = Item("Coin", c.at);
        // Turns false once the object is destroyed. The raw item pointer may be dangling by then,
        // so it is read only in the cases where the item survives.
        fl::Ref<SceneObject> handle = item;
        MakeMagnet();
        Step(1, 1.0f / 60);
        EXPECT_EQ(!handle, c.destroyed);
        if (!c.destroyed) {
            const Vector3 p = item->GetTransform()->Position();
            EXPECT_NEAR(p.x, c.after.x, 1e-5f);
            EXPECT_NEAR(p.y, c.after.y, 1e-5f);
            EXPECT_NEAR(p.z, c.after.z, 1e-5f);
        }
    }
}

TEST_F(MagnetTest, ThePullGrowsByTheSpeedIncreaseEveryPulledFrameAndEndsInArrival) {
    SceneObject* item = Item("Coin", {4, 0, 0});
    fl::Ref<SceneObject> handle = item;
    Magnet* m = MakeMagnet();
    const float dt = 1.0f / 60;
    float x = 4, speed = 3;
    for (int frame = 1; frame <= 3; ++frame) {
        Step(1, dt);
        // Repeats the magnet's step with the speed from before the increase. Frame 1 uses 3 and
        // gives 3.8; frame 2 uses 3.1 and gives about 3.604. Raising the speed first would already
        // miss in frame 1. The clamp keeps a large speed from carrying the item past the magnet.
        x += (0 - x) * fl::Mathf::Clamp01(dt * speed);
        speed += 0.1f;
        EXPECT_NEAR(item->GetTransform()->Position().x, x, 1e-5f) << "frame " << frame;
        ASSERT_EQ(m->Items().size(), 1u);
        EXPECT_NEAR(m->Items()[0].speed, speed, 1e-5f);
    }
    // Arrival normally ends the loop early; the limit of 600 frames keeps a magnet that never
    // finishes from hanging the test.
    for (int frame = 0; frame < 600 && handle; ++frame) Step(1, dt);
    EXPECT_FALSE(handle);
    // The list entry must go along with the object.
    EXPECT_TRUE(m->Items().empty());
}

TEST_F(MagnetTest, OnlyActiveObjectsOfTheMaskPresentBeforeTheFirstFrameAreCollected) {
    SceneObject* inMask = Item("InMask", {1, 0, 0}, 8);
    SceneObject* otherLayer = Item("OtherLayer", {1, 0, 0}, 9);
    SceneObject* inactive = Item("Inactive", {1, 0, 0}, 8);
    inactive->SetActive(false);
    Magnet* m = MakeMagnet((1u << 8) | (1u << 2));
    SceneObject* child = Item("Child", {2, 0, 0}, 2);
    // The parent's layer 9 is outside the mask while the child's layer 2 is inside. The child must
    // still be collected, so the mask is tested per object and a rejected parent does not cut off
    // its children.
    child->GetTransform()->SetParent(otherLayer->GetTransform());
    Step(1, 1.0f / 60);
    // Created after the first frame, when the items have already been gathered, so it stays where
    // it is although layer and distance would fit.
    SceneObject* late = Item("Late", {1, 0, 0}, 8);
    Step(1, 1.0f / 60);

    std::vector<std::string> names;
    for (const auto& item : m->Items()) names.push_back(item.sceneObject->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"InMask", "Child"}));  // engine order, depth first
    EXPECT_EQ(otherLayer->GetTransform()->Position(), Vector3(1, 0, 0));
    EXPECT_EQ(inactive->GetTransform()->Position(), Vector3(1, 0, 0));
    EXPECT_EQ(late->GetTransform()->Position(), Vector3(1, 0, 0));
    // Shows that the magnet was really pulling; otherwise the unmoved positions above would prove
    // nothing.
    EXPECT_LT(inMask->GetTransform()->Position().x, 1);
}

TEST_F(MagnetTest, WithTheDefaultMaskTheMagnetCollectsAndDestroysItsOwnObject) {
    Magnet* m = Make("Magnet")->AddComponent<Magnet>();
    m->SetEnableMagnet(true);
    // The full mask includes the magnet's own object, whose distance to itself is 0 and so below
    // the 0.1 limit. The first frame destroys it and m with it, which leaves this handle as the
    // only thing to check.
    fl::Ref<SceneObject> self = m->GetSceneObject();
    Step(1);
    EXPECT_FALSE(self);
}

TEST_F(MagnetTest, AnItemDestroyedByOtherCodeIsDroppedQuietly) {
    SceneObject* gone = Item("Gone", {2, 0, 0});
    SceneObject* kept = Item("Kept", {3, 0, 0});
    Magnet* m = MakeMagnet();
    // This frame puts both items into the list; destroying one earlier would mean it was never
    // collected and there would be nothing to drop.
    Step(1);
    fl::DestroyImmediate(gone);
    fl::LogCapture log;
    Step(1);
    ASSERT_EQ(m->Items().size(), 1u);
    EXPECT_EQ(m->Items()[0].sceneObject.Get(), kept);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(MagnetTest, ADisabledMagnetPullsNothingAndAnItemOutsideKeepsItsRaisedSpeed) {
    SceneObject* item = Item("Coin", {3, 0, 0});
    Magnet* m = MakeMagnet(1u << 8, false);
    Step(5);
    EXPECT_EQ(item->GetTransform()->Position(), Vector3(3, 0, 0));
    m->SetEnableMagnet(true);
    Step(2, 1.0f / 60);
    // Distance 20 is beyond the radius of 5, so the next three frames neither move the item nor
    // change its speed.
    item->GetTransform()->SetPosition({20, 0, 0});
    Step(3, 1.0f / 60);
    EXPECT_EQ(item->GetTransform()->Position(), Vector3(20, 0, 0));
    // Start speed 3 plus 0.1 for each of the two pulled frames. The frames outside the radius
    // neither add to it nor set it back to 3.
    EXPECT_NEAR(m->Items()[0].speed, 3.2f, 1e-5f);
}

// ---- LightParameter ----

class LightParameterTest : public fl::test::EngineTest {
protected:
    LightParameter* MakeLamp(const nlohmann::json& fields, const std::string& name = "Lamp1") {
        SceneObject* o = Make(name);
        // The light is added before LightParameter, which would otherwise add its own on waking.
        // White, 2 and 10 are the baseline by which later checks recognise a property that was
        // never touched.
        m_Light = o->AddComponent<fl::Light>();
        m_Light->SetColor(Color::White());
        m_Light->SetIntensity(2);
        m_Light->SetRange(10);
        auto* p = o->AddComponent<LightParameter>();
        SetFields(*p, fields);
        return p;
    }
    // Not owned: it belongs to the scene, goes stale when the engine is reset and is replaced by
    // the next MakeLamp.
    fl::Light* m_Light = nullptr;
};

TEST_F(LightParameterTest, ColoursRunAsARingFromTheFirstEntry) {
    // Red, green, blue over 1 s each, frames of 0.25 s: red, fading, green after one second, ...
    MakeLamp({{"modifyColor", true},
              {"colors", {Json(Color::Red()), Json(Color::Green()), Json(Color::Blue())}},
              {"timeColor", 1.0}});
    const Color r = Color::Red(), g = Color::Green(), b = Color::Blue();
    // A leg takes five frames because it shows both ends: elapsed 0, 0.25, 0.5, 0.75 and 1 s. The
    // next leg starts again at 0, so green fills frames 5 and 6. Lerp(g, r, 0.75f) is three
    // quarters red, the state after 0.25 s. The third leg leads from the last entry back to the
    // first.
    const Color expected[] = {
        r, Color::Lerp(g, r, 0.75f), Color::Lerp(g, r, 0.5f), Color::Lerp(g, r, 0.25f), g,  // frames 1-5
        g, Color::Lerp(b, g, 0.75f), Color::Lerp(b, g, 0.5f), Color::Lerp(b, g, 0.25f), b,  // 6-10
        b, Color::Lerp(r, b, 0.75f), Color::Lerp(r, b, 0.5f), Color::Lerp(r, b, 0.25f), r,  // 11-15
        r,
    };
    int frame = 1;
    for (const Color& want : expected) {
        Step(1, 0.25f);
        SCOPED_TRACE(frame++);
        ExpectColor(m_Light->Color(), want);
    }
}

TEST_F(LightParameterTest, WithTheLightFirstOneColourFadesBackAndForth) {
    MakeLamp({{"selectedIsFirst", true}, {"modifyColor", true}, {"colors", {Json(Color::Blue())}}, {"timeColor", 0.5}});
    const Color w = Color::White(), b = Color::Blue();
    // The light's own white becomes the first entry, so a single listed colour already makes a
    // ring of two. At 0.5 s per leg the frames show start, middle and end, and each end appears
    // again as the start of the next leg.
    const Color expected[] = {w, Color::Lerp(b, w, 0.5f), b, b, Color::Lerp(w, b, 0.5f), w, w, Color::Lerp(b, w, 0.5f)};
    for (const Color& want : expected) {
        Step(1, 0.25f);
        ExpectColor(m_Light->Color(), want);
    }
}

TEST_F(LightParameterTest, IntensityAndRangeCycleOnTheirOwnDurations) {
    MakeLamp({{"modifyIntensity", true},
              {"intensities", {0.0, 4.0}},
              {"timeIntensity", 0.5},
              {"selectedIsFirst", false},
              {"modifyRange", true},
              {"ranges", {1.0, 3.0, 5.0}},
              {"timeRange", 1.0}});
    struct Want {
        float intensity, range;
    };
    // The two properties keep separate clocks. Intensity needs three frames per leg: 0, 2, 4, then
    // 4, 2, 0. Range needs five: 1, 1.5, 2, 2.5, 3, then 3, 3.5.
    const Want expected[] = {{0, 1}, {2, 1.5f}, {4, 2}, {4, 2.5f}, {2, 3}, {0, 3}, {0, 3.5f}};
    for (const Want& w : expected) {
        Step(1, 0.25f);
        EXPECT_NEAR(m_Light->Intensity(), w.intensity, 1e-5f);
        EXPECT_NEAR(m_Light->Range(), w.range, 1e-5f);
    }
    ExpectColor(m_Light->Color(), Color::White());  // colour cycling off: untouched
}

TEST_F(LightParameterTest, ListsThatAreTooShortAreReportedOnceInFrenchAndOnlyThatPropertyStops) {
    struct Case {
        const char* name;
        nlohmann::json fields;
        // With selectedIsFirst the light's current value counts as an entry, so an empty list is
        // reported as holding one value, not none.
        std::string message;
    };
    const Case cases[] = {
        {"range empty", {{"modifyRange", true}, {"ranges", nlohmann::json::array()}},
         "Lampe (Lamp1) : Aucune range sélectionnée"},
        {"range single", {{"modifyRange", true}, {"ranges", {4.0}}}, "Lampe (Lamp1) : Une seule range est sélectionnée"},
        {"range empty, light first", {{"selectedIsFirst", true}, {"modifyRange", true}},
         "Lampe (Lamp1) : Une seule range est sélectionnée"},
        {"colour empty", {{"modifyColor", true}}, "Lampe (Lamp1) : Aucune couleur sélectionnée"},
        {"colour single", {{"modifyColor", true}, {"colors", {Json(Color::Red())}}},
         "Lampe (Lamp1) : Une seule couleur est sélectionnée"},
        {"colour empty, light first", {{"selectedIsFirst", true}, {"modifyColor", true}},
         "Lampe (Lamp1) : Une seule couleur est sélectionnée"},
        {"intensity empty", {{"modifyIntensity", true}}, "Lampe (Lamp1) : Aucune intensité sélectionnée"},
        {"intensity single", {{"modifyIntensity", true}, {"intensities", {1.0}}},
         "Lampe (Lamp1) : Une seule intensité est sélectionnée"},
        {"intensity empty, light first", {{"selectedIsFirst", true}, {"modifyIntensity", true}},
         "Lampe (Lamp1) : Une seule intensité est sélectionnée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fl::Engine::Get().Reset();
        fl::LogCapture log;
        MakeLamp(c.fields);
        Step(10, 0.25f);
        EXPECT_EQ(log.Count(fl::LogLevel::Error, c.message), 1);
        // Along with the exact match above, this rules out both a repeat in the ten frames and an
        // extra error with another text.
        EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 1);
        ExpectColor(m_Light->Color(), Color::White());
        EXPECT_EQ(m_Light->Intensity(), 2);
        // A single listed value is not applied either: the range stays 10, not 4.
        EXPECT_EQ(m_Light->Range(), 10);
    }
    // The other properties still run.
    fl::Engine::Get().Reset();
    fl::LogCapture log;
    MakeLamp({{"modifyRange", true}, {"modifyIntensity", true}, {"intensities", {0.0, 1.0}}, {"timeIntensity", 1.0}});
    Step(3, 0.25f);
    EXPECT_EQ(log.Count(fl::LogLevel::Error, "Lampe (Lamp1) : Aucune range sélectionnée"), 1);
    // The third frame lies 0.5 s into a leg of 1 s from 0 to 1. The range error has stopped only
    // the range.
    EXPECT_NEAR(m_Light->Intensity(), 0.5f, 1e-5f);
    EXPECT_EQ(m_Light->Range(), 10);
}

TEST_F(LightParameterTest, ADurationThatIsNotPositiveStopsThatPropertyWithAnErrorInsteadOfANaN) {
    // Zero would make the first frame's fraction 0 / 0, a NaN that would spread into the colour;
    // -1 would make the fractions negative.
    for (double duration : {0.0, -1.0}) {
        SCOPED_TRACE(duration);
        fl::Engine::Get().Reset();
        fl::LogCapture log;
        MakeLamp({{"modifyColor", true},
                  {"colors", {Json(Color::Red()), Json(Color::Green())}},
                  {"timeColor", duration},
                  {"modifyRange", true},
                  {"ranges", {2.0, 4.0}},
                  {"timeRange", 1.0}});
        Step(3, 0.25f);
        EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "the duration for colors must be a positive number"), 1);
        // Still white, not red: the duration is rejected before even the first colour is applied.
        ExpectColor(m_Light->Color(), Color::White());
        EXPECT_NEAR(m_Light->Range(), 3, 1e-5f);  // 2, then 2.5, then 3
    }
}

TEST_F(LightParameterTest, ANegativeIntensityStepIsReportedOnceAndNotSentEveryFrame) {
    fl::LogCapture log;
    MakeLamp({{"modifyIntensity", true}, {"intensities", {1.0, -3.0}}});
    Step(10, 0.25f);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 1);
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "intensities[1] is not a usable value"), 1);
    // The first entry, 1, is usable on its own, but the value stays 2: one bad entry stops the
    // property before any of its values reaches the light.
    EXPECT_EQ(m_Light->Intensity(), 2);
}

TEST_F(LightParameterTest, WakingAddsALightWhenTheObjectHasNoneAndLosingItLaterIsHarmless) {
    SceneObject* o = Make("Bare");
    auto* p = o->AddComponent<LightParameter>();
    SetFields(*p, {{"modifyRange", true}, {"ranges", {1.0, 2.0}}});
    auto* light = o->GetComponent<fl::Light>();
    ASSERT_NE(light, nullptr);
    // Gets the range cycle running first, so that the light disappears in the middle of a fade and
    // not before the start.
    Step(2, 0.25f);
    fl::DestroyImmediate(light);
    fl::LogCapture log;
    Step(5, 0.25f);
    // Counts entries of all levels, so the missing light must not cause even a warning, and no
    // frame may fail on the destroyed component.
    EXPECT_EQ(log.Entries().size(), 0u);
}

}  // namespace
