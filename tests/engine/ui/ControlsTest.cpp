/*
 * Builds a layout group, a slider and a toggle on one canvas and checks the rectangles, values and
 * events they produce. Layout results and pointer input are read after a Step(), which runs a
 * frame; the slider's value and fill are read straight after the setter. Expected positions are
 * screen pixels with the canvas centre at (500, 400), so a centred track 200 wide runs from x 400
 * to 600.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace fl::test {
namespace {

class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
    }
    // Relies on corner 0 being the bottom-left one.
    static float Left(RectTransform* rt) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        return c[0].x;
    }
    static float Bottom(RectTransform* rt) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        return c[0].y;
    }
    Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, HorizontalLayoutPlacesSlotsSideBySide) {
    // A key panel: 400 x 100 centred, slots of 50 x 50 added as children at run time.
    RectTransform* panel = MakeRect(canvas->GetTransform(), "Keys", {0, 0}, {400, 100});
    auto* layout = panel->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(10);
    layout->SetPadding({5, 5, 0, 0});
    layout->SetChildAlignment(TextAnchor::MiddleCenter);
    std::vector<RectTransform*> slots;
    for (int i = 0; i < 3; ++i) slots.push_back(MakeRect(panel->GetTransform(), "Slot", {0, 0}, {50, 50}));
    Step();
    // Three slots and two gaps make 170 units, centred in the panel that spans 300..700.
    EXPECT_NEAR(Left(slots[0]), 415, 1e-3f);
    // Padding leaves 390 units from x 305, and centring puts half of the spare 220 in front: 305 +
    // 110 = 415. Each later slot starts 50 + 10 further on.
    EXPECT_NEAR(Left(slots[1]), 475, 1e-3f);
    EXPECT_NEAR(Left(slots[2]), 535, 1e-3f);
    EXPECT_NEAR(Bottom(slots[1]), 375, 1e-3f);

    // Upper-left alignment starts at the padding; inactive children take no room.
    layout->SetChildAlignment(TextAnchor::UpperLeft);
    slots[0]->GetSceneObject()->SetActive(false);
    Step();
    // The first active slot now starts at 300 + 5, the next at 305 + 50 + 10. The panel's top is
    // at 450, so a slot 50 high has its bottom at 400.
    EXPECT_NEAR(Left(slots[1]), 305, 1e-3f);
    EXPECT_NEAR(Left(slots[2]), 365, 1e-3f);
    EXPECT_NEAR(Bottom(slots[2]), 400, 1e-3f);

    // Controlling the size shares the inner width out.
    layout->SetControlChildWidth(true);
    layout->SetControlChildHeight(true);
    Step();
    EXPECT_NEAR(slots[1]->Size().x, (390 - 10) / 2.0f, 1e-3f);
    EXPECT_NEAR(slots[1]->Size().y, 100, 1e-3f);
}

TEST_F(ControlsTest, SliderClampsItsValueAndStretchesTheFill) {
    RectTransform* track = MakeRect(canvas->GetTransform(), "Slider", {0, 0}, {200, 20});
    track->GetSceneObject()->AddComponent<Image>();  // the background takes the pointer
    auto* slider = track->GetSceneObject()->AddComponent<Slider>();
    RectTransform* fill = MakeRect(track->GetTransform(), "Fill", {0, 0}, {0, 0});
    fill->GetSceneObject()->AddComponent<Image>();
    slider->SetFillRect(fill);
    int changes = 0;
    slider->OnValueChanged().Add([&](float) { ++changes; });

    slider->SetValue(0.25f);
    EXPECT_EQ(slider->Value(), 0.25f);
    EXPECT_EQ(fill->AnchorMax(), Vector2(0.25f, 1));
    Vector3 c[4];
    fill->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x - c[0].x, 50, 1e-3f);

    slider->SetValue(7);
    EXPECT_EQ(slider->Value(), 1.0f);
    slider->SetValue(-1);
    EXPECT_EQ(slider->Value(), 0.0f);
    // The value is already 0 here, so NaN must neither alter it nor notify: the three changes are
    // 0.25, 1 and 0.
    slider->SetValue(NAN);
    EXPECT_EQ(slider->Value(), 0.0f);
    EXPECT_EQ(changes, 3);

    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.6f);
    EXPECT_EQ(slider->Value(), 4.0f);
    EXPECT_NEAR(slider->NormalizedValue(), 0.4f, 1e-6f);
    slider->SetValueWithoutNotify(5);
    EXPECT_EQ(changes, 4);

    // Pressing the track sets the value under the pointer.
    Step();
    // x 550 is three quarters along the track, which gives 7.5 and rounds to 8. The value is read
    // before the release, so the press alone sets it.
    InputFeed::PointerDown({500 + 50, 400});
    Step();
    EXPECT_EQ(slider->Value(), 8.0f);
    InputFeed::PointerUp({500 + 50, 400});
    Step();
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheck) {
    Image* box = MakeImage(canvas->GetTransform(), "Toggle", {0, 0}, {40, 40});
    auto* toggle = box->GetSceneObject()->AddComponent<Toggle>();
    Image* check = MakeImage(box->GetTransform(), "Check", {0, 0}, {30, 30});
    // The check lies over the box; without this the pointer would hit the check first.
    check->SetRaycastTarget(false);
    toggle->SetCheckGraphic(check);
    std::vector<bool> seen;
    toggle->OnValueChanged().Add([&](bool on) { seen.push_back(on); });
    Step();
    EXPECT_TRUE(check->Enabled());
    InputFeed::PointerDown({500, 400});
    Step();
    InputFeed::PointerUp({500, 400});
    Step();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->Enabled());
    toggle->SetIsOn(true);
    // Setting the value it already has raises no event, hence a single true after the click's
    // false.
    toggle->SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    toggle->SetInteractable(false);
    InputFeed::PointerDown({500, 400});
    Step();
    InputFeed::PointerUp({500, 400});
    Step();
    EXPECT_TRUE(toggle->IsOn());
}

}  // namespace
}  // namespace fl::test
