/*
 * Exercises scenery and shop components: a coin collected on contact, planes recoloured, ground
 * tiles swapped, a tree that falls, a chest that opens and a paid random unlock. Scenes are built
 * by hand, then the component is triggered by a direct call or by moving a physics body into it,
 * and frames are stepped where the effect takes time. PropsTest supplies child objects and silent
 * effects, while the shop tests build on the game core fixture because they pay through
 * StorageManager. Objects that may be destroyed are watched through fl::Ref, which tests false
 * once its object is gone; the fixtures' plain pointers must not be followed after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"
#include "game/template/ChangeGroundPrefab.h"
#include "game/template/ChestSelect.h"
#include "game/template/Collectible.h"
#include "game/template/ColorChanging.h"
#include "game/template/Shop.h"
#include "game/template/ShopItem.h"
#include "game/template/Tree.h"
#include "support/Near.h"

namespace {

using fl::Vector3;

// Moves the tolerance to the end, where it defaults to 0.001, so that calls can leave it out.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what, float tolerance = 1e-3f) {
    fl::test::ExpectNear(a, b, tolerance, what);
}

class PropsTest : public fl::test::EngineTest {
protected:
    fl::SceneObject* Child(fl::SceneObject* parent, const std::string& name) {
        fl::SceneObject* o = Make(name);
        // With false the child keeps its local placement and not its world one, so it sits at the
        // parent's origin wherever the parent is.
        o->GetTransform()->SetParent(parent->GetTransform(), false);
        return o;
    }
    static fl::ParticleSystem* Effect(fl::SceneObject* o) {
        auto* fx = o->AddComponent<fl::ParticleSystem>();
        // An effect that is silent from the start makes IsPlaying() proof that the component under
        // test played it.
        fx->PlayOnAwake = false;
        fx->Stop(true);  // it started when it was added
        return fx;
    }
};

// ---- Collectible ----

class CollectibleTest : public PropsTest {
protected:
    // A coin at the origin: a collider (trigger or solid), a model and an effect.
    Collectible* Coin(bool trigger) {
        fl::SceneObject* coin = Make("Coin");
        auto* box = coin->AddComponent<fl::BoxCollider>();
        box->SetIsTrigger(trigger);
        model = Child(coin, "Model");
        vfx = Effect(Child(coin, "Sparkle"));
        auto* c = coin->AddComponent<Collectible>();
        c->SetCollectedVFX(vfx);
        c->SetCollider(box);
        c->SetModel(model);
        return c;
    }
    // A body tagged `tag` that passes through the origin along z: kinematic, moved frame by frame, or
    // dynamic, thrown.
    void Pass(const std::string& tag, bool dynamic) {
        fl::SceneObject* o = Make("Visitor");
        o->SetTag(tag);
        // Both kinds of visitor advance 0.1 a frame: the kinematic one is placed from -3 up to -3
        // + 0.1 * 59 = 2.9, the dynamic one covers 5 * 0.02 until something solid stops it. The
        // steps are smaller than its 0.5 box, so it cannot jump over the coin.
        o->GetTransform()->SetPosition({0, 0, -3});
        o->AddComponent<fl::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        auto* body = o->AddComponent<fl::Rigidbody>();
        // Gravity would pull the dynamic body off the line through the origin.
        body->SetUseGravity(false);
        body->SetIsKinematic(!dynamic);
        if (dynamic) body->SetVelocity({0, 0, 5});
        for (int i = 0; i < 60; ++i) {
            if (!dynamic) o->GetTransform()->SetPosition({0, 0, -3 + 0.1f * static_cast<float>(i)});
            Step();
        }
    }
    fl::SceneObject* model = nullptr;
    fl::ParticleSystem* vfx = nullptr;
};

TEST_F(CollectibleTest, OnlyAPlaneCollectsIt) {
    struct Case {
        const char* what;
        bool trigger, dynamic;
        eTags tag;
        bool collected;
    };
    // Trigger rows use a kinematic visitor and solid rows a dynamic one, so both the overlap and
    // the collision route are tried, each with a plane and with an obstacle.
    const Case cases[] = {
        {"plane through the trigger", true, false, eTags::Plane, true},
        {"plane hitting the solid coin", false, true, eTags::Plane, true},
        {"obstacle through the trigger", true, false, eTags::Obstacle, false},
        {"obstacle hitting the solid coin", false, true, eTags::Obstacle, false},
    };
    for (const Case& c : cases) {
        // Every row starts from an empty engine, so an earlier visitor cannot touch the new coin.
        // Coin() must follow at once, as it replaces the model and vfx pointers of the previous
        // row.
        fl::Engine::Get().Reset();
        Collectible* coin = Coin(c.trigger);
        Pass(std::string(TagName(c.tag)), c.dynamic);
        EXPECT_EQ(model->ActiveSelf(), !c.collected) << c.what;
        EXPECT_EQ(vfx->IsPlaying(), c.collected) << c.what;
        EXPECT_EQ(coin->GetComponent<fl::BoxCollider>()->Enabled(), !c.collected) << c.what;
        // The effect sits on a child of the coin, so deactivating the coin would cut the effect
        // off.
        EXPECT_TRUE(coin->GetSceneObject()->ActiveSelf()) << c.what << ": the coin itself stays";
    }
}

// ---- ColorChanging ----

class ColorChangingTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        root = Make("Recolour");
        fl::SceneObject* levelObject = Child(root, "Level");
        levelObject->SetActive(false);  // a level at rest: only its data matters here
        level = levelObject->AddComponent<Level>();
        for (int i = 0; i < 2; ++i) {
            fl::SceneObject* plane = Child(levelObject, "Plane" + std::to_string(i));
            auto* drawer = plane->AddComponent<RaycastLineDrawer>();
            fl::SceneObject* modelObject = Child(plane, "Model");
            drawer->m_PlaneModel = modelObject->GetTransform();
            fl::SceneObject* body = Child(modelObject, "Body");
            // The tag is on a grandchild of the plane, so the search has to go deeper than direct
            // children. Glass, one level further down, checks that a tagged parent does not pass
            // its new material on.
            body->SetTag("CC");
            coloured.push_back(body->AddComponent<fl::MeshRenderer>());
            fl::SceneObject* glass = Child(body, "Glass");  // deeper, untagged
            plain.push_back(glass->AddComponent<fl::MeshRenderer>());
            level->Planes.push_back(drawer);
        }
        // The component sits above the level and is not told about it; FoundLevel() later shows
        // that it found the level by itself, although that object is inactive.
        changer = root->AddComponent<ColorChanging>();
        for (int i = 0; i < 2; ++i) {
            // One material per plane, so that swapped indices would show up in the comparison.
            materials.push_back(fl::Ref<fl::Material>(fl::Material::Create(fl::Shader::Find("Unlit/Color"))));
        }
    }
    fl::SceneObject* root = nullptr;
    Level* level = nullptr;
    ColorChanging* changer = nullptr;
    std::vector<fl::MeshRenderer*> coloured, plain;
    std::vector<fl::Ref<fl::Material>> materials;
};

TEST_F(ColorChangingTest, EveryPlaneGetsItsColourAndItsMaterialOnTaggedParts) {
    // Entries are matched to planes by index: red belongs to plane 0 and blue to plane 1.
    changer->SetNewColors({fl::Color::Red(), fl::Color::Blue()});
    changer->SetNewMaterials(materials);
    fl::LogCapture log;
    changer->ChangeColor();
    EXPECT_EQ(changer->FoundLevel(), level);
    EXPECT_EQ(log.Count(fl::LogLevel::Error, "True"), 2) << "one line per plane";
    EXPECT_EQ(level->Planes[0]->m_LineMaterialColor, fl::Color::Red());
    EXPECT_EQ(level->Planes[1]->m_LineMaterialColor, fl::Color::Blue());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(coloured[static_cast<size_t>(i)]->SharedMaterial(), materials[static_cast<size_t>(i)].Get()) << i;
        // The glass renderers were never given a material, so null means untouched.
        EXPECT_EQ(plain[static_cast<size_t>(i)]->SharedMaterial(), nullptr) << i << ": untagged parts keep theirs";
    }
}

TEST_F(ColorChangingTest, ShortListsLeaveTheLastPlanesAsTheyWereAndSaySo) {
    changer->SetNewColors({fl::Color::Red()});
    changer->SetNewMaterials({});
    fl::LogCapture log;
    changer->ChangeColor();
    EXPECT_EQ(level->Planes[0]->m_LineMaterialColor, fl::Color::Red());
    // White is the colour a drawer starts with, so plane 1 was skipped.
    EXPECT_EQ(level->Planes[1]->m_LineMaterialColor, fl::Color::White());
    EXPECT_EQ(coloured[0]->SharedMaterial(), nullptr);
    // The two lists run out separately: one colour covers plane 0 and is missing for plane 1,
    // while the empty material list already fails at plane 0. That missing material does not keep
    // plane 0 from getting its colour.
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "no colour for plane 1"), 1);
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "no material for plane 0"), 1);
}

// ---- ChangeGroundPrefab ----

TEST_F(PropsTest, ReplacedObjectsKeepTheirPlacement) {
    fl::SceneObject* templateObject = fl::Engine::Get().CreateObject("Grass", fl::Engine::Get().TemplateScene());
    fl::SceneObject* holder = Make("Ground");
    // The holder is moved and scaled on purpose. A copy that took the tile's position as a local
    // one would land at (102, 0, 4) and not at (1, 0, 2).
    holder->GetTransform()->SetPosition({100, 0, 0});
    holder->GetTransform()->SetLocalScale({2, 2, 2});
    std::vector<fl::Ref<fl::SceneObject>> old;
    const Vector3 places[] = {{1, 0, 2}, {-3, 1, 5}};
    for (int i = 0; i < 2; ++i) {
        fl::SceneObject* o = Make("Tile" + std::to_string(i));
        o->GetTransform()->SetPosition(places[i]);
        o->GetTransform()->SetEulerAngles({0, 30.0f * static_cast<float>(i + 1), 0});
        o->GetTransform()->SetLocalScale({0.5f, 1, 3});
        old.emplace_back(o);
    }
    auto* changer = holder->AddComponent<ChangeGroundPrefab>();
    changer->SetNewObject(templateObject);
    changer->SetOldObjects(old);
    changer->SwitchObjects();
    ASSERT_EQ(holder->GetTransform()->ChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(old[static_cast<size_t>(i)]) << "destroyed at once";
        // The copies are expected in the order of the old list, so child i stands where tile i
        // stood.
        fl::Transform* copy = holder->GetTransform()->GetChild(i);
        ExpectNear(copy->Position(), places[i], "position " + std::to_string(i));
        // The local scale is carried over as it is, so under a holder scaled by 2 the copy is
        // twice as large in the world: (1, 2, 6).
        ExpectNear(copy->LocalScale(), {0.5f, 1, 3}, "local scale " + std::to_string(i));
        EXPECT_NEAR(fl::Mathf::DeltaAngle(copy->EulerAngles().y, 30.0f * static_cast<float>(i + 1)), 0, 1e-2f);
    }
}

TEST_F(PropsTest, ReplacingWithoutATemplateOrTheHolderItselfDestroysNothing) {
    fl::SceneObject* holder = Make("Ground");
    fl::SceneObject* tile = Make("Tile");
    auto* changer = holder->AddComponent<ChangeGroundPrefab>();
    changer->SetOldObjects({fl::Ref<fl::SceneObject>(tile)});
    fl::LogCapture log;
    changer->SwitchObjects();
    EXPECT_TRUE(fl::Ref<fl::SceneObject>(tile)) << "no template: kept";
    fl::SceneObject* templateObject = fl::Engine::Get().CreateObject("Grass", fl::Engine::Get().TemplateScene());
    changer->SetNewObject(templateObject);
    // The holder would be the parent of the new copies and also carries the component that is
    // running, so replacing it would destroy both.
    changer->SetOldObjects({fl::Ref<fl::SceneObject>(holder)});
    changer->SwitchObjects();
    EXPECT_TRUE(fl::Ref<fl::SceneObject>(holder)) << "the holder is not replaced";
    // One error for each refused call: first no template, then the holder in the list.
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 2);
}

// ---- Tree ----

class TreeTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        treeObject = Make("Tree");
        treeObject->GetTransform()->SetPosition({0, 0, 0});
        treeObject->AddComponent<fl::BoxCollider>()->SetIsTrigger(true);
        cutObject = Child(treeObject, "Cut");
        // Raised by 1 so that a changed world position is noticeable when the effect is detached
        // from the tree.
        cutObject->GetTransform()->SetLocalPosition({0, 1, 0});
        tree = treeObject->AddComponent<Tree>();
        tree->SetTreeCut(Effect(cutObject));
        tree->SetRotationSpeed(90);
    }
    // A kinematic box walking in along z until it enters the trigger, lying with its up axis along +x.
    void Enter() {
        fl::SceneObject* o = Make("Axe");
        // The direction of the fall is taken from the visitor's up axis, so this one must match
        // the Vector3::Right() that the tests pass to FallRotation.
        o->GetTransform()->SetRotation(fl::Quaternion::FromToRotation(Vector3::Up(), Vector3::Right()));
        o->AddComponent<fl::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        o->AddComponent<fl::Rigidbody>()->SetIsKinematic(true);
        // A tree that falls at once is gone by the end of the frame it was touched in.
        fl::Ref<Tree> ref(tree);
        // Stops at the first sign of contact, either falling or already destroyed; the Ref is
        // tested first because the plain pointer would dangle in the second case. Forty steps run
        // from z = -3 to 0.9, past the tree at the origin.
        for (int i = 0; i < 40 && ref && !ref->IsFalling(); ++i) {
            o->GetTransform()->SetPosition({0, 0, -3 + 0.1f * static_cast<float>(i)});
            Step();
        }
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(!ref || ref->IsFalling());
    }
    fl::SceneObject* treeObject = nullptr;
    fl::SceneObject* cutObject = nullptr;
    Tree* tree = nullptr;
};

TEST_F(TreeTest, FallsAtItsSpeedThenRemovesItselfAndTheEffect) {
    Enter();
    // Taken after Enter() here, which works because at 90 degrees per second the tree outlives the
    // frame of contact.
    fl::Ref<fl::SceneObject> treeRef(treeObject), cutRef(cutObject);
    EXPECT_EQ(cutObject->GetTransform()->Parent(), nullptr) << "the effect is left behind";
    ExpectNear(cutObject->GetTransform()->Position(), {0, 1, 0}, "where it was");
    EXPECT_TRUE(cutObject->GetComponent<fl::ParticleSystem>()->IsPlaying());
    // The same rotation the tree should be turning towards, as the visitor's up axis lies along
    // +x.
    const fl::Quaternion target = Tree::FallRotation(Vector3::Right());
    const float angle = fl::Quaternion::Angle(fl::Quaternion::Identity(), target);
    // 90 degrees per second: the fall takes angle / 90 seconds.
    Step(static_cast<int>(angle / 90.0f / 0.02f) - 2);
    // Has to stop the test on failure, since the next line reads treeObject directly.
    ASSERT_TRUE(treeRef) << "still falling";
    EXPECT_GT(fl::Quaternion::Angle(treeObject->GetTransform()->Rotation(), fl::Quaternion::Identity()), 1.0f);
    // The turn is 90 degrees, so the fall lasts about 1 s or 50 frames of 0.02 s. The 48 or so
    // already run leave it just unfinished, and these four carry it past the end.
    Step(4);
    EXPECT_FALSE(treeRef);
    EXPECT_FALSE(cutRef);
}

TEST_F(TreeTest, FallsOverOnceAndFallsAtOnceWithoutASpeed) {
    // The rotation looking along world down, with a -90 degree turn about its x, keeps the tree's up
    // and turns its forward to the entering object's up laid on the ground; an upright visitor gives
    // no turn at all.
    const fl::Quaternion fall = Tree::FallRotation(Vector3::Right());
    ExpectNear(fall * Vector3::Up(), {0, 1, 0}, "up after the turn");
    ExpectNear(fall * Vector3::Forward(), {1, 0, 0}, "forward after the turn");
    EXPECT_LT(fl::Quaternion::Angle(Tree::FallRotation(Vector3::Up()), fl::Quaternion::Identity()), 1e-3f);
    // At speed 0 a gradual turn would never arrive, so the tree is expected to report one error
    // and finish immediately.
    tree->SetRotationSpeed(0);
    fl::LogCapture log;
    // Taken before Enter(), because this tree may already be gone when that returns.
    fl::Ref<fl::SceneObject> treeRef(treeObject), cutRef(cutObject);
    Enter();
    Step();
    EXPECT_FALSE(treeRef);
    EXPECT_FALSE(cutRef);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 1);
}

// ---- ChestSelect ----

TEST_F(PropsTest, AChestOpens) {
    fl::SceneObject* chest = Make("Chest");
    auto* image = chest->AddComponent<fl::Image>();
    fl::SceneObject* open = Make("Open");
    fl::SceneObject* parti = Make("Sparkles");
    // Both start hidden, so being active afterwards can only come from Chest(), which takes effect
    // without a frame.
    open->SetActive(false);
    parti->SetActive(false);
    auto* select = chest->AddComponent<ChestSelect>();
    select->open = open;
    select->parti = parti;
    select->Chest();
    EXPECT_FALSE(image->Enabled());
    EXPECT_TRUE(open->ActiveSelf());
    EXPECT_TRUE(parti->ActiveSelf());
}

// ---- Shop ----

class ShopTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        fl::SceneObject* t = fl::Engine::Get().CreateObject("Level0", fl::Engine::Get().TemplateScene());
        fl::SceneObject* gmObject = Make("GameManager");
        // Held inactive until Levels is filled, so that the manager wakes with its list complete.
        gmObject->SetActive(false);
        gmObject->AddComponent<GameManager>()->Levels = {t->AddComponent<Level>()};
        gmObject->SetActive(true);
        shopObject = Make("Shop");
        std::vector<fl::Ref<ShopItem>> list;
        for (int i = 0; i < 4; ++i) {
            fl::SceneObject* o = Make("Item" + std::to_string(i));
            auto* bg = o->AddComponent<fl::Image>();
            auto* question = Make("Question" + std::to_string(i))->AddComponent<fl::Image>();
            auto* picture = Make("Picture" + std::to_string(i))->AddComponent<fl::Image>();
            // A locked item shows its question mark and hides its picture. The later tests bring
            // an item back to this state by switching these two objects alone, and IsUnlocked() is
            // expected to follow.
            picture->GetSceneObject()->SetActive(false);
            auto* item = o->AddComponent<ShopItem>();
            item->SetImages(bg, question, picture);
            items.push_back(item);
            backgrounds.push_back(bg);
            questions.push_back(question->GetSceneObject());
            pictures.push_back(picture->GetSceneObject());
            list.emplace_back(item);
        }
        shop = shopObject->AddComponent<Shop>();
        shop->SetItems(list);
        shop->SetColors(kDefault, kHighlight);
        // A fixed seed makes the random draws the same on every run.
        fl::Random::InitState(7);
        Step(4, 0.125f);  // a clean start at 0.5 s
    }
    static float Money() { return StorageManager::Instance()->PlayerMoney(); }
    static void SetMoney(float m) { StorageManager::Instance()->SetPlayerMoney(m); }
    int UnlockedCount() const {
        int n = 0;
        for (ShopItem* i : items) n += i->IsUnlocked();
        return n;
    }

    static constexpr fl::Color kDefault{0.2f, 0.2f, 0.2f, 1};
    static constexpr fl::Color kHighlight{1, 0.8f, 0, 1};
    // Differs from both shop colours. A background painted with it tells, at the next look,
    // whether the shop has coloured it since.
    static constexpr fl::Color kUntouched{0, 0, 0, 0};
    fl::SceneObject* shopObject = nullptr;
    Shop* shop = nullptr;
    std::vector<ShopItem*> items;
    std::vector<fl::Image*> backgrounds;
    std::vector<fl::SceneObject*> questions, pictures;
};

// Frames of 0.125 s keep every time exact: highlights at 0, 1, ... 9 s after the unlock, the unlock at 11 s.
TEST_F(ShopTest, TenHighlightsThenTheLastHighlightedItemUnlocks) {
    SetMoney(450);
    std::vector<float> highlights;
    int lastHighlighted = -1;
    // Records a highlight whenever the shop has painted anything since the last look. Comparing
    // the lit index with the previous one would miss a draw that picks the same item twice in a
    // row.
    auto watch = [&](float t) {
        int lit = -1, litCount = 0;
        bool touched = false;
        for (size_t i = 0; i < backgrounds.size(); ++i) {
            touched |= !(backgrounds[i]->Color() == kUntouched);
            // The comma keeps both updates under the if.
            if (backgrounds[i]->Color() == kHighlight) lit = static_cast<int>(i), ++litCount;
        }
        if (touched) {
            EXPECT_EQ(litCount, 1) << "one item highlighted at " << t;
            highlights.push_back(t);
            lastHighlighted = lit;
            EXPECT_EQ(shop->HighlightedIndex(), lit);
        }
        // Wipes the colours once they are read, so a highlight that lasts several frames is
        // recorded only once.
        for (fl::Image* bg : backgrounds) bg->SetColor(kUntouched);
    };
    // Must come before RandomUnlock(), because the first highlight is painted inside that call and
    // read at time 0.
    for (fl::Image* bg : backgrounds) bg->SetColor(kUntouched);
    shop->RandomUnlock();
    // The price is 200, taken in the call itself: 450 - 200 = 250.
    EXPECT_EQ(Money(), 250);
    watch(0);
    float unlockedAt = -1;
    // 96 frames of 0.125 s make 12 s, one second more than the unlock needs.
    for (int frame = 1; frame <= 12 * 8; ++frame) {
        Step(1, 0.125f);
        const float t = 0.125f * static_cast<float>(frame);
        // Checked before watch(): the unlock paints the item back to its default colour, which
        // watch() would take for a highlight with no item lit, and fail.
        if (unlockedAt < 0 && UnlockedCount() == 1) {
            unlockedAt = t;
            EXPECT_TRUE(backgrounds[static_cast<size_t>(lastHighlighted)]->Color() == kDefault);
            break;
        }
        watch(t);
    }
    EXPECT_EQ(highlights, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FLOAT_EQ(unlockedAt, 11);
    ASSERT_GE(lastHighlighted, 0);
    EXPECT_TRUE(items[static_cast<size_t>(lastHighlighted)]->IsUnlocked()) << "the one highlighted last";
    EXPECT_FALSE(shop->IsAnimating());
}

TEST_F(ShopTest, ThePriceIsTakenWhateverTheBalanceAndEachPaymentRunsItsOwnShow) {
    struct Case {
        const char* what;
        float money;
        int taps;
        float moneyAfter;
    };
    // Each tap costs 200 with no look at the balance: 150 - 200 = -50, and two taps take 400 of
    // the 600.
    const Case cases[] = {
        {"enough", 200, 1, 0},
        {"150 leaves -50", 150, 1, -50},
        {"a second tap during the show charges again", 600, 2, 200},
    };
    for (const Case& c : cases) {
        SetMoney(c.money);
        for (int i = 0; i < c.taps; ++i) shop->RandomUnlock();
        EXPECT_EQ(Money(), c.moneyAfter) << c.what;
        EXPECT_TRUE(shop->IsAnimating()) << c.what;
        // 100 frames are 12.5 s, longer than the 11 s a show takes. Taps in one row start
        // together, so their shows also end together.
        Step(100, 0.125f);  // let every show finish
        EXPECT_FALSE(shop->IsAnimating()) << c.what;
        // Two shows share highlightedIndex and may land on the same item: one or two unlocked.
        EXPECT_GE(UnlockedCount(), 1) << c.what;
        EXPECT_LE(UnlockedCount(), c.taps) << c.what;
        // Reset the items for the next case.
        for (size_t i = 0; i < items.size(); ++i) {
            // Shows the question mark and hides the picture, which is all it takes to count as
            // locked again.
            questions[i]->SetActive(true);
            pictures[i]->SetActive(false);
        }
    }
}

TEST_F(ShopTest, TheDrawIncludesItemsThatAreUnlockedAlready) {
    // With every item unlocked beforehand, any draw must land on one the player already has.
    for (ShopItem* item : items) item->Unlock();
    SetMoney(200);
    shop->RandomUnlock();
    EXPECT_EQ(Money(), 0) << "charged even with nothing new to get";
    Step(100, 0.125f);
    EXPECT_FALSE(shop->IsAnimating());
    EXPECT_EQ(UnlockedCount(), 4);
    const int landed = shop->HighlightedIndex();
    // Both bounds stop the test on failure, as the index is used on the vector right after.
    ASSERT_GE(landed, 0);
    ASSERT_LT(landed, 4);
    // The item landed on loses its highlight at the end even though there was nothing to unlock.
    EXPECT_TRUE(backgrounds[static_cast<size_t>(landed)]->Color() == kDefault);
}

TEST_F(ShopTest, AnInactiveShopTakesNoMoney) {
    fl::LogCapture log;
    SetMoney(300);
    // An inactive object cannot run the show's routine, so a payment taken now would have no show
    // to follow it. The call must refuse before charging and log one error.
    shopObject->SetActive(false);
    shop->RandomUnlock();
    EXPECT_EQ(Money(), 300);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 1);
}

// One payment unlocks one item, however the shop is switched off during the show. Switching only the
// component off leaves its routine running, so the item comes at the show's end; deactivating or
// destroying stops the routine, so the item is handed over at once.
TEST_F(ShopTest, OnePaymentUnlocksOneItemWhenTheShopIsSwitchedOffDuringTheShow) {
    enum class Off { DisableComponent, DeactivateObject, DestroyShop, DisableThenDeactivate, DisableThenDestroy };
    struct Case {
        const char* what;
        Off off;
        bool handedOverAtOnce;
    };
    // The flag describes the first switch-off only. Both combined rows begin by disabling just the
    // component, which leaves the show running, so nothing is handed over at that point.
    const Case cases[] = {
        {"component disabled: the show goes on", Off::DisableComponent, false},
        {"object deactivated", Off::DeactivateObject, true},
        {"shop destroyed", Off::DestroyShop, true},
        {"disabled, then its object deactivated", Off::DisableThenDeactivate, false},
        {"disabled, then destroyed", Off::DisableThenDestroy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < items.size(); ++i) {
            questions[i]->SetActive(true);
            pictures[i]->SetActive(false);
        }
        SetMoney(200);
        shop->RandomUnlock();
        // Eight frames are 1 s, well inside the 11 s show.
        Step(8, 0.125f);
        switch (c.off) {
            case Off::DisableComponent: shop->SetEnabled(false); break;
            case Off::DeactivateObject: shopObject->SetActive(false); break;
            // From here on shop dangles; the end of this row puts a new component in its place.
            case Off::DestroyShop: fl::DestroyImmediate(shop); break;
            case Off::DisableThenDeactivate:
            // Only the first half of the two combined rows; the second half follows after the
            // count below has been checked.
            case Off::DisableThenDestroy: shop->SetEnabled(false); break;
        }
        EXPECT_EQ(UnlockedCount(), c.handedOverAtOnce ? 1 : 0) << "right after switching off";
        if (c.off == Off::DisableThenDeactivate) {
            shopObject->SetActive(false);  // this stops the show, with no disable step
            shopObject->SetActive(true);
            EXPECT_EQ(UnlockedCount(), 0) << "the shop is still switched off";
            shop->SetEnabled(true);  // back on: the stopped show is settled
        }
        // The component is already disabled, so destroying it has to settle the open payment
        // without another disable step.
        if (c.off == Off::DisableThenDestroy) fl::DestroyImmediate(shop);
        // Lasts longer than a full show. The row that only disabled the component gets its item
        // here, and in the other rows a routine that had wrongly survived would have time to
        // unlock a second one.
        Step(100, 0.125f);
        EXPECT_EQ(UnlockedCount(), 1) << "after the show's time has passed";
        // Exactly one charge of 200: handing the item over early neither refunds nor charges
        // again.
        EXPECT_EQ(Money(), 0);
        // These checks go through shop, which two of the rows have destroyed.
        if (c.off != Off::DestroyShop && c.off != Off::DisableThenDestroy) {
            EXPECT_FALSE(shop->IsAnimating());
            // Undoes the row's switch-off so the next one starts with a working shop; for parts
            // that are already on, the calls change nothing.
            shop->SetEnabled(true);
            shopObject->SetActive(true);
        } else {
            // The items outlive the destroyed shop, so the new one only needs its list and colours
            // again.
            shop = shopObject->AddComponent<Shop>();
            std::vector<fl::Ref<ShopItem>> list(items.begin(), items.end());
            shop->SetItems(list);
            shop->SetColors(kDefault, kHighlight);
        }
    }
}

}  // namespace
