#pragma once
// A clean world per test whose preference store and save folder live in a scratch data folder.
#include "engine/input/InputFeed.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace flow::test {

class GameCoreTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        fl::DataPath::SetOverride(m_Data.Path());
        // The next preference access opens prefs.db inside the scratch folder.
        fl::Prefs::Close();
        fl::test::EngineTest::SetUp();
        fl::InputFeed::Clear();
    }
    void TearDown() override {
        fl::test::EngineTest::TearDown();
        fl::Prefs::Close();
        fl::DataPath::ClearOverride();
    }

    // Closes the store and empties the world, as quitting and starting the program again would.
    static void Restart() {
        fl::Prefs::Close();
        fl::Engine::Get().Reset();
    }

    fl::test::TempDir m_Data;
};

}  // namespace flow::test
