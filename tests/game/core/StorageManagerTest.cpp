/*
 * Checks how StorageManager maps progress, money and switches onto keys in Prefs, by writing
 * through one side and reading through the other. The fixture listens to the static money event
 * for the length of a test and records the values it carries. Reads go through the manager's
 * in-memory values, so several tests change the store directly or restart the game to show that
 * the two agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/Prefs.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/StorageManager.h"

namespace {

using flow::test::GameCoreTest;

class StorageManagerTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // Subscribing goes through the class, not Instance(), so the setup leaves the scene
        // without a manager.
        m_Token = StorageManager::OnMoneyAmountChanged.Add([this](float v) { m_Money.push_back(v); });
    }
    void TearDown() override {
        // The event is static and the handler captures this, so leaving it registered would let a
        // later test call into a dead fixture.
        StorageManager::OnMoneyAmountChanged.Remove(m_Token);
        GameCoreTest::TearDown();
    }
    // Fetched anew on each use, because Restart() takes the manager away and a stored pointer
    // would dangle. The first use creates it.
    StorageManager& Storage() { return *StorageManager::Instance(); }

    fl::HandlerToken m_Token = 0;
    std::vector<float> m_Money;
};

TEST_F(StorageManagerTest, FreshInstallDefaults) {
    EXPECT_EQ(Storage().CurrentLevel(), 0);
    EXPECT_EQ(Storage().HighScoreLevel(), 0);
    EXPECT_EQ(Storage().PlayerMoney(), 0.0f);
    EXPECT_TRUE(Storage().HapticsOn());
    EXPECT_TRUE(Storage().SoundOn());
    // Reading creates no key.
    EXPECT_FALSE(fl::Prefs::HasKey("CurrentLevel"));
    EXPECT_FALSE(fl::Prefs::HasKey("_HapticsOn"));
}

// The high score goes from 3 to 5 with level 5, then stays at 5 while levels 2 and -1 are stored
// unchanged.
TEST_F(StorageManagerTest, CurrentLevelRaisesHighScoreOnlyUpwards) {
    fl::Prefs::SetInt("HighScoreLevel", 3);
    Storage().SetCurrentLevel(5);
    EXPECT_EQ(fl::Prefs::GetInt("CurrentLevel"), 5);
    EXPECT_EQ(fl::Prefs::GetInt("HighScoreLevel"), 5);
    Storage().SetCurrentLevel(2);
    EXPECT_EQ(fl::Prefs::GetInt("CurrentLevel"), 2);
    EXPECT_EQ(fl::Prefs::GetInt("HighScoreLevel"), 5);
    Storage().SetCurrentLevel(-1);
    EXPECT_EQ(Storage().CurrentLevel(), -1);
    EXPECT_EQ(Storage().HighScoreLevel(), 5);
}

// Just a stored 1 reads as on. 2 and -1 read as off, so this is not the usual nonzero test.
TEST_F(StorageManagerTest, SwitchesReadOnlyOneAsTrue) {
    struct Case {
        int stored;
        bool reads;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        fl::Prefs::SetInt("_HapticsOn", c.stored);
        fl::Prefs::SetInt("_SoundOn", c.stored);
        EXPECT_EQ(Storage().HapticsOn(), c.reads) << c.stored;
        EXPECT_EQ(Storage().SoundOn(), c.reads) << c.stored;
    }
    // Starts from 2 so that the 1 found afterwards must have been written by the setter.
    fl::Prefs::SetInt("_HapticsOn", 2);
    Storage().SetHapticsOn(true);
    EXPECT_EQ(fl::Prefs::GetInt("_HapticsOn"), 1);
    Storage().SetHapticsOn(false);
    EXPECT_EQ(fl::Prefs::GetInt("_HapticsOn"), 0);
    Storage().SetSoundOn(false);
    EXPECT_EQ(fl::Prefs::GetInt("_SoundOn"), 0);
    EXPECT_FALSE(Storage().SoundOn());
}

TEST_F(StorageManagerTest, MoneyWriteRaisesTheEventOnceWithTheTotal) {
    Storage().SetPlayerMoney(12.5f);
    EXPECT_EQ(Storage().PlayerMoney(), 12.5f);
    // Comparing the whole list catches a second raise for the same write, which would add an
    // element.
    EXPECT_EQ(m_Money, std::vector<float>{12.5f});
    // Money may go below zero; nothing bounds it.
    Storage().SetPlayerMoney(-3.25f);
    EXPECT_EQ(Storage().PlayerMoney(), -3.25f);
    EXPECT_EQ(m_Money, (std::vector<float>{12.5f, -3.25f}));
    // Raises the event directly, without going through SetPlayerMoney.
    Storage().MoneyAmountChanged(7);
    EXPECT_EQ(m_Money.back(), 7.0f);
}

// The manager keeps its values in memory: writes made beside it must still show.
TEST_F(StorageManagerTest, WritesBesideTheManagerShowInItsReads) {
    // These writes fill the manager's memory first; without them the later reads could pass simply
    // by loading for the first time.
    Storage().SetSoundOn(false);
    Storage().SetPlayerMoney(5.0f);
    EXPECT_FALSE(Storage().SoundOn());
    fl::Prefs::DeleteKey("_SoundOn");
    EXPECT_TRUE(Storage().SoundOn());
    fl::Prefs::SetFloat("PlayerMoney", 9.0f);
    EXPECT_EQ(Storage().PlayerMoney(), 9.0f);
    Storage().SetHapticsOn(false);
    fl::Prefs::DeleteAll();
    EXPECT_TRUE(Storage().HapticsOn());
    EXPECT_EQ(Storage().PlayerMoney(), 0.0f);
}

TEST_F(StorageManagerTest, ProgressSurvivesARestartOverOneDataFolder) {
    Storage().SetCurrentLevel(4);
    Storage().SetPlayerMoney(30.5f);
    Storage().SetHapticsOn(false);
    Storage().SetSoundOn(false);

    Restart();
    // The old manager is gone, so the values below come from a new one that has to get them from
    // the file.
    EXPECT_TRUE(StorageManager::IsInstanceNull());
    EXPECT_EQ(Storage().CurrentLevel(), 4);
    // Not set directly above: SetCurrentLevel(4) stored it along the way.
    EXPECT_EQ(Storage().HighScoreLevel(), 4);
    EXPECT_EQ(Storage().PlayerMoney(), 30.5f);
    EXPECT_FALSE(Storage().HapticsOn());
    EXPECT_FALSE(Storage().SoundOn());
    EXPECT_EQ(fl::Prefs::Store().Path(), m_Data.File("prefs.db"));
}

}  // namespace
