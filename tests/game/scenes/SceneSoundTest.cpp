// The build's scenes heard through a real output device: a coin picked up in flight is audible, and
// with the player's sound switch off the device stays silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "support/SceneInput.h"
#include "support/DiskAudio.h"

namespace {

using fl::Vector2;
using fl::Vector3;

class SceneSoundTest : public flow::test::GameCoreTest {
protected:
    static Vector2 Pixel(const Vector3& world) {
        return fl::test::ScreenPixel(world);
    }
    static void TapUi(const std::string& path) {
        fl::Vector2 centre;
        ASSERT_TRUE(fl::test::UiCentre(path, centre));
        fl::InputFeed::PointerDown(centre);
        Step();
        fl::InputFeed::PointerUp(centre);
        Step();
    }
    // A straight drag from the plane to the ground point (x, z).
    static void DrawTo(RaycastLineDrawer& plane, float x, float z) {
        Vector3 from = plane.GetTransform()->Position();
        from.y = 0;
        const Vector3 to(x, 0, z);
        fl::InputFeed::PointerDown(Pixel(from));
        Step();
        for (int i = 1; i <= 60; ++i) {
            fl::InputFeed::PointerMove(Pixel(Vector3::Lerp(from, to, i / 60.0f)));
            Step();
        }
        fl::InputFeed::PointerUp(Pixel(to));
        Step();
    }
};

struct SwitchCase {
    bool soundOn;
    bool expectSignal;
};

TEST_F(SceneSoundTest, ACoinPickedUpInFlightIsHeardOnlyWhileSoundIsOn) {
    if (!fl::test::DiskAudio::Available()) GTEST_SKIP() << "this SDL cannot write audio to a file";
    for (const SwitchCase c : {SwitchCase{true, true}, SwitchCase{false, false}}) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        Restart();
        fl::test::DiskAudio audio(m_Data.File(c.soundOn ? "on.raw" : "off.raw"));
        ASSERT_TRUE(audio.Open());
        fl::Prefs::SetInt("CurrentLevel", 1);  // two planes, a coin beside the blue one's lane
        fl::SceneManager::LoadScene(0);
        Step(3);
        ASSERT_NE(GameManager::Instance(), nullptr);
        GameManager& game = *GameManager::Instance();
        StorageManager& storage = *StorageManager::Instance();
        // Everything before the flight is played with sound off, so the coin is the first thing heard.
        storage.SetSoundOn(false);
        TapUi("Canvas/SafeArea/StartScreen/Play");
        Level& level = *game.CurrentLevel.Get();
        ASSERT_EQ(level.Planes.size(), 2u);
        DrawTo(*level.Planes[1], 2.5f, 7);  // red, straight to its runway
        const float money = storage.PlayerMoney();
        DrawTo(*level.Planes[0], -4.5f, 0);  // blue, onto the coin
        storage.SetSoundOn(c.soundOn);
        int frames = 0;
        while (storage.PlayerMoney() == money && frames++ < 1000) Step();
        ASSERT_GT(storage.PlayerMoney(), money) << "the blue plane took no coin";
        const std::vector<int16_t> samples = audio.Finish(0.4);
        EXPECT_GT(samples.size(), 8000u) << "the device wrote too little";
        if (c.expectSignal) {
            EXPECT_GT(fl::test::DiskAudio::Peak(samples), 2000);
        } else {
            EXPECT_EQ(fl::test::DiskAudio::Peak(samples), 0);
        }
    }
}

}  // namespace
