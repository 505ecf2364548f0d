// What the lose screen's title says: a crash, or a plane whose path ended before its finish line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameCoreFixture.h"
#include "game/core/Level.h"
#include "game/gameplay/PlaneLevelFixture.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/ui/LoseScreen.h"

namespace {

// How a plane ended: flags as the flight and the contacts leave them.
struct PlaneEnd {
    // With all three flags false the plane is still in flight, which is the state kFlying stands
    // for.
    bool dead = false;
    bool stopped = false;
    bool onFinish = false;
};
constexpr PlaneEnd kCrashed{true, false, false};
constexpr PlaneEnd kShort{false, true, false};
// A plane that got home is stopped too, so being stopped counts as a failure only when the plane
// is not on the finish line.
constexpr PlaneEnd kHome{false, true, true};
constexpr PlaneEnd kFlying{false, false, false};

class LoseScreenTest : public flow::test::GameCoreTest {
protected:
    static Level* MakeLevel(const std::vector<PlaneEnd>& planes) {
        auto* level = Make("Level")->AddComponent<Level>();
        for (const PlaneEnd& end : planes) {
            fl::SceneObject* o = Make("Plane");
            o->GetTransform()->SetParent(level->GetTransform());
            auto* plane = o->AddComponent<RaycastLineDrawer>();
            // The accessor returns a reference to the flag, so a crash can be set directly without
            // flying the plane into anything.
            RaycastLineDrawerAccess::Dead(*plane) = end.dead;
            plane->IsStopped = end.stopped;
            plane->IsOnFinishLine = end.onFinish;
            level->Planes.emplace_back(plane);
        }
        return level;
    }
};

TEST_F(LoseScreenTest, ACrashWinsOverAPlaneThatStoppedShort) {
    struct Case {
        const char* name;
        std::vector<PlaneEnd> planes;
        LoseReason reason;
    };
    // In the fourth row the plane that stopped short comes first. Returning the reason of the
    // first failed plane would give MissedFinish, so all planes must be searched for a crash
    // before a missed finish is reported.
    const Case cases[] = {
        {"no planes", {}, LoseReason::Unknown},
        {"every plane home", {kHome, kHome}, LoseReason::Unknown},
        {"one stopped short", {kHome, kShort}, LoseReason::MissedFinish},
        {"a crash after one stopped short", {kShort, kCrashed}, LoseReason::Crash},
        {"a crash while the other flies on", {kFlying, kCrashed}, LoseReason::Crash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the level and planes of the previous row, so each row is judged in an empty
        // scene.
        fl::Engine::Get().Reset();
        EXPECT_EQ(WhyLevelFailed(MakeLevel(c.planes)), c.reason);
    }
    // No level at all gives the same answer as a level without planes.
    EXPECT_EQ(WhyLevelFailed(nullptr), LoseReason::Unknown);
}

}  // namespace
