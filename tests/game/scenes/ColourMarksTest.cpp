// The colour-blind setting in the build's scenes: with it on, every plane and its landing pad carry
// the same shape, a different one per colour; switched off, the shapes go.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/ComponentSearch.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/ui/ColourMark.h"
#include "game/ui/SettingToggle.h"

namespace {

class ColourMarksTest : public flow::test::GameCoreTest {
protected:
    // Gives the sprite that is really visible on the object or its children, or null when the
    // object, the mark or its renderer is missing or the renderer is inactive. Callers compare the
    // pointers, so "same shape" means the same sprite object.
    static const fl::Sprite* Shown(fl::SceneObject* o) {
        ColourMark* mark = o ? o->GetComponentInChildren<ColourMark>() : nullptr;
        if (!mark || !mark->m_Renderer || !mark->m_Renderer->IsActiveAndEnabled()) return nullptr;
        return mark->m_Renderer->Sprite();
    }
};

TEST_F(ColourMarksTest, PlanesAndTheirPadsShareAShapeOfTheirColourWhileTheSettingIsOn) {
    fl::Prefs::SetInt("CurrentLevel", 8);  // one plane of each colour
    // Both prefs are written before the scene loads, so the level comes up with the setting
    // already on.
    fl::Prefs::SetInt("_ColourBlindOn", 1);
    fl::SceneManager::LoadScene(0);
    Step(5);
    ASSERT_NE(GameManager::Instance(), nullptr);
    Level* level = GameManager::Instance()->CurrentLevel.Get();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Planes.size(), 4u);
    std::set<const fl::Sprite*> shapes;
    for (const auto& plane : level->Planes) {
        SCOPED_TRACE(plane->GetSceneObject()->Name());
        const fl::Sprite* onPlane = Shown(plane->GetSceneObject());
        ASSERT_NE(onPlane, nullptr);
        EXPECT_EQ(Shown(plane->FinishLineObject()), onPlane) << "the pad shows another shape than its plane";
        shapes.insert(onPlane);
    }
    // The set keeps each sprite once, so four planes give four entries only if no two share one.
    EXPECT_EQ(shapes.size(), 4u) << "two colours share a shape";

    // Switched off while the level runs: the marks must go within one frame, without loading the
    // scene again.
    SettingToggle::Write(ePlayerSetting::ColourBlind, false);
    Step();
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(fl::Prefs::GetInt("_ColourBlindOn", -1), 0);
    for (const auto& plane : level->Planes) {
        EXPECT_EQ(Shown(plane->GetSceneObject()), nullptr);
        EXPECT_EQ(Shown(plane->FinishLineObject()), nullptr);
    }
}

}  // namespace
