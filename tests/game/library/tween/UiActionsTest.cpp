// UI positions, rotations and wobbles, colours, fills, plain values and gradient materials.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/library/tween/MaterialActions.h"
#include "game/library/tween/UiActions.h"

namespace fl::test {
namespace {

using Tw::Gradient;
using GradientType = OrvaneTools::GradientType;

// These French texts are looked up in the captured error log, so they have to agree with what the
// library writes, accents included.
constexpr const char* kNotUi = "Le composant n'est pas un élément d'UI";
constexpr const char* kNotImage = "Le composant n'est pas une image";

// Gives each test a canvas with one UI image below it, on top of the clean world and plain target
// of the base fixture. Tests tween `element` and read the result back from `image` or from the
// rectangle of the same object.
class UiTween : public TweenTest {
protected:
    // The base set-up has to run first because it prepares the world in which objects are made.
    // The canvas comes before the image, since MakeUi reads the `canvas` pointer to find the
    // parent.
    void SetUp() override {
        TweenTest::SetUp();
        canvas = Make("Canvas")->AddComponent<Canvas>();
        image = MakeUi("Image")->AddComponent<Image>();
        element = image->GetSceneObject()->GetTransform();
    }
    // Makes an object that the UI functions accept: they refuse one without a RectTransform. It
    // carries no image, sprite or text, so a test adds just the one it wants to exercise.
    SceneObject* MakeUi(const char* name) {
        SceneObject* o = Make(name);
        o->GetTransform()->SetParent(canvas->GetTransform(), false);
        o->AddComponent<RectTransform>();
        return o;
    }
    // Reads the local turn about Z in degrees. A turn past a full circle comes back wrapped, so
    // 350 plus 20 is expected as 10, not 370.
    static float ZAngle(const Transform* t) { return t->LocalEulerAngles().z; }

    // Plain observers that SetUp fills in. A test that destroys the image's object must not use
    // `image` or `element` afterwards.
    Canvas* canvas = nullptr;
    Image* image = nullptr;
    Transform* element = nullptr;
};

// Pairs the colours and times by index without checking lengths, so `times` needs at least as many
// entries as `colors`. Only colour keys are filled in.
Gradient GradientOf(std::vector<Color> colors, std::vector<float> times) {
    Gradient g;
    for (size_t i = 0; i < colors.size(); ++i) g.colorKeys.push_back({colors[i], times[i]});
    return g;
}

// Compares channel by channel, so a failure names the channel that is off; the tolerance absorbs
// rounding in the interpolation.
void ExpectColor(const Color& actual, const Color& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tol);
    EXPECT_NEAR(actual.g, expected.g, tol);
    EXPECT_NEAR(actual.b, expected.b, tol);
    EXPECT_NEAR(actual.a, expected.a, tol);
}

// Plain values

TEST_F(UiTween, InterpHandsOverEachValueThenCompletesAFrameLater) {
    // The primed frame time makes the call itself take the first step: 2.5 arrives during Interp,
    // then 5, 7.5 and 10 in the next three frames. The fourth frame brings just the completion.
    Prime(0.25f);
    std::vector<float> values;
    int completedAfter = -1;
    OrvaneTools::Interp([&](float v) { values.push_back(v); }, 0, 10, 1.0f, 0, nullptr,
                        [&] { completedAfter = static_cast<int>(values.size()); });
    // Four frames are needed for four values plus the callback, because the first value was handed
    // over before this line.
    Step(4, 0.25f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 5, 7.5f, 10}));
    EXPECT_EQ(completedAfter, 4);  // no further value with the completion
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(UiTween, InterpLastValueIsTheEndEvenWhenTheLastFractionPassesOne) {
    // 0.3 s frames over 1 s: the fourth step's fraction is 1.2, where EaseOutQuad falls back to 0.96.
    Prime(0.3f);
    // The steps give 5.1, 8.4, 9.9 and then the end value 10. Using the eased 0.96 for the last
    // step would give 9.6, a visible jump back from 9.9.
    std::vector<float> values;
    int calls = 0;
    OrvaneTools::Interp([&](float v) { values.push_back(v); }, 0, 10, 1.0f, 0, &Easing::EaseOutQuad, [&] { ++calls; });
    Step(4, 0.3f);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values.back(), 10.0f);
    // Strictly rising values catch that jump back, which a check of the last value alone would not
    // explain.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    EXPECT_EQ(calls, 1);
}

// A tween without a usable length must neither divide by it nor run on without end. It writes its
// end value during the call and reports completion one frame later, as a tween of normal length
// does after its last value.
TEST_F(UiTween, StepLengthsOfZeroOrLessGoStraightToTheEnd) {
    // NaN is in the list because each ordered comparison with it is false, so a guard such as
    // `duration <= 0` would let it through.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Prime(0.1f);
        std::vector<float> values;
        int calls = 0;
        OrvaneTools::Interp([&](float v) { values.push_back(v); }, 2, 4, duration, 0, nullptr, [&] { ++calls; });
        OrvaneTools::FillImageUI(element, 0.2f, 0.6f, duration);
        // Checked before any Step, which proves that the end value was written inside the call and
        // that the start value 2 was never handed over.
        EXPECT_EQ(values, std::vector<float>{4}) << duration;
        EXPECT_FLOAT_EQ(image->FillAmount(), 0.6f) << duration;
        Step(1, 0.1f);
        EXPECT_EQ(calls, 1) << duration;
    }
}

// The delay and the duration are 0.5 s each, two frames apiece. Nothing may be handed over while
// the delay runs, not even the start value, and the delay must not count towards the duration: the
// first value is 0.5, as in a tween without delay.
TEST_F(UiTween, InterpWithADelayWaitsGameTime) {
    Prime(0.25f);
    std::vector<float> values;
    OrvaneTools::Interp([&](float v) { values.push_back(v); }, 0, 1, 0.5f, 0.5f);
    Step(1, 0.25f);
    EXPECT_TRUE(values.empty());
    Step(3, 0.25f);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
}

// Fill amounts

TEST_F(UiTween, FillNeverOvershootsWithAnOutBackEase) {
    // The pairs are chosen so that a clamp to the fill range 0..1 alone would not pass: the end
    // 0.5 has room above it, and 1 to 0.25 runs downwards, where an overshoot would fall below
    // 0.25.
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{0, 1}, Case{0, 0.5f}, Case{1, 0.25f}}) {
        Prime(0.05f);
        // Both start outside the fill range, so the first reading replaces them.
        float lo = 2, hi = -1;
        int calls = 0;
        OrvaneTools::FillImageUI(element, c.from, c.to, 0.5f, 0, &Easing::EaseOutBack, [&] { ++calls; });
        // Reading before stepping includes the value written by the call itself. Twelve frames of
        // 0.05 s cover 0.6 s, enough for the 0.5 s tween and its completion frame before the next
        // case starts on the same image.
        for (int i = 0; i < 12; ++i) {
            lo = std::min(lo, image->FillAmount());
            hi = std::max(hi, image->FillAmount());
            Step(1, 0.05f);
        }
        // The limits use the larger and smaller of the two ends, so one pair of checks serves
        // rising and falling fills.
        EXPECT_LE(hi, std::max(c.from, c.to) + 1e-6f) << c.from << " -> " << c.to;
        EXPECT_GE(lo, std::min(c.from, c.to) - 1e-6f) << c.from << " -> " << c.to;
        EXPECT_EQ(image->FillAmount(), c.to);
        EXPECT_EQ(calls, 1);
    }
}

// With only a duration the tween runs from 0 to 1 and ignores the current amount. Starting from
// the 0.7 set here would give 0.775 after the first quarter instead of the expected 0.25.
TEST_F(UiTween, FillWithoutValuesGoesFromEmptyToFull) {
    Prime(0.25f);
    image->SetFillAmount(0.7f);
    OrvaneTools::FillImageUI(element, 1.0f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    Step(4, 0.25f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
}

// Positions and rotations

TEST_F(UiTween, PositionUIMovesTheAnchoredPosition) {
    // With no start given, the tween begins at the current anchored position. A quarter of the way
    // from (10, 10) to (50, -30) is (20, 0), reached during the call.
    Prime(0.25f);
    auto* rect = RectTransform::Of(element->GetSceneObject());
    rect->SetAnchoredPosition({10, 10});
    OrvaneTools::PositionUI(element, Vector2{50, -30}, 1.0f);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(20, 0));
    Step(4, 0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(50, -30));

    // From the given start; the out-back overshoot is cut at the end value.
    OrvaneTools::PositionUI(element, Vector2{0, 0}, Vector2{100, 0}, 1.0f, 0, &Easing::EaseOutBack);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(100 * Easing::EaseOutBack(0.25f), 0));
    // The maximum is gathered over the later frames, where the out-back curve rises above 1.
    // Exactly 100 means that those frames were held at the end value and that none passed it.
    float maxX = 0;
    for (int i = 0; i < 4; ++i) {
        Step(1, 0.25f);
        maxX = std::max(maxX, rect->AnchoredPosition().x);
    }
    EXPECT_EQ(maxX, 100.0f);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(100, 0));
}

// The offset is three-dimensional but an anchored position has two components: (5, 5) plus (10,
// 20) gives (15, 25), and the 99 must not leak into the local Z.
TEST_F(UiTween, PositionAddUIIgnoresZ) {
    Prime(0.25f);
    auto* rect = RectTransform::Of(element->GetSceneObject());
    rect->SetAnchoredPosition({5, 5});
    OrvaneTools::PositionAddUI(element, {10, 20, 99}, 0.5f);
    Step(2, 0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(15, 25));
    EXPECT_NEAR(element->LocalPosition().z, 0.0f, 1e-6f);
}

// Each of the six calls must return a false handle, log one error and leave the transform alone.
TEST_F(UiTween, UiFunctionsRefuseAnObjectWithoutARectangle) {
    Prime(0.25f);
    Transform* plain = Make("Plain")->GetTransform();
    plain->SetPosition({1, 2, 3});
    // The capture has to exist before the calls, since it counts what is logged from here on.
    LogCapture log;
    EXPECT_FALSE(OrvaneTools::PositionUI(plain, Vector2{50, 50}, 1.0f));
    EXPECT_FALSE(OrvaneTools::PositionUI(plain, Vector2{0, 0}, Vector2{50, 50}, 1.0f));
    EXPECT_FALSE(OrvaneTools::PositionAddUI(plain, {1, 1, 1}, 1.0f));
    EXPECT_FALSE(OrvaneTools::EulerUI(plain, 90, 1.0f));
    EXPECT_FALSE(OrvaneTools::EulerUI(plain, 0, 90, 1.0f));
    EXPECT_FALSE(OrvaneTools::EulerAddUI(plain, 90, 1.0f));
    EXPECT_EQ(log.Count(LogLevel::Error, kNotUi), 6);
    // The count over the whole level equals the count of the expected text, so no other error was
    // logged along the way.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 6);
    // Two frames are run so that a tween started in spite of the refusal would have moved or
    // turned the object by now.
    Step(2, 0.25f);
    ExpectVec(plain->Position(), {1, 2, 3});
    ExpectRot(plain->LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(UiTween, EulerUIWithAStartJumpsThereFirst) {
    Prime(0.25f);
    // The 45 degrees are a decoy: a tween that wrongly began at the current rotation would differ
    // from the expected one in its very first step.
    element->SetLocalRotation(Quaternion::Euler(0, 0, 45));
    // The expected rotation is computed with the engine's own Lerp rather than written as 22.5
    // degrees, so the check follows the way in which the engine blends two rotations.
    OrvaneTools::EulerUI(element, 0, 90, 1.0f);
    // A quarter of the way from the given 0, not from the current 45.
    ExpectRot(element->LocalRotation(), Quaternion::Lerp(Quaternion::Identity(), Quaternion::Euler(0, 0, 90), 0.25f));
    Step(4, 0.25f);
    ExpectRot(element->LocalRotation(), Quaternion::Euler(0, 0, 90));
}

// EulerUI treats its value as the final angle, EulerAddUI as a turn added to the current one. From
// 30 degrees, a value of 90 therefore ends at 90 in the first case and at 120 in the second.
TEST_F(UiTween, EulerUIAndEulerAddUIEndAboutZ) {
    struct Case {
        bool add;
        float startDeg, valueDeg, endDeg;
    };
    // The last case crosses the full circle: 350 + 20 = 370, which is read back as 10.
    for (const Case c : {Case{false, 30, 90, 90}, Case{true, 30, 90, 120}, Case{true, 350, 20, 10}}) {
        Prime(0.25f);
        element->SetLocalRotation(Quaternion::Euler(0, 0, c.startDeg));
        int calls = 0;
        if (c.add)
            OrvaneTools::EulerAddUI(element, c.valueDeg, 0.5f, 0, nullptr, [&] { ++calls; });
        else
            OrvaneTools::EulerUI(element, c.valueDeg, 0.5f, 0, nullptr, [&] { ++calls; });
        // At 0.25 s a frame the call covers half of the 0.5 s, the first frame reaches the end and
        // the second one brings the callback.
        Step(2, 0.25f);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(ZAngle(element), c.endDeg, 1e-3f) << c.startDeg << (c.add ? " + " : " to ") << c.valueDeg;
    }
}

TEST_F(UiTween, ShakingUIWobblesAboutZAndReturns) {
    // Two shakes over 1 s: a 0.25 s swing to +10, a 0.5 s swing to -10, a 0.25 s return.
    Prime(0.25f);
    // A start other than zero shows that the wobble is relative: swings of 10 degrees go to 40 and
    // 20, not to 10 and -10.
    const Quaternion start = Quaternion::Euler(0, 0, 30);
    element->SetLocalRotation(start);
    int calls = 0;
    std::vector<Quaternion> seen;
    OrvaneTools::ShakingUI(element, 10.0f, 2, 1.0f, 0, nullptr, [&] { ++calls; });
    // The first reading is taken before any Step because the call has already done the first
    // quarter second, the whole swing to 40.
    seen.push_back(element->LocalRotation());
    for (int i = 0; i < 3; ++i) {
        Step(1, 0.25f);
        seen.push_back(element->LocalRotation());
    }
    ExpectRot(seen[0], Quaternion::Euler(0, 0, 40));
    ExpectRot(seen[1], Quaternion::Euler(0, 0, 30), 0.01f);  // halfway across
    ExpectRot(seen[2], Quaternion::Euler(0, 0, 20));
    ExpectRot(seen[3], start);
    // The rotation is back at its start in the fourth reading, yet the callback waits for the
    // following frame. Code that relies on the callback therefore runs one frame after the last
    // visible change.
    EXPECT_EQ(calls, 0);
    Step(1, 0.25f);
    EXPECT_EQ(calls, 1);
    ExpectRot(element->LocalRotation(), start);
}

// Constructing the operation is enough: `startValue` is filled before Execute is called and
// without any frame passing.
TEST_F(UiTween, ShakingUIBuiltDirectlyCapturesTheLocalRotation) {
    element->SetLocalRotation(Quaternion::Euler(0, 0, 15));
    TwA::ShakingUI op(element, 5.0f, 1, 0.2f, 0.0f);
    ExpectRot(op.startValue, Quaternion::Euler(0, 0, 15));
}

// Colours on images, sprites and texts

TEST_F(UiTween, ColorImageUIPrefersTheImageOverATextOnTheSameObject) {
    Prime(0.25f);
    // A text on an object that also has an image: the facade picks the image.
    auto* text = element->GetSceneObject()->AddComponent<Text>();
    // Blue differs from both the image's white and the target red, so any write to the text would
    // show in the last check.
    text->SetColor(Color::Blue());
    image->SetColor(Color::White());
    OrvaneTools::ColorImageUI(element, Color::Red(), 0.5f);
    Step(2, 0.25f);
    ExpectColor(image->Color(), Color::Red());
    ExpectColor(text->Color(), Color::Blue());
}

// Each object carries just one component that can take a colour, which shows that the search does
// not stop at images.
TEST_F(UiTween, ColorImageUIFindsASpriteThenAText) {
    Prime(0.25f);
    auto* sprite = Make("Sprite")->AddComponent<SpriteRenderer>();
    sprite->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    auto* text = MakeUi("Text")->AddComponent<Text>();
    text->SetColor({1, 1, 1, 1});
    // Opacity leaves red, green and blue as they are and moves alpha alone: from 1 to 0 over 0.5 s
    // it stands at 0.5 after the 0.25 s step of the call.
    OrvaneTools::OpacityImageUI(sprite->GetTransform(), 0.0f, 0.5f);
    OrvaneTools::ColorImageUI(text->GetTransform(), Color{0, 0, 0, 1}, Color{0, 1, 0, 1}, 0.5f);
    ExpectColor(sprite->Color(), {0.2f, 0.4f, 0.6f, 0.5f});
    ExpectColor(text->Color(), {0, 0.5f, 0, 1});  // from the given start
    Step(2, 0.25f);
    ExpectColor(sprite->Color(), {0.2f, 0.4f, 0.6f, 0.0f});
    ExpectColor(text->Color(), {0, 1, 0, 1});
}

// Destroying the target in mid-tween must end the routine without touching the dead image. The
// callback stands for a finished tween, so it stays silent here.
TEST_F(UiTween, ColorImageUIStopsWithoutItsCallbackWhenTheImageGoes) {
    Prime(0.25f);
    LogCapture log;
    int calls = 0;
    OrvaneTools::ColorImageUI(element, Color::Red(), 1.0f, 0, nullptr, [&] { ++calls; });
    Step(1, 0.25f);
    DestroyImmediate(image->GetSceneObject());
    // Five more frames would take the tween beyond its 1 s length, so the callback had its chance
    // to fire. They also show that the warning comes once, not once a frame.
    Step(5, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "ColorImageUI: the target was destroyed"), 1);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(UiTween, ImageFunctionsRefuseObjectsWithoutAnImage) {
    Prime(0.25f);
    // Both objects have a rectangle, so what gets them refused is the missing image and not the
    // missing rectangle tested above.
    Transform* plain = MakeUi("Plain")->GetTransform();
    Transform* textOnly = MakeUi("TextOnly")->GetTransform();
    textOnly->GetSceneObject()->AddComponent<Text>();
    LogCapture log;
    EXPECT_FALSE(OrvaneTools::ColorImageUI(plain, Color::Red(), 1.0f));
    EXPECT_FALSE(OrvaneTools::OpacityImageUI(plain, 0.5f, 1.0f));
    // A text is a valid target for a colour but not for a gradient material or a fill amount,
    // hence the same error for these two calls.
    EXPECT_FALSE(OrvaneTools::GradientImageUI(textOnly, GradientOf({Color::Red()}, {0})));
    EXPECT_FALSE(OrvaneTools::FillImageUI(textOnly, 1.0f));
    EXPECT_EQ(log.Count(LogLevel::Error, kNotImage), 4);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

// A null target is refused with an error that ends the call, not with a crash. Interp has no
// transform, so there the function that receives the values is what is missing.
TEST_F(UiTween, TargetsThatAreNoneStartNothing) {
    LogCapture log;
    EXPECT_FALSE(OrvaneTools::PositionUI(nullptr, Vector2{1, 1}, 1.0f));
    EXPECT_FALSE(OrvaneTools::ShakingUI(nullptr, 5.0f, 2, 1.0f));
    EXPECT_FALSE(OrvaneTools::ColorImageUI(nullptr, Color::Red(), 1.0f));
    EXPECT_FALSE(OrvaneTools::ColorMaterial(nullptr, Color::Red(), 1.0f));
    EXPECT_FALSE(OrvaneTools::FillImageUI(nullptr, 1.0f));
    EXPECT_FALSE(OrvaneTools::Interp(nullptr, 0, 1, 1.0f));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 6);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "is none"), 6);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

// Rotations and colours never pass their ends, whatever the ease: an overshooting ease (back, elastic)
// is limited to 0..1 by the interpolation. Transform rotations are here beside the UI ones to share
// one table.
TEST_F(UiTween, RotationsAndColoursStayBetweenTheirEndsUnderAnOvershootingEase) {
    Prime(0.05f);
    SceneObject* cube = CreatePrimitiveObject(PrimitiveType::Cube, "Cube");
    // Taken before the tweens start, so that the readings below look at the renderer's own
    // material, the one that ColorMaterial changes.
    Material* own = cube->GetComponent<MeshRenderer>()->Material();
    const Quaternion from = Quaternion::Identity();
    // Red rises while the other channels fall, so both directions are covered. Apart from the
    // starting alpha of 1, the ends lie inside 0..1, so a clamp of the finished colour to that
    // range could not hide an overshoot.
    const Color colorFrom{0.2f, 0.8f, 0.5f, 1}, colorTo{0.8f, 0.2f, 0.3f, 0.4f};
    // A row fills either `rotation` or `color`, and the loop picks its check by testing which one
    // is set. `to` matters for rotations alone; colour rows are measured against `colorFrom` and
    // `colorTo`.
    struct Case {
        const char* name;
        std::function<void(const Tw::EaseMethod&)> start;
        std::function<Quaternion()> rotation;  // empty for a colour
        std::function<Color()> color;
        Quaternion to;
    };
    const Case cases[] = {
        {"Euler", [&](auto& ease) { OrvaneTools::Euler(target, Vector3{0, 0, 0}, Vector3{0, 90, 0}, 1.0f, 0, ease); },
         [&] { return target->Rotation(); }, {}, Quaternion::Euler(0, 90, 0)},
        {"LocalEuler",
         [&](auto& ease) { OrvaneTools::LocalEuler(target, Vector3{0, 0, 0}, Vector3{90, 0, 0}, 1.0f, 0, ease); },
         [&] { return target->LocalRotation(); }, {}, Quaternion::Euler(90, 0, 0)},
        {"EulerUI", [&](auto& ease) { OrvaneTools::EulerUI(element, 0.0f, 90.0f, 1.0f, 0, ease); },
         [&] { return element->LocalRotation(); }, {}, Quaternion::Euler(0, 0, 90)},
        {"ColorImageUI", [&](auto& ease) { OrvaneTools::ColorImageUI(element, colorFrom, colorTo, 1.0f, 0, ease); }, {},
         [&] { return image->Color(); }, {}},
        {"ColorMaterial",
         [&](auto& ease) { OrvaneTools::ColorMaterial(cube->GetTransform(), colorFrom, colorTo, 1.0f, 0, ease); }, {},
         [&] { return own->Color(); }, {}},
    };
    // The three curves leave 0..1 in different places: out-back passes the end, in-back first dips
    // below the start, and out-elastic swings around the end.
    const struct {
        const char* name;
        float (*ease)(float);
    } eases[] = {{"out-back", &Easing::EaseOutBack}, {"in-back", &Easing::EaseInBack},
                 {"out-elastic", &Easing::EaseOutElastic}};
    for (const auto& e : eases)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            // Rows share `target`, and the rows for each ease run again on the same objects, so
            // the rotation left by the previous run is cleared first.
            target->SetRotation(from);
            element->SetLocalRotation(from);
            const Tw::EaseMethod ease = e.ease;
            c.start(ease);
            float worst = 0;  // how far any frame went outside the ends (degrees, or colour units)
            // Frame 0 reads what the call wrote. The 22 steps of 0.05 s last longer than the 1 s
            // tween, so it has ended before the next row starts on the same object.
            for (int frame = 0; frame <= 21; ++frame) {
                if (c.rotation) {
                    const Quaternion q = c.rotation();
                    const float total = Quaternion::Angle(from, c.to);
                    // Inside the arc neither end is further away than the whole turn. On a 90
                    // degree turn, 95 degrees is 5 too far from the start, while -5 degrees is 95
                    // from the end and so again 5 too far.
                    worst = std::max({worst, Quaternion::Angle(from, q) - total, Quaternion::Angle(q, c.to) - total});
                } else {
                    const Color got = c.color();
                    // Each row holds the value read, then its start and its end.
                    const float channels[4][3] = {{got.r, colorFrom.r, colorTo.r},
                                                  {got.g, colorFrom.g, colorTo.g},
                                                  {got.b, colorFrom.b, colorTo.b},
                                                  {got.a, colorFrom.a, colorTo.a}};
                    // Takes the distance below the lower end or above the upper one. A red of 0.85
                    // between 0.2 and 0.8 counts as 0.05, and a value between the ends gives a
                    // negative number that leaves `worst` at 0.
                    for (const auto& ch : channels)
                        worst = std::max({worst, std::min(ch[1], ch[2]) - ch[0], ch[0] - std::max(ch[1], ch[2])});
                }
                Step(1, 0.05f);
            }
            // `worst` holds degrees or colour units depending on the row, so the limit has to be
            // picked to match.
            EXPECT_LE(worst, c.rotation ? 0.01f : 1e-5f);
        }
}

// Material colours

TEST_F(UiTween, ColorMaterialChangesOnlyThisRenderersCopy) {
    Prime(0.25f);
    SceneObject* a = CreatePrimitiveObject(PrimitiveType::Cube, "A");
    SceneObject* b = CreatePrimitiveObject(PrimitiveType::Cube, "B");
    Material* shared = Material::Create(Shader::Find("Standard"));
    shared->SetColor({1, 1, 1, 1});
    // Both cubes begin with the same material, the situation in which a write to the shared one
    // would recolour the other cube too.
    a->GetComponent<MeshRenderer>()->SetSharedMaterial(shared);
    b->GetComponent<MeshRenderer>()->SetSharedMaterial(shared);
    OrvaneTools::ColorMaterial(a->GetTransform(), Color{0, 0, 0, 1}, 0.5f);
    // White to black over 0.5 s is at mid grey after the first 0.25 s, and it is the renderer's
    // own material that shows it.
    ExpectColor(a->GetComponent<MeshRenderer>()->Material()->Color(), {0.5f, 0.5f, 0.5f, 1});
    Step(2, 0.25f);
    ExpectColor(a->GetComponent<MeshRenderer>()->Material()->Color(), {0, 0, 0, 1});
    ExpectColor(shared->Color(), {1, 1, 1, 1});
    // Comparing pointers proves that B still uses the shared material itself and was not given a
    // copy with equal colours.
    EXPECT_EQ(b->GetComponent<MeshRenderer>()->SharedMaterial(), shared);
}

TEST_F(UiTween, OpacityMaterialKeepsTheColourAndStartValuesReplaceTheCurrentOne) {
    Prime(0.25f);
    SceneObject* cube = CreatePrimitiveObject(PrimitiveType::Cube, "Cube");
    Material* own = cube->GetComponent<MeshRenderer>()->Material();
    own->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    OrvaneTools::OpacityMaterial(cube->GetTransform(), 0.0f, 0.5f);
    // The second frame lets the fade finish, so it cannot write to the same material while the
    // next tween runs.
    Step(2, 0.25f);
    ExpectColor(own->Color(), {0.2f, 0.4f, 0.6f, 0.0f});

    OrvaneTools::ColorMaterial(cube->GetTransform(), Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 1.0f);
    // A quarter of the way from the given red to blue. Starting from the current, fully
    // transparent colour would give a different alpha and different channels.
    ExpectColor(own->Color(), {0.75f, 0, 0.25f, 1});
}

// The facade refuses such a target before it starts anything, and an operation built by hand has
// to cope with the same target by itself.
TEST_F(UiTween, MaterialFunctionsRefuseAnObjectWithoutAMeshRenderer) {
    LogCapture log;
    EXPECT_FALSE(OrvaneTools::ColorMaterial(target, Color::Red(), 1.0f));
    EXPECT_FALSE(OrvaneTools::OpacityMaterial(target, 0.5f, 1.0f));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "has no mesh renderer"), 2);
    // Built directly, the operation logs it and its routine ends at once.
    TwA::ColorMaterial op(target, Color::Red(), 1.0f, 0.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "has no mesh renderer"), 3);
    // Starting the routine runs it up to its first wait. No Step follows, so a running count of 0
    // means that it ended without waiting for a frame.
    CoroutineInstance::Instance()->StartRoutine(op.Execute());
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

// Gradient materials

TEST_F(UiTween, GradientImageUISpacesTheKeysEvenlyAndTakesAFramePerKey) {
    Prime(0.25f);
    // The middle time 0.2 is deliberately uneven: the material must get 0.5 there, because anchors
    // depend on a key's position in the list and not on its time.
    const Gradient g = GradientOf({Color::Red(), Color::Green(), Color::Blue()}, {0, 0.2f, 1});
    int calls = 0;
    OrvaneTools::GradientImageUI(element, g, 0, [&] { ++calls; }, GradientType::Linear);
    // Three keys cost three frames. Until the last of them the image keeps having no material, so
    // a half-built gradient is never shown.
    for (int frame = 1; frame <= 2; ++frame) {
        Step(1, 0.25f);
        EXPECT_EQ(image->Material(), nullptr) << frame;
    }
    Step(1, 0.25f);  // the third frame after the (empty) delay
    Material* m = image->Material();
    ASSERT_NE(m, nullptr);
    // The callback comes in the same frame as the material, unlike the value tweens, which
    // complete a frame later.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m->GetShader()->Name(), "Brenic/Sprites/LinearGradient");
    const auto colors = m->GetColorArray("_Colors");
    ASSERT_EQ(colors.size(), 3u);
    ExpectColor(colors[0], Color::Red());
    ExpectColor(colors[2], Color::Blue());
    const auto anchors = m->GetFloatArray("_ColorAnchors");
    // With three keys the anchors are 0/2, 1/2 and 2/2. The array is copied into a vector so that
    // length and values are compared together.
    EXPECT_EQ(std::vector<float>(anchors.begin(), anchors.end()), (std::vector<float>{0, 0.5f, 1}));
    const auto alphas = m->GetFloatArray("_Alphas");
    // The alpha part has five entries of its own at fixed anchors, whatever the number of colour
    // keys.
    EXPECT_EQ(std::vector<float>(alphas.begin(), alphas.end()), (std::vector<float>{1, 1, 1, 1, 1}));
    const auto alphaAnchors = m->GetFloatArray("_AlphaAnchors");
    EXPECT_EQ(std::vector<float>(alphaAnchors.begin(), alphaAnchors.end()),
              (std::vector<float>{0, 0.3f, 0.5f, 0.7f, 1}));
    EXPECT_EQ(m->GetInt("_ColorCount"), 3);
    EXPECT_EQ(m->GetInt("_AlphaCount"), 5);
    // In the shaders' order.
    ASSERT_EQ(m->FloatArrays().size(), 3u);
    // Besides the values, the order in which the properties were set is part of what is checked,
    // so reordering the calls that fill the material breaks this test.
    EXPECT_EQ(m->FloatArrays()[0].Name, "_ColorAnchors");
    EXPECT_EQ(m->FloatArrays()[1].Name, "_Alphas");
    EXPECT_EQ(m->FloatArrays()[2].Name, "_AlphaAnchors");
    ASSERT_EQ(m->Ints().size(), 2u);
    EXPECT_EQ(m->Ints()[0].Name, "_ColorCount");
}

TEST_F(UiTween, GradientImageUIWaitsItsDelayThenAFramePerKeyOnASprite) {
    Prime(0.25f);
    auto* sprite = Make("Sprite")->AddComponent<SpriteRenderer>();
    Material* before = sprite->SharedMaterial();
    // Holds the frame numbers in which the marker tween handed over a value; the first one is the
    // frame where the delay ended.
    std::vector<int> delayEnded;
    int frame = 0;
    // A plain value with the same delay marks the frame in which the delay ends.
    OrvaneTools::Interp([&](float) { delayEnded.push_back(frame); }, 0, 1, 10.0f, 0.5f);
    OrvaneTools::GradientImageUI(sprite->GetTransform(), GradientOf({Color::Red(), Color::Blue()}, {0, 1}), 0.5f);
    int putAt = -1;
    // The marker lambda reads `frame` by reference while Step runs, so the loop has to count in
    // that same variable. The limit of eight frames stops the loop if the material never arrives.
    for (frame = 1; frame <= 8 && putAt < 0; ++frame) {
        Step(1, 0.25f);
        if (sprite->SharedMaterial() != before) putAt = frame;
    }
    ASSERT_FALSE(delayEnded.empty());
    // Two keys mean two frames after the delay. Measuring from the marker keeps the test
    // independent of the exact frame in which a 0.5 s delay ends.
    EXPECT_EQ(putAt, delayEnded.front() + 2);
    EXPECT_EQ(sprite->SharedMaterial()->GetShader()->Name(), "Brenic/Sprites/LinearAlphaGradient");
}

TEST_F(UiTween, GradientImageUIOnAnImageDestroyedMeanwhileEndsQuietly) {
    Prime(0.25f);
    int calls = 0;
    OrvaneTools::GradientImageUI(element, GradientOf({Color::Red(), Color::Blue(), Color::Green()}, {0, 0.5f, 1}), 0,
                                 [&] { ++calls; });
    // The image goes after the start but before the first frame, while the gradient still needs
    // three. The four steps then pass the moment at which the material would have been put on it.
    DestroyImmediate(image->GetSceneObject());
    Step(4, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(UiTween, GradientCreatorFindsTheShaderOfEachType) {
    struct Case {
        GradientType type;
        const char* shader;
    };
    // With two keys the anchors fall on 0 and 1, the same as the given times, so this test is
    // about the choice of shader. No frames are run, because the creator returns the finished
    // material directly.
    const Gradient g = GradientOf({Color::Red(), Color::Blue()}, {0, 1});
    for (const Case c : {Case{GradientType::LinearAlpha, "Brenic/Sprites/LinearAlphaGradient"},
                         Case{GradientType::Linear, "Brenic/Sprites/LinearGradient"},
                         Case{GradientType::RadialAlpha, "Brenic/Sprites/RadialAlphaGradient"}}) {
        EXPECT_STREQ(TwA::Gradients::ShaderName(c.type), c.shader);
        Material* m = OrvaneTools::GradientMaterialCreator(g, c.type);
        ASSERT_NE(m, nullptr) << c.shader;
        EXPECT_EQ(m->GetShader()->Name(), c.shader);
        const auto anchors = m->GetFloatArray("_ColorAnchors");
        EXPECT_EQ(std::vector<float>(anchors.begin(), anchors.end()), (std::vector<float>{0, 1}));
        EXPECT_EQ(m->GetInt("_ColorCount"), 2);
    }
    // The default type.
    EXPECT_EQ(OrvaneTools::GradientMaterialCreator(g)->GetShader()->Name(), "Brenic/Sprites/LinearAlphaGradient");
}

TEST_F(UiTween, AGradientTypeOutsideTheThreeMakesNoMaterial) {
    Prime(0.25f);
    LogCapture log;
    // The cast makes a value that no enumerator names, as a damaged or outdated setting could.
    const auto bad = static_cast<GradientType>(7);
    EXPECT_STREQ(TwA::Gradients::ShaderName(bad), "");
    EXPECT_EQ(OrvaneTools::GradientMaterialCreator(GradientOf({Color::Red()}, {0}), bad), nullptr);
    int calls = 0;
    OrvaneTools::GradientImageUI(element, GradientOf({Color::Red()}, {0}), 0, [&] { ++calls; }, bad);
    // One key would need a single frame, so three are ample for a wrongly created material to
    // appear.
    Step(3, 0.25f);
    EXPECT_EQ(image->Material(), nullptr);
    EXPECT_EQ(calls, 0);
    // One error for the direct call and one for the image function, each naming the number that
    // was refused.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "gradient type 7"), 2);
}

// Even spacing divides the index by the key count minus one. With one key that is 0/0, which as a
// float would put NaN in the anchors; 0 is expected instead. The given time 0.4 is ignored here
// too.
TEST_F(UiTween, ASingleKeySitsAtZeroInsteadOfDividingByZero) {
    Material* m = OrvaneTools::GradientMaterialCreator(GradientOf({Color::Red()}, {0.4f}));
    ASSERT_NE(m, nullptr);
    const auto anchors = m->GetFloatArray("_ColorAnchors");
    EXPECT_EQ(std::vector<float>(anchors.begin(), anchors.end()), std::vector<float>{0});
    EXPECT_EQ(m->GetInt("_ColorCount"), 1);
}

// Running the creator as a routine just spends a frame: it is still running after the start and
// has ended after one step.
TEST_F(UiTween, GradientCreatorExecuteOnlyWaitsAFrame) {
    Prime(0.25f);
    TwA::GradientCreator creator(GradientOf({Color::Red()}, {0}), GradientType::Linear);
    RoutineHandle h = CoroutineInstance::Instance()->StartRoutine(creator.Execute());
    EXPECT_TRUE(h.IsRunning());
    Step(1, 0.25f);
    EXPECT_FALSE(h.IsRunning());
}

}  // namespace
}  // namespace fl::test
