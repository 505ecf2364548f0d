// The game scene's UI at the phone and desktop sizes the game ships for: on every screen of the level
// cycle the visible elements stay inside the safe area, no two of them overlap, and none of the Idle
// or in-game panels lies over the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/SafeArea.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/library/util/SafeAreaCanvasHelper.h"

namespace {

using fl::Rect;
using fl::Vector3;

// One graphic as Check compares it. The object is borrowed from the scene and kept for the
// ancestor test; the path serves the failure messages.
struct Element {
    std::string path;
    fl::SceneObject* object;
    Rect rect;
};

// Walks from the object up to the root and puts each parent's name in front, so the Play button
// reads "Canvas/SafeArea/StartScreen/Play", the same form that Find takes in TapPlay.
std::string PathOf(fl::SceneObject* o) {
    std::string path = o->Name();
    for (fl::Transform* t = o->GetTransform()->Parent(); t; t = t->Parent()) path = t->GetSceneObject()->Name() + "/" + path;
    return path;
}

// The walk starts at b's parent, so an object does not count as its own ancestor. The order of the
// arguments matters, which is why Check asks both ways round.
bool IsAncestor(fl::SceneObject* a, fl::SceneObject* b) {
    for (fl::Transform* t = b->GetTransform()->Parent(); t; t = t->Parent())
        if (t->GetSceneObject() == a) return true;
    return false;
}

bool Overlap(const Rect& a, const Rect& b) {
    // Half a pixel of slack keeps rounding at shared edges from counting as overlap. With a ending
    // at x = 100, a neighbour starting at 99.5 passes (99.5 + 0.5 is not below 100), while one
    // starting at 99 overlaps if their y ranges meet as well.
    const float eps = 0.5f;
    return a.XMin() + eps < b.XMax() && b.XMin() + eps < a.XMax() && a.YMin() + eps < b.YMax() && b.YMin() + eps < a.YMax();
}

struct SizeCase {
    int width, height;
    bool notch;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height << (c.notch ? " with a notch" : ""); }

class SceneLayoutTest : public flow::test::GameCoreTest, public ::testing::WithParamInterface<SizeCase> {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // Reset here and again in TearDown, so that a size does not start with class-level state
        // left by the one before it.
        OrvaneLibrary::Helpers::CanvasHelper::ResetClassState();
        const SizeCase c = GetParam();
        // Size, orientation and safe area are set before the test body loads the scene, so the
        // layout is built for this size from its first frame. Without a notch the safe area is the
        // whole screen.
        fl::Screen::SetSize(c.width, c.height);
        const auto orientation = c.width > c.height ? fl::ScreenOrientation::LandscapeLeft : fl::ScreenOrientation::Portrait;
        fl::Screen::SetOrientation(orientation);
        fl::Screen::SetSafeArea(c.notch ? fl::SafeArea::WithNotch(c.width, c.height, orientation)
                                        : Rect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height)));
    }
    void TearDown() override {
        GameCoreTest::TearDown();
        // Input and screen are static state that outlives the fixture, so they are put back for
        // whichever test runs next.
        fl::InputFeed::Clear();
        fl::Screen::ResetToDefaults();
        OrvaneLibrary::Helpers::CanvasHelper::ResetClassState();
    }

    // Every graphic that shows something, with its screen rectangle.
    static std::vector<Element> Visible() {
        std::vector<Element> out;
        fl::SceneObject* canvas = fl::Engine::Get().Find("Canvas");
        // Without a canvas the list is empty, and Check fails on that instead of passing with
        // nothing to compare.
        if (!canvas) return out;
        for (fl::Graphic* g : canvas->GetComponentsInChildren<fl::Graphic>()) {
            // An alpha of 0.01 or less counts as invisible, so a fully faded graphic may lie
            // anywhere.
            if (!g->IsActiveAndEnabled() || g->Color().a <= 0.01f) continue;
            auto* rt = g->GetComponent<fl::RectTransform>();
            if (!rt) continue;
            Vector3 c[4];
            rt->GetWorldCorners(c);
            // Corners 0 and 2 are diagonal. Taking the minimum and maximum keeps width and height
            // positive even when a scale mirrors the element. The result is exact for elements
            // that are not rotated.
            const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
            const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
            out.push_back({PathOf(g->GetSceneObject()), g->GetSceneObject(), Rect(x0, y0, x1 - x0, y1 - y0)});
        }
        return out;
    }

    // A backdrop (a shade over the whole screen) lies behind everything by design.
    static bool IsBackdrop(const Element& e, const Rect& safe) {
        // There is no tolerance here: on a 320 x 480 screen without a notch, a graphic 320 x 480
        // at the origin is a backdrop, but one 319 wide is checked like any other element.
        return e.rect.XMin() <= safe.XMin() && e.rect.YMin() <= safe.YMin() && e.rect.XMax() >= safe.XMax() &&
               e.rect.YMax() >= safe.YMax();
    }

    // The board's outline on screen: the ground's top face seen by the main camera.
    static Rect BoardOnScreen() {
        GameManager* game = GameManager::Instance();
        fl::Transform* ground = game->CurrentLevel->Ground.Get();
        const Vector3 s = ground->LossyScale();
        const Vector3 p = ground->Position();
        // The bounds start inside out, so the first projected corner replaces all four.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the side in x and bit 1 the side in z, which visits the four
            // corners. The ground is taken as one unit wide before scaling and not rotated: a
            // scale of 10 puts its edges 5 to either side of the position.
            const Vector3 corner(p.x + ((i & 1) ? 0.5f : -0.5f) * s.x, p.y, p.z + ((i & 2) ? 0.5f : -0.5f) * s.z);
            const Vector3 q = fl::Camera::Main()->WorldToScreenPoint(corner);
            // The projected corners need not form a rectangle. Their bounding box is at least as
            // large as the board's outline, so the overlap check can only be too strict.
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }

    static void Check(const std::string& screen, bool boardMustBeClear) {
        SCOPED_TRACE(screen);
        const Rect safe = fl::Screen::SafeArea();
        const std::vector<Element> all = Visible();
        // A fatal failure leaves this function but not the test, so the later screens are still
        // checked.
        ASSERT_FALSE(all.empty());
        std::vector<Element> shown;
        for (const Element& e : all)
            if (!IsBackdrop(e, safe)) shown.push_back(e);
        const Rect board = BoardOnScreen();
        for (size_t i = 0; i < shown.size(); ++i) {
            const Element& a = shown[i];
            EXPECT_TRUE(a.rect.XMin() >= safe.XMin() - 0.5f && a.rect.XMax() <= safe.XMax() + 0.5f &&
                        a.rect.YMin() >= safe.YMin() - 0.5f && a.rect.YMax() <= safe.YMax() + 0.5f)
                << a.path << " leaves the safe area";
            if (boardMustBeClear) {
                EXPECT_FALSE(Overlap(a.rect, board)) << a.path << " lies over the board";
            }
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Element& b = shown[j];
                // A label on its button or an icon in its panel overlaps on purpose, so pairs of
                // parent and descendant are left out.
                if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
                EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.path << " overlaps " << b.path;
            }
        }
        // While it is played, the whole board is in view (the win and loss close in on it on purpose).
        if (!boardMustBeClear) return;
        EXPECT_GE(board.XMin(), 0);
        EXPECT_LE(board.XMax(), static_cast<float>(fl::Screen::Width()));
        EXPECT_GE(board.YMin(), 0);
        EXPECT_LE(board.YMax(), static_cast<float>(fl::Screen::Height()));
    }

    static void TapPlay() {
        fl::SceneObject* play = fl::Engine::Get().Find("Canvas/SafeArea/StartScreen/Play");
        ASSERT_NE(play, nullptr);
        Vector3 c[4];
        play->GetComponent<fl::RectTransform>()->GetWorldCorners(c);
        const fl::Vector2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        fl::InputFeed::PointerDown(centre);
        // Press and release get a frame each, so the button sees them as two separate events.
        Step();
        fl::InputFeed::PointerUp(centre);
        Step();
    }
};

TEST_P(SceneLayoutTest, EveryScreenFitsTheSafeAreaWithoutOverlapsOrTextOverTheBoard) {
    fl::SceneManager::LoadScene(0);
    Step(3);
    ASSERT_NE(GameManager::Instance(), nullptr);
    GameManager& game = *GameManager::Instance();
    Step(60);  // the camera settles
    Check("Idle", true);

    TapPlay();
    // A fatal failure inside TapPlay returns only from TapPlay. This assertion stops the test if
    // the tap did not start the level.
    ASSERT_EQ(game.GameState(), GameStates::Playing);
    Step(90);
    Check("Playing", true);

    game.LevelCompleted();
    Step(120);
    Check("Win", false);

    game.Retry();
    Step(60);
    game.LevelFailed();
    Step(120);
    Check("Lose", false);
}

// Test names must be unique and may not hold spaces, so PrintTo's text would not do. The suffix
// tells 1080x2400 from 1080x2400Notch.
std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + (info.param.notch ? "Notch" : "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SceneLayoutTest,
                         ::testing::Values(SizeCase{320, 480, false}, SizeCase{540, 960, false}, SizeCase{720, 1280, false},
                                           SizeCase{1080, 2400, false}, SizeCase{1280, 720, false}, SizeCase{2400, 1080, false},
                                           SizeCase{1080, 2400, true}, SizeCase{2400, 1080, true}),
                         SizeName);

}  // namespace
