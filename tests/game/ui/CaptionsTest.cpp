/*
 * Checks the money and level captions and the settings switches against the stored player data
 * they show. The caption tests change the store, directly or through the game manager, and read
 * the label text back, switching the object off and on to see when a caption refreshes. The switch
 * tests share one image with a button on a canvas; they tap its centre and then compare the stored
 * setting with the sprite. References are assigned while the object is inactive, because the
 * components put them to use when enabled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/core/StorageManager.h"
#include "game/ui/LevelText.h"
#include "game/ui/MoneyText.h"
#include "game/ui/SettingToggle.h"
#include "game/ui/TogVib.h"
#include "game/ui/ScreensFixture.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;

class CaptionsTest : public screens::test::ScreensTest {
protected:
    static StorageManager* Storage() { return StorageManager::Instance(); }
    static fl::RichTextLabel* Label(const std::string& name = "Label") { return Make(name)->AddComponent<fl::RichTextLabel>(); }
};

struct MoneyCase {
    float money;
    const char* shown;
};

TEST_F(CaptionsTest, MoneyIsShownInTheGeneralNumberFormat) {
    // Seven significant digits are kept: 1234567 fits as it is, while 12345678 is rounded to
    // 1.234568E+07. Small values stay in plain notation down to 0.0001 and switch to an exponent
    // at 0.00001. The same rounding hides float error, so 0.1f reads 0.1.
    const MoneyCase cases[] = {
        {12.5f, "12.5"},       {150, "150"},           {0, "0"},
        {-200, "-200"},        {0.1f, "0.1"},          {1234567, "1234567"},
        {12345678, "1.234568E+07"}, {0.0001f, "0.0001"}, {0.00001f, "1E-05"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"}, {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const MoneyCase& c : cases) EXPECT_EQ(MoneyText::Format(c.money), c.shown) << c.money;
}

TEST_F(CaptionsTest, TheMoneyLabelFollowsTheGameManagersMoneyEventWhileEnabled) {
    GameManager* game = StartGame();
    Storage()->SetPlayerMoney(12.5f);
    fl::RichTextLabel* label = Label();
    fl::SceneObject* o = Make("Money");
    o->SetActive(false);
    o->AddComponent<MoneyText>()->m_MoneyText = label;
    o->SetActive(true);
    // No money event has been raised since the label was set, so the text comes from enabling
    // alone.
    EXPECT_EQ(label->GetText(), "12.5");

    // UpdateMoney adds its argument to the stored amount: 12.5 + 150 = 162.5, and later 162.5 -
    // 100 = 62.5.
    game->UpdateMoney(150);
    EXPECT_EQ(label->GetText(), "162.5");

    o->SetActive(false);
    game->UpdateMoney(-100);
    EXPECT_EQ(label->GetText(), "162.5");
    o->SetActive(true);  // catches up when shown again
    EXPECT_EQ(label->GetText(), "62.5");

    // A stored value that is no number is shown as such, reported, and left in the store.
    Storage()->SetPlayerMoney(std::numeric_limits<float>::quiet_NaN());
    LogCapture log;
    // Adding 0 keeps the NaN as it is and still raises the event that refreshes the label.
    game->UpdateMoney(0);
    EXPECT_EQ(label->GetText(), "NaN");
    EXPECT_EQ(log.Count(LogLevel::Warning, "MoneyText 'Money': the stored money is not a finite number"), 1);
}

TEST_F(CaptionsTest, TheLevelLabelsShowTheStoredLevelFromOneAndRefreshOnlyWhenEnabled) {
    // The stored level counts from 0 and the caption from 1, so a stored 4 reads "Level 5".
    Storage()->SetCurrentLevel(4);
    fl::RichTextLabel* rich = Label("Rich");
    auto* plain = Make("Plain")->AddComponent<fl::Text>();
    fl::SceneObject* o = Make("LevelCaption");
    o->SetActive(false);
    auto* caption = o->AddComponent<LevelText>();
    caption->m_LevelText = rich;
    caption->m_LevelText2 = plain;
    o->SetActive(true);
    EXPECT_EQ(rich->GetText(), "Level 5");
    EXPECT_EQ(plain->GetText(), "Level 5");

    Storage()->SetCurrentLevel(5);
    EXPECT_EQ(rich->GetText(), "Level 5");  // no following
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(rich->GetText(), "Level 6");

    // Either label may be missing.
    caption->m_LevelText = nullptr;
    Storage()->SetCurrentLevel(6);
    LogCapture log;
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(plain->GetText(), "Level 7");
    caption->m_LevelText2 = nullptr;
    o->SetActive(false);
    o->SetActive(true);
    // A missing label is passed over in silence, both with one label gone and with both gone. The
    // switches below do report their missing references.
    EXPECT_EQ(log.Entries().size(), 0u);
}

class TogVibTest : public CaptionsTest {
protected:
    void SetUp() override {
        CaptionsTest::SetUp();
        // Both sprites use the same white texture, so the tests tell them apart by pointer and not
        // by looks.
        m_OnSprite = fl::Sprite::Create(fl::Texture2D::White());
        m_OffSprite = fl::Sprite::Create(fl::Texture2D::White());
        fl::Canvas* canvas = MakeCanvas();
        m_Image = MakeImage(canvas->GetTransform(), "Vibration", {0, 0});
        fl::SceneObject* o = m_Image->GetSceneObject();
        m_Button = o->AddComponent<fl::Button>();
        // The object goes inactive before the toggle is added, so the toggle is not enabled until
        // its button, image and sprites are set.
        o->SetActive(false);
        m_Toggle = o->AddComponent<TogVib>();
        m_Toggle->m_ButtonSprite = m_Image;
        m_Toggle->m_Button = m_Button;
        m_Toggle->m_OnSprite = m_OnSprite.get();
        m_Toggle->m_OffSprite = m_OffSprite.get();
    }
    // The frame after activation lets the button and its layout start up before a test taps it.
    void Show() {
        m_Image->GetSceneObject()->SetActive(true);
        Step();
    }
    // The image sits at (0, 0) on the canvas, so a click there lands on its button.
    void Tap() { Click(At({0, 0})); }

    // The fixture owns the sprites, while the toggles are given raw pointers to them. They must
    // stay alive for as long as a toggle can show them.
    std::unique_ptr<fl::Sprite> m_OnSprite, m_OffSprite;
    fl::Image* m_Image = nullptr;
    fl::Button* m_Button = nullptr;
    TogVib* m_Toggle = nullptr;
};

TEST_F(TogVibTest, ShowsTheStoredSettingAndATapInvertsItTwoTapsReturn) {
    Storage()->SetHapticsOn(false);
    Show();
    EXPECT_EQ(m_Image->Sprite(), m_OffSprite.get());
    Tap();
    EXPECT_TRUE(Storage()->HapticsOn());
    EXPECT_EQ(m_Image->Sprite(), m_OnSprite.get());
    Tap();
    EXPECT_FALSE(Storage()->HapticsOn());
    EXPECT_EQ(m_Image->Sprite(), m_OffSprite.get());
}

// The other switches work the same way, each on its own setting, and leave the haptics switch alone.
TEST_F(TogVibTest, TheSoundAndColourBlindTogglesInvertTheirOwnSettingOnly) {
    struct Case {
        ePlayerSetting setting;
        // Pointers to members let one loop read and write a different setting for each row.
        bool (StorageManager::*read)() const;
        void (StorageManager::*write)(bool);
    };
    const Case cases[] = {
        {ePlayerSetting::Sound, &StorageManager::SoundOn, &StorageManager::SetSoundOn},
        {ePlayerSetting::ColourBlind, &StorageManager::ColourBlindOn, &StorageManager::SetColourBlindOn},
    };
    fl::SceneObject* o = m_Image->GetSceneObject();
    // The haptics toggle shares this button and image. Left enabled, it would answer the same taps
    // and change both its own setting and the sprite.
    m_Toggle->SetEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        o->SetActive(false);
        auto* toggle = o->AddComponent<SettingToggle>();
        toggle->m_Setting = c.setting;
        toggle->m_ButtonSprite = m_Image;
        toggle->m_Button = m_Button;
        toggle->m_OnSprite = m_OnSprite.get();
        toggle->m_OffSprite = m_OffSprite.get();
        (Storage()->*c.write)(true);
        // Set to on as a control: if the first tap reached the haptics setting as well, it would
        // read off afterwards.
        Storage()->SetHapticsOn(true);
        Show();
        EXPECT_EQ(m_Image->Sprite(), m_OnSprite.get());
        Tap();
        EXPECT_FALSE((Storage()->*c.read)());
        EXPECT_TRUE(Storage()->HapticsOn());
        EXPECT_EQ(m_Image->Sprite(), m_OffSprite.get());
        Tap();
        EXPECT_TRUE((Storage()->*c.read)());
        EXPECT_EQ(m_Image->Sprite(), m_OnSprite.get());
        // Removed before the next row, whose toggle listens to the same button; otherwise a single
        // tap would work two switches.
        fl::DestroyImmediate(toggle);
    }
}

TEST_F(TogVibTest, ATurnedOffToggleNeitherActsNorStripsOtherListenersOfItsButton) {
    // The haptics setting is on from the start without this test writing it, so a tap that got
    // through to the toggle would show as off.
    Show();
    int others = 0;
    m_Button->OnClick().AddListener([&others] { ++others; });
    m_Toggle->SetEnabled(false);
    Tap();
    EXPECT_TRUE(Storage()->HapticsOn());  // the toggle did not act
    EXPECT_EQ(others, 1);                 // and the other listener is still there

    // Turned on again it acts once per tap, not once per time it was enabled.
    m_Toggle->SetEnabled(true);
    m_Toggle->SetEnabled(false);
    m_Toggle->SetEnabled(true);
    Tap();
    EXPECT_FALSE(Storage()->HapticsOn());
    EXPECT_EQ(others, 2);
}

TEST_F(TogVibTest, AMissingReferenceIsReportedAndNothingBreaks) {
    m_Toggle->m_Button = nullptr;
    m_Toggle->m_ButtonSprite = nullptr;
    // The capture opens before Show so that it covers the toggle being enabled as well as the tap.
    // Each missing reference must be reported once over both.
    LogCapture log;
    Show();
    // The image still has its button and takes the tap, but the toggle was never connected to it,
    // so the setting stays on.
    Tap();
    EXPECT_EQ(log.Count(LogLevel::Error, "TogVib 'Vibration' has no m_Button to listen to"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "TogVib 'Vibration' has no m_ButtonSprite to show the setting"), 1);
    EXPECT_TRUE(Storage()->HapticsOn());
}

}  // namespace
