/*
 * Checks the progress bar, circle and dots, and the number text they share, by feeding them values
 * or steps and comparing what is drawn with which callbacks ran. The fixture writes one letter per
 * callback into a single string, so one comparison covers both count and order. The helpers build
 * a widget inactive, fill in its fields, activate it and only then attach the listeners. The bar
 * is ready as soon as it is activated, whereas the circle and the dots do their start-up in the
 * first frame, so those tests step once before they judge the display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ProgressCircle.h"
#include "game/ui/ProgressDots.h"
#include "game/ui/ProgressUnits.h"
#include "support/EngineTest.h"

namespace {

using fl::Color;
using fl::LogCapture;
using fl::LogLevel;
using fl::SceneObject;

class ProgressTest : public fl::test::EngineTest {
protected:
    static SceneObject* Child(SceneObject* parent, const char* name) {
        SceneObject* o = Make(name);
        o->AddComponent<fl::RectTransform>();
        o->GetTransform()->SetParent(parent->GetTransform(), false);
        return o;
    }
    // Counts the runs of both lists and their order ('u' update, 'c' complete).
    void Listen(fl::CallbackList& onUpdate, fl::CallbackList& onComplete) {
        // Both lambdas append to the fixture's one string, so a second widget in the same test
        // adds to the same record. Loops that compare the string therefore clear it for each case.
        onUpdate.AddListener([this] { calls += 'u'; });
        onComplete.AddListener([this] { calls += 'c'; });
    }
    // For tests that care how often a callback ran but not about the order or the number of the
    // others.
    int Count(char c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
    std::string calls;

    const Color kMain{0.2f, 0.6f, 1, 1};
    const Color kUnits{1, 0.8f, 0, 1};
};

// The widget object with the named parts a panel gives it, inactive so fields can be set first.
SceneObject* WidgetObject(const char* name, bool withSlider, bool withFill = true, bool withUnits = true) {
    SceneObject* root = SceneObject::Create(name);
    root->SetActive(false);
    root->AddComponent<fl::RectTransform>();
    if (withSlider) root->AddComponent<fl::Slider>();
    // Repeats the fixture's Child, which is a protected member and out of reach of this free
    // function.
    auto child = [](SceneObject* parent, const char* n) {
        SceneObject* o = SceneObject::Create(n);
        o->AddComponent<fl::RectTransform>();
        o->GetTransform()->SetParent(parent->GetTransform(), false);
        return o;
    };
    // The area is made even when the fill is left out, so the part that is missing is the image
    // itself and not its parent.
    SceneObject* area = child(root, "Fill Area");
    if (withFill) child(area, "FillBackground")->AddComponent<fl::Image>()->SetType(fl::ImageType::Filled);
    if (withUnits) child(root, "Units")->AddComponent<fl::Text>();
    return root;
}

// Gives null when the widget was built without the part, as FillOf does.
fl::Text* UnitsOf(SceneObject* root) {
    fl::Transform* t = root->GetTransform()->Find("Units");
    return t ? t->GetSceneObject()->GetComponent<fl::Text>() : nullptr;
}
fl::Image* FillOf(SceneObject* root) {
    fl::Transform* t = root->GetTransform()->Find("Fill Area/FillBackground");
    return t ? t->GetSceneObject()->GetComponent<fl::Image>() : nullptr;
}

TEST(ProgressUnitsTest, FractionAndPercentTexts) {
    struct Case {
        float value;
        const char* fraction;
        const char* percent;
    };
    // Halves round up: 0.125 gives "0.13" and "13%". Rounding can also run ahead of the value, so
    // 0.999 already reads "1.00" and "100%" though nothing is complete, and 0.004 still reads as
    // zero.
    const Case cases[] = {{0.37f, "0.37", "37%"}, {0, "0.00", "0%"},       {1, "1.00", "100%"},
                          {0.125f, "0.13", "13%"}, {0.999f, "1.00", "100%"}, {0.004f, "0.00", "0%"},
                          {0.5f, "0.50", "50%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char text[16];
        ProgressUnits::Format(c.value, false, text);
        EXPECT_STREQ(text, c.fraction);
        // Writes over the same array, so the fraction has to be checked before this call.
        ProgressUnits::Format(c.value, true, text);
        EXPECT_STREQ(text, c.percent);
    }
}

class ProgressBarTest : public ProgressTest {
protected:
    ProgressBar* Bar(bool reverse = false, bool percent = false, bool display = true) {
        SceneObject* o = WidgetObject("Bar", true);
        auto* bar = o->AddComponent<ProgressBar>();
        bar->isReverse = reverse;
        bar->percentMode = percent;
        bar->displayUnits = display;
        bar->mainColor = kMain;
        bar->unitsColor = kUnits;
        o->SetActive(true);
        // Attached after activation, so the record holds what the test does to the bar and nothing
        // from its waking.
        Listen(bar->OnUpdate, bar->OnComplete);
        return bar;
    }
    static fl::Slider* SliderOf(ProgressBar* b) { return b->GetComponent<fl::Slider>(); }
};

TEST_F(ProgressBarTest, WakesAtTheStartValueDressedInItsColours) {
    struct Case {
        bool reverse, display;
        float start;
        const char* text;
    };
    // A normal bar starts empty at 0 and a reversed one full at 1, and neither counts as completed
    // there. Turning the display off only deactivates the units object; its text is written all
    // the same, as the hidden "1.00" shows.
    for (const Case c : {Case{false, true, 0, "0.00"}, Case{true, false, 1, "1.00"}}) {
        SCOPED_TRACE(c.reverse);
        ProgressBar* b = Bar(c.reverse, false, c.display);
        SceneObject* o = b->GetSceneObject();
        EXPECT_EQ(b->fillValue(), c.start);
        EXPECT_EQ(SliderOf(b)->Value(), c.start);
        EXPECT_EQ(UnitsOf(o)->GetText(), c.text);
        EXPECT_EQ(UnitsOf(o)->GetSceneObject()->ActiveSelf(), c.display);
        EXPECT_EQ(UnitsOf(o)->Color(), kUnits);
        EXPECT_EQ(FillOf(o)->Color(), kMain);
        EXPECT_FALSE(b->IsCompleted());
    }
}

TEST_F(ProgressBarTest, ValuePastTheEndStoresOneCompletesOnceAndKeepsTheSlider) {
    ProgressBar* b = Bar();
    b->SetFillValue(0.4f);
    // The completing value is stored, cut from 1.5 to 1, but not drawn: the slider stays at 0.4
    // and the text at "0.40". It runs the completion callback in place of an update, hence "uc"
    // and not "ucu".
    b->SetFillValue(1.5f);
    EXPECT_EQ(b->fillValue(), 1.0f);
    EXPECT_EQ(SliderOf(b)->Value(), 0.4f);
    EXPECT_EQ(UnitsOf(b->GetSceneObject())->GetText(), "0.40");
    EXPECT_EQ(calls, "uc");
    // Once the bar has completed, another value at or past the end runs neither callback.
    b->SetFillValue(2);
    EXPECT_EQ(calls, "uc");
}

TEST_F(ProgressBarTest, ReversedBarCountsDownAndCompletesAtZeroOrBelow) {
    // The second end lies below the range and must be stored as 0, just like the exact one.
    for (float end : {0.0f, -0.3f}) {
        SCOPED_TRACE(end);
        calls.clear();
        ProgressBar* b = Bar(true);
        b->SetFillValue(0.5f);
        EXPECT_EQ(SliderOf(b)->Value(), 0.5f);
        b->SetFillValue(end);
        EXPECT_EQ(b->fillValue(), 0.0f);
        EXPECT_EQ(SliderOf(b)->Value(), 0.5f);
        EXPECT_EQ(calls, "uc");
        b->SetFillValue(1);  // a full reversed bar is running again, but never completes again
        b->SetFillValue(0);
        // The 1 adds the final 'u' because it is not the end of a reversed bar. The 0 after it
        // adds nothing, as completion has already been reported.
        EXPECT_EQ(calls, "ucu");
    }
}

TEST_F(ProgressBarTest, NumberAsFractionOrPercent) {
    for (bool percent : {false, true}) {
        ProgressBar* b = Bar(false, percent);
        b->SetFillValue(0.37f);
        EXPECT_EQ(UnitsOf(b->GetSceneObject())->GetText(), percent ? "37%" : "0.37");
    }
}

TEST_F(ProgressBarTest, LowerValueAfterCompletionUpdatesButNeverCompletesAgain) {
    ProgressBar* b = Bar();
    b->SetFillValue(1);
    b->SetFillValue(0.5f);
    EXPECT_EQ(SliderOf(b)->Value(), 0.5f);
    b->SetFillValue(1);
    // The first 1 completes the bar, 0.5 updates it, and the second 1 runs nothing. The bar still
    // reports itself completed after having been lowered in between.
    EXPECT_EQ(calls, "cu");
    EXPECT_TRUE(b->IsCompleted());
}

TEST_F(ProgressBarTest, NotANumberIsRefusedAndTheValueKept) {
    ProgressBar* b = Bar();
    b->SetFillValue(0.3f);
    LogCapture log;
    // NaN is refused without being stored or running a callback. The value stays at 0.3, one error
    // names the bar, and the single 'u' belongs to the 0.3.
    b->SetFillValue(std::nanf(""));
    EXPECT_EQ(b->fillValue(), 0.3f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "ProgressBar 'Bar'"), 1);
    EXPECT_EQ(calls, "u");
}

TEST_F(ProgressBarTest, ValueGivenBeforeWakingIsKept) {
    // Built by hand because Bar() activates the object before it returns, which would leave no
    // moment to set a value ahead of waking.
    SceneObject* o = WidgetObject("Bar", true);
    auto* b = o->AddComponent<ProgressBar>();
    b->SetFillValue(0.6f);
    o->SetActive(true);
    // The value set while inactive wins over the start value of 0 that waking would otherwise
    // give.
    EXPECT_EQ(b->fillValue(), 0.6f);
    EXPECT_EQ(SliderOf(b)->Value(), 0.6f);
}

TEST_F(ProgressBarTest, MissingPartsAreNamedAndTheBarGoesOn) {
    // Opened before the object is activated, because the missing parts are reported during waking.
    LogCapture log;
    SceneObject* o = WidgetObject("Bare", false, false, false);
    auto* b = o->AddComponent<ProgressBar>();
    o->SetActive(true);
    // One error each for the slider, the fill image and the units text; the slider's is only
    // counted, not matched by its words.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "\"FillBackground\""), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "\"Units\""), 1);
    Listen(b->OnUpdate, b->OnComplete);
    b->SetFillValue(0.5f);
    b->SetFillValue(1);
    EXPECT_EQ(calls, "uc");
}

class ProgressCircleTest : public ProgressTest {
protected:
    ProgressCircle* Circle(bool percent = false) {
        SceneObject* o = WidgetObject("Circle", false);
        auto* c = o->AddComponent<ProgressCircle>();
        c->percentMode = percent;
        c->displayUnits = true;
        c->mainColor = kMain;
        c->unitsColor = kUnits;
        o->SetActive(true);
        // Attached before the first frame, so the circle's start-up update is part of the record
        // unless a test clears it.
        Listen(c->OnUpdate, c->OnComplete);
        return c;
    }
};

TEST_F(ProgressCircleTest, StartsEmptyBeforeTheFirstFrame) {
    ProgressCircle* c = Circle();
    SceneObject* o = c->GetSceneObject();
    EXPECT_EQ(FillOf(o)->FillAmount(), 1.0f);  // as set in the editor until the start-up
    Step();
    EXPECT_EQ(FillOf(o)->FillAmount(), 0.0f);
    EXPECT_EQ(UnitsOf(o)->GetText(), "0.00");
    EXPECT_EQ(FillOf(o)->Color(), kMain);
    EXPECT_EQ(UnitsOf(o)->Color(), kUnits);
    // The start-up draws the empty circle through an ordinary update, which runs the callback
    // once.
    EXPECT_EQ(calls, "u");
    EXPECT_FALSE(c->IsCompleted());
}

TEST_F(ProgressCircleTest, ValueThatFillsIsShownAndTheNextOneCompletes) {
    ProgressCircle* c = Circle(true);
    Step();
    // Drops the 'u' of the start-up so that only the values below are recorded.
    calls.clear();
    SceneObject* o = c->GetSceneObject();
    c->SetFillValue(0.5f);
    // Unlike the bar, the circle draws the value that fills it and runs a plain update. Completion
    // waits for the next value, whatever that is.
    c->SetFillValue(1);
    EXPECT_EQ(FillOf(o)->FillAmount(), 1.0f);
    EXPECT_EQ(UnitsOf(o)->GetText(), "100%");
    EXPECT_EQ(calls, "uu");
    // The 0.2 runs the completion and the 0.9 runs nothing. Both are stored in fillValue, but
    // neither is drawn, so the image stays full and the text stays at "100%".
    for (float next : {0.2f, 0.9f}) {
        c->SetFillValue(next);
        EXPECT_EQ(FillOf(o)->FillAmount(), 1.0f);
        EXPECT_EQ(c->fillValue(), next);
    }
    EXPECT_EQ(calls, "uuc");
    EXPECT_EQ(UnitsOf(o)->GetText(), "100%");
}

TEST_F(ProgressCircleTest, ValueGivenInTheFrameOfCreationIsNotLost) {
    ProgressCircle* c = Circle();
    // Set before the start-up has run; the first frame must draw this value and not reset it to 0.
    c->SetFillValue(0.3f);
    Step();
    SceneObject* o = c->GetSceneObject();
    EXPECT_EQ(FillOf(o)->FillAmount(), 0.3f);
    EXPECT_EQ(c->fillValue(), 0.3f);
    // Only the absence of a completion is checked, so the number of updates around the start-up is
    // left open.
    EXPECT_EQ(Count('c'), 0);
    EXPECT_EQ(UnitsOf(o)->GetText(), "0.30");
}

TEST_F(ProgressCircleTest, WithoutImageItStillCompletesOnceAfterFilling) {
    LogCapture log;
    SceneObject* o = WidgetObject("Ring", false, false, true);
    auto* c = o->AddComponent<ProgressCircle>();
    o->SetActive(true);
    Listen(c->OnUpdate, c->OnComplete);
    Step();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "\"FillBackground\""), 1);
    c->SetFillValue(1);
    c->SetFillValue(1);
    // Adds nothing to the record: the first 1 filled the circle, the second completed it, and
    // completion runs only once. None of this depends on there being an image to fill.
    c->SetFillValue(1);
    EXPECT_EQ(calls, "uuc");  // the start-up's update, the filling one, then the completion
}

class ProgressDotsTest : public ProgressTest {
protected:
    // Dots whose template is "DotInstanciate" with a first child "Fill" holding the image.
    ProgressDots* Dots(int count, bool withTemplate = true) {
        SceneObject* o = Make("Dots");
        o->SetActive(false);
        o->AddComponent<fl::RectTransform>();
        if (withTemplate) {
            SceneObject* dot = Child(o, "DotInstanciate");
            dot->AddComponent<fl::Image>();
            Child(dot, "Fill")->AddComponent<fl::Image>();
            dot->SetActive(false);  // panels often hide the template
        }
        auto* d = o->AddComponent<ProgressDots>();
        d->numberDot = count;
        d->dotColor = kMain;
        o->SetActive(true);
        // Attached before the first frame, so a callback run while the dots are being made would
        // show up in the record.
        Listen(d->OnUpdate, d->OnComplete);
        return d;
    }
    static std::vector<bool> Filled(ProgressDots* d) {
        std::vector<bool> out;
        for (int i = 0; i < d->DotCount(); ++i) {
            out.push_back(d->GetDot(i)->isEnable);
            // Each call also checks that a dot's image is switched on exactly when the dot counts
            // as filled. EXPECT is used because ASSERT can only appear in a function that returns
            // void.
            EXPECT_EQ(d->GetDot(i)->FillImage()->Enabled(), d->GetDot(i)->isEnable);
        }
        return out;
    }
};

TEST_F(ProgressDotsTest, FirstFrameCopiesTheTemplateAndDestroysIt) {
    ProgressDots* d = Dots(5);
    // A Ref turns false once its object is destroyed, whereas a raw pointer would be left dangling
    // and could not be tested after the frame.
    fl::Ref<fl::Transform> dotTemplate = d->GetTransform()->Find("DotInstanciate");
    Step();
    EXPECT_FALSE(dotTemplate);
    ASSERT_EQ(d->DotCount(), 5);
    // Five children, not six: the copies are there and the template is gone.
    ASSERT_EQ(d->GetTransform()->ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        ProgressDots::Dot* dot = d->GetDot(i);
        EXPECT_EQ(dot->GetSceneObject()->Name(), "dot_" + std::to_string(i));
        // The copies are active even though the template they come from was hidden.
        EXPECT_TRUE(dot->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(dot->GetTransform()->Parent(), d->GetTransform());
        EXPECT_EQ(dot->FillImage()->Color(), kMain);
    }
    EXPECT_EQ(Filled(d), std::vector<bool>(5, false));
    EXPECT_EQ(d->CurrentDot(), 0);
    // Making the dots runs no callback, in contrast to the circle's start-up.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ProgressDotsTest, FiveStepsFillAllAndCompleteOnceBeforeTheLastUpdate) {
    ProgressDots* d = Dots(5);
    Step();
    for (int i = 1; i <= 5; ++i) {
        d->NextStep();
        // After i steps the first i dots are filled; after step 2 that is true, true, false,
        // false, false.
        std::vector<bool> expected(5, false);
        for (int k = 0; k < i; ++k) expected[static_cast<size_t>(k)] = true;
        EXPECT_EQ(Filled(d), expected);
    }
    // The fifth step fills the last dot and runs the completion before its own update, so the
    // string ends in "cu".
    EXPECT_EQ(calls, "uuuucu");
    d->NextStep();  // past the last dot: only the refresh
    EXPECT_EQ(calls, "uuuucuu");
    // The counter equals the number of filled dots and stops at the dot count, even after a sixth
    // step.
    EXPECT_EQ(d->CurrentDot(), 5);
}

TEST_F(ProgressDotsTest, StepBackAfterCompletionDoesNotCompleteAgainUntilReset) {
    ProgressDots* d = Dots(3);
    Step();
    for (int i = 0; i < 3; ++i) d->NextStep();
    // Goes from 3 back to 2 and empties the third dot, but the completed mark stays set. Filling
    // that dot again therefore does not run the completion a second time.
    d->PreviousStep();
    EXPECT_EQ(Filled(d), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(d->IsCompleted());
    d->NextStep();
    EXPECT_EQ(Count('c'), 1);

    calls.clear();
    // Reset empties the dots and also clears the completed mark, so the same three steps can
    // complete again and give "uucu".
    d->Reset();
    EXPECT_TRUE(calls.empty());  // no update on reset
    EXPECT_EQ(Filled(d), std::vector<bool>(3, false));
    EXPECT_FALSE(d->IsCompleted());
    for (int i = 0; i < 3; ++i) d->NextStep();
    EXPECT_EQ(calls, "uucu");
}

TEST_F(ProgressDotsTest, PreviousStepAtTheStartOnlyRefreshes) {
    ProgressDots* d = Dots(2);
    Step();
    d->PreviousStep();
    EXPECT_EQ(d->CurrentDot(), 0);
    EXPECT_EQ(calls, "u");
}

TEST_F(ProgressDotsTest, NoDotsStillDestroysTheTemplateAndStepsOnlyUpdate) {
    ProgressDots* d = Dots(0);
    Step();
    EXPECT_EQ(d->GetTransform()->ChildCount(), 0);
    // With no dots there is nothing to fill and no last dot to reach, so the steps run updates and
    // no completion.
    d->NextStep();
    d->NextStep();
    EXPECT_EQ(calls, "uu");
}

TEST_F(ProgressDotsTest, StepsTakenBeforeTheFirstFrameAreKept) {
    ProgressDots* d = Dots(3);
    // No dots exist yet, so the step is only counted. When the first frame makes the dots, it
    // fills the first one to match.
    d->NextStep();
    Step();
    EXPECT_EQ(d->CurrentDot(), 1);
    EXPECT_EQ(Filled(d), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(d->DotCount(), 3);
}

TEST_F(ProgressDotsTest, BadSetUpIsNamedAndShowsNoDots) {
    struct Case {
        const char* what;
        int count;
        bool withTemplate;
        const char* part;
    };
    // A count out of range is refused as a whole, not cut to the nearest allowed one, so no dots
    // are made. Zero, tested above, is a valid count.
    const Case cases[] = {{"no template", 3, false, "\"DotInstanciate\""},
                          {"negative count", -2, true, "numberDot is -2"},
                          {"absurd count", 5000000, true, "numberDot is 5000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The string belongs to the fixture and would otherwise still hold the previous row's 'u'.
        calls.clear();
        ProgressDots* d = Dots(c.count, c.withTemplate);
        Step();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.part), 1);
        EXPECT_EQ(d->DotCount(), 0);
        // A widget that was set up wrongly must still take a step and report it.
        d->NextStep();
        EXPECT_EQ(calls, "u");
        // Removes the widget so that it is not stepped again alongside the next row's.
        fl::DestroyImmediate(d->GetSceneObject());
    }
}

TEST_F(ProgressDotsTest, StepsCanBeWiredByName) {
    ProgressDots* d = Dots(2);
    Step();
    fl::CallbackList button;
    // The step is found by the text of its name, as in a panel's saved button, so renaming the
    // method would break such wiring.
    button.AddPersistentCall(d, "NextStep");
    button.Invoke();
    EXPECT_EQ(d->CurrentDot(), 1);
}

}  // namespace
