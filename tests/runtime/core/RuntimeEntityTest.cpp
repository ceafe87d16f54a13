/*
 * Exercises entity views: light handles made of a scene, an id and shared hooks, which read and
 * change the records of one live scene. Tests act through the views and then look at the records,
 * child lists and root list directly, because a parent link is stored on both sides and the two
 * must agree. Counters filled by the hooks show how often a change was announced. World positions
 * are worked out through the chain of parents, so many expected numbers come from the rig's
 * rotation and scale.
 */
#include "runtime/core/RuntimeEntity.h"

#include "runtimeFixtures.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/text.h"
#include "shared/types/prefab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace zantu::runtime {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

/// Expects `action` to throw a RuntimeError with exactly this text.
void expectRuntimeError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        // Reached when the action returns normally. The failure is not fatal, so the remaining
        // checks of the test still run.
        ADD_FAILURE() << "expected: " << message;
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.what(), message);
    }
}

/// A world with a rig (root at (100, 0), rotated 90 degrees and scaled 2) holding an arm holding a hand,
/// and a separate crate; the views report structure changes and destroyed entities.
class RuntimeEntityTest : public ::testing::Test {
protected:
    RuntimeEntityTest() {
        auto rig = makeEntity("rig", "Rig", {100, 0});
        auto arm = makeEntity("arm", "Arm", {10, 0}, "rig");
        auto hand = makeEntity("hand", "Hand", {5, 0}, "arm");
        auto crate = makeEntity("crate", "Crate", {-50, -50});
        // The accessor gives a const pointer. The cast is acceptable here because the record was
        // just created as a mutable object and the scene has not been built from it yet.
        auto* rigTransform = const_cast<TransformComponent*>(rig->transform());
        rigTransform->rotation = 90;
        rigTransform->scale = {2, 2};
        // The rig's camera follows its own hand: a copy must follow the copied hand.
        auto follow = createCamera2D();
        follow->followTargetId = "hand";
        rig->components.push_back(follow);
        scene = std::make_shared<LiveScene>(*makeScene("scene", "Scene", {rig, arm, hand, crate}));
        auto h = std::make_shared<RuntimeEntityHooks>();
        h->onStructureChanged = [this] { ++structureChanges; };
        // The ids come from an unordered set, so their order in `destroyed` is unspecified and
        // tests must compare them without regard to order.
        h->onEntitiesDestroyed = [this](const std::unordered_set<std::string>& ids) {
            destroyed.insert(destroyed.end(), ids.begin(), ids.end());
        };
        // The member points to const hooks, so the callbacks have to be filled in through `h`
        // before it is assigned.
        hooks = h;
    }

    // A fresh view per call is enough: views of the same id work on the same record, so a change
    // made through one shows in the others.
    RuntimeEntity view(const std::string& id) { return RuntimeEntity(scene, id, hooks); }
    zantu::Vector2 world(const std::string& id) { return view(id).transform().position().value(); }
    std::vector<std::string> roots() { return scene->data().rootEntityIds.toVector(); }

    std::shared_ptr<LiveScene> scene;
    std::shared_ptr<const RuntimeEntityHooks> hooks;
    int structureChanges = 0;
    std::vector<std::string> destroyed;
};

TEST_F(RuntimeEntityTest, SetParentRefusesCycles) {
    // Covers the entity itself, its child and its grandchild, so a check of the direct parent
    // alone would not pass.
    for (const char* target : {"rig", "arm", "hand"}) {
        auto parent = view(target);
        expectRuntimeError([&] { view("rig").setParent(&parent); },
                           "An entity cannot be parented to itself or its descendants");
    }
    // The refusal must come before anything is changed: no hook has fired and the root list is as
    // it was.
    EXPECT_EQ(structureChanges, 0);
    EXPECT_THAT(roots(), ElementsAre("rig", "crate"));
}

TEST_F(RuntimeEntityTest, SetParentKeepsTheLocalTransformSoTheWorldPositionFollows) {
    auto hand = view("hand");
    auto crate = view("crate");
    crate.setParent(&hand);
    EXPECT_EQ(crate.transform().localPosition().value(), (zantu::Vector2{-50, -50}));
    // hand world = (100, 0) + rot90(2 * (15, 0)) = (100, 30); rotated by 90 and scaled by 2 again.
    const zantu::Vector2 w = world("crate");
    // The crate's local (-50, -50) scaled by 2 is (-100, -100); turned by 90 degrees it is (100,
    // -100); added to the hand's (100, 30) it gives (200, -70).
    EXPECT_NEAR(w.x, 200, 1e-9);
    EXPECT_NEAR(w.y, -70, 1e-9);
    EXPECT_THAT(roots(), ElementsAre("rig"));
    EXPECT_THAT(scene->find("hand")->children, ElementsAre("crate"));
    EXPECT_EQ(crate.parent()->id(), "hand");

    // The rig is an ancestor of the crate but not its direct parent, so this call leaves the link
    // alone.
    view("rig").removeChild(crate);
    EXPECT_EQ(crate.parent()->id(), "hand") << "only the parent can let a child go";
    hand.removeChild(crate);
    EXPECT_FALSE(crate.parent().has_value());
    // A released child becomes a root again, at the end of the list.
    EXPECT_THAT(roots(), ElementsAre("rig", "crate"));
    EXPECT_TRUE(scene->find("hand")->children.empty());
}

TEST_F(RuntimeEntityTest, CloneCopiesTheSubtreeBesideTheOriginal) {
    auto arm = view("arm");
    const std::size_t before = scene->size();
    RuntimeEntity copy = arm.clone();
    // Two more records: the arm and the hand below it.
    EXPECT_EQ(scene->size(), before + 2);
    EXPECT_THAT(copy.id(), StartsWith("runtime_entity_"));
    EXPECT_EQ(copy.name(), "Arm Copy");
    EXPECT_EQ(copy.parent()->id(), "rig");
    EXPECT_THAT(scene->find("rig")->children, ElementsAre("arm", copy.id()));
    const auto children = copy.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].name(), "Hand Copy");
    EXPECT_NE(children[0].id(), "hand");
    EXPECT_EQ(children[0].parent()->id(), copy.id());
    // The copy sits under the same parent with the same local values, so its hand lands exactly on
    // the original one.
    EXPECT_EQ(world(children[0].id()), world("hand"));
    EXPECT_THAT(scene->find("arm")->children, ElementsAre("hand"));
    // One notice covers the whole subtree, not one per copied entity.
    EXPECT_EQ(structureChanges, 1);
}

TEST_F(RuntimeEntityTest, CloneOfARootPointsReferencesAtTheCopies) {
    RuntimeEntity copy = view("rig").clone();
    // The copy of a root goes to the end of the root list, after the crate, not right behind the
    // rig.
    EXPECT_THAT(roots(), ElementsAre("rig", "crate", copy.id()));
    const auto* camera = scene->find(copy.id())->component<Camera2DComponent>();
    const std::string copiedHand = copy.children()[0].children()[0].id();
    // A plain field copy would still say "hand" here. References inside the subtree are rewritten
    // to the new ids, while the original camera keeps its target.
    EXPECT_EQ(*camera->followTargetId, copiedHand);
    EXPECT_EQ(*scene->find("rig")->component<Camera2DComponent>()->followTargetId, "hand");
    // The copy's records are its own.
    copy.transform().setLocalPosition({1, 2});
    EXPECT_EQ(scene->find("rig")->transform()->position, (zantu::Vector2{100, 0}));
}

TEST_F(RuntimeEntityTest, InstantiateOfAnEntityRecordCopiesOnlyThatRecord) {
    // This refers to a record inside the scene and is used again after the first instantiate has
    // added an entity, so it relies on records staying where they are as the scene grows.
    const EntityData& arm = *scene->find("arm");
    auto crate = view("crate");
    // A null parent makes the new entity a root, even though the arm's own record names the rig as
    // parent and the call goes through the crate.
    RuntimeEntity instance =
        crate.instantiate(arm, InstantiateOptions{.position = zantu::Vector2{7, 8}, .rotation = 30, .parent = nullptr});
    EXPECT_THAT(instance.id(), StartsWith("runtime_entity_"));
    EXPECT_EQ(instance.name(), "Arm Instance");
    // The arm has a hand in the scene, but a lone record is copied without its children.
    EXPECT_TRUE(instance.children().empty());
    EXPECT_FALSE(instance.parent().has_value());
    EXPECT_EQ(roots().back(), instance.id());
    EXPECT_EQ(instance.transform().localPosition().value(), (zantu::Vector2{7, 8}));
    EXPECT_DOUBLE_EQ(instance.transform().localRotation(), 30);

    RuntimeEntity child = crate.instantiate(
        arm, InstantiateOptions{.position = std::nullopt, .rotation = std::nullopt, .parent = &crate});
    EXPECT_EQ(child.parent()->id(), "crate");
    // Without a position option the record's own local position, (10, 0), is kept; it now counts
    // from the crate.
    EXPECT_EQ(child.transform().localPosition().value(), (zantu::Vector2{10, 0}));
    EXPECT_NE(roots().back(), child.id());
}

TEST_F(RuntimeEntityTest, InstantiateOfAPrefabCopiesItsTree) {
    PrefabData prefab;
    prefab.id = "prefab_coin";
    prefab.name = "Coin";
    prefab.rootEntityId = "coin";
    auto coin = makeEntity("coin", "Coin", {1, 1});
    // makeEntity sets just the parent id. For scene entities makeScene fills in the child lists,
    // but a prefab does not pass through it, so the list is written by hand.
    coin->children.push_back("sparkle");
    prefab.entities = {coin, makeEntity("sparkle", "Sparkle", {0, -4}, "coin")};

    auto crate = view("crate");
    RuntimeEntity root = crate.instantiate(
        prefab, InstantiateOptions{.position = zantu::Vector2{40, 50}, .rotation = 15, .parent = &crate});
    // Prefab instances differ from copied records: their ids begin with "entity_" rather than
    // "runtime_entity_", and the name gets no suffix.
    EXPECT_THAT(root.id(), StartsWith("entity_"));
    EXPECT_EQ(root.name(), "Coin");
    EXPECT_EQ(root.parent()->id(), "crate");
    EXPECT_EQ(root.transform().localPosition().value(), (zantu::Vector2{40, 50}));
    EXPECT_DOUBLE_EQ(root.transform().localRotation(), 15);
    ASSERT_EQ(root.children().size(), 1u);
    const EntityData& sparkle = *scene->find(root.children()[0].id());
    // Below the root too, an instance records which prefab and which entity in it it came from.
    ASSERT_TRUE(sparkle.prefab.has_value());
    EXPECT_EQ(sparkle.prefab->prefabId, "prefab_coin");
    EXPECT_EQ(sparkle.prefab->sourceEntityId, "sparkle");
    EXPECT_THAT(roots(), ElementsAre("rig", "crate"));

    // The message is matched to the character, so both spaces after "Prefab" count.
    expectRuntimeError([&] { crate.instantiate(PrefabData{}); }, "Prefab  has no entities");
}

TEST_F(RuntimeEntityTest, DestroyRemovesTheWholeSubtreeAtOnce) {
    // Both views are taken before the destroy, to show that a view outlives its record and notices
    // that it is gone.
    auto rig = view("rig");
    auto hand = view("hand");
    rig.destroy();
    EXPECT_FALSE(rig.exists());
    EXPECT_FALSE(hand.exists());
    EXPECT_EQ(scene->size(), 1u);
    EXPECT_THAT(roots(), ElementsAre("crate"));
    EXPECT_THAT(destroyed, UnorderedElementsAre("rig", "arm", "hand"));
    // Three entities disappear with a single structure change.
    EXPECT_EQ(structureChanges, 1);
    // The record with the name is gone, so the message falls back on the id that the view itself
    // holds.
    expectRuntimeError([&] { (void)hand.name(); }, "Runtime entity hand no longer exists");
    expectRuntimeError([&] { hand.transform(); }, "Runtime entity hand no longer exists");
}

TEST_F(RuntimeEntityTest, DestroyOfAChildLeavesItsParent) {
    view("arm").destroy();
    // The parent's child list must lose the id as well, or it would point to a record that no
    // longer exists.
    EXPECT_TRUE(scene->find("rig")->children.empty());
    EXPECT_TRUE(view("rig").exists());
    EXPECT_FALSE(view("hand").exists());
}

TEST_F(RuntimeEntityTest, ComponentRulesAndTheirMessages) {
    auto crate = view("crate");
    expectRuntimeError([&] { crate.addComponent(*createTransform()); }, "Crate already has component Transform");
    expectRuntimeError([&] { crate.removeComponent("Transform"); }, "Transform is required and cannot be removed");
    expectRuntimeError([&] { crate.setText("Hi"); }, "Crate does not have a TextRenderer component");

    crate.addComponent(*createTextRenderer("Score"));
    crate.setText("Score: 10");
    EXPECT_EQ(scene->find("crate")->component<TextRendererComponent>()->text, "Score: 10");

    // Colliders and scripts may repeat; removing by id takes only that one.
    const auto first = createBoxCollider2D();
    const auto second = createBoxCollider2D();
    crate.addComponent(*first);
    crate.addComponent(*second);
    EXPECT_EQ(crate.getComponents("BoxCollider2D").size(), 2u);
    crate.removeComponent("BoxCollider2D", first->id);
    ASSERT_EQ(crate.getComponents("BoxCollider2D").size(), 1u);
    EXPECT_EQ(crate.getComponent("BoxCollider2D")->id, second->id);
    // The id matches nothing, yet the component goes: for a type that cannot repeat, the type name
    // decides.
    crate.removeComponent("TextRenderer", "any-id");
    EXPECT_FALSE(crate.hasComponent("TextRenderer"));
    // What remains is the Transform and the second collider.
    EXPECT_EQ(crate.getComponents().size(), 2u);
}

TEST_F(RuntimeEntityTest, ComponentsAreLiveRecords) {
    auto crate = view("crate");
    // The returned reference is to the component held by the scene, not to the argument, so
    // writing to it changes the entity. The cast is unchecked and depends on the type just added.
    auto* text = static_cast<TextRendererComponent*>(&crate.addComponent(*createTextRenderer("A")));
    text->text = "B";
    EXPECT_EQ(static_cast<TextRendererComponent*>(crate.getComponent("TextRenderer"))->text, "B");
}

TEST_F(RuntimeEntityTest, LayersAndTagsAreTrimmed) {
    auto crate = view("crate");
    EXPECT_EQ(crate.layer(), "Default");
    crate.setLayer("  Enemies ");
    EXPECT_EQ(crate.layer(), "Enemies");
    // A blank name becomes "Default" instead of an empty layer.
    crate.setLayer("   ");
    EXPECT_EQ(crate.layer(), "Default");
    EXPECT_EQ(structureChanges, 2);

    crate.addTag(" coin ");
    crate.addTag("coin");
    // A tag that is empty after trimming is dropped, as is the repeated "coin" above.
    crate.addTag("  ");
    crate.addTag("shiny");
    EXPECT_THAT(crate.tags(), ElementsAre("coin", "shiny"));
    EXPECT_TRUE(crate.hasTag("coin"));
    crate.removeTag("coin");
    EXPECT_THAT(crate.tags(), ElementsAre("shiny"));
    EXPECT_EQ(structureChanges, 2) << "tags are not structure";
}

TEST_F(RuntimeEntityTest, TeleportFallsBackToTheTransformWithoutAMovableBody) {
    auto h = std::make_shared<RuntimeEntityHooks>();
    std::vector<std::string> teleported;
    h->teleport = [&](const std::string& id, zantu::Vector2) {
        teleported.push_back(id);
        // True means that a body took the move; for the hand the answer is false, which leaves the
        // move to the transform.
        return id == "crate";
    };
    RuntimeEntity(scene, "crate", h).teleport(1, 2);
    EXPECT_EQ(scene->find("crate")->transform()->position, (zantu::Vector2{-50, -50})) << "the body took the move";
    RuntimeEntity(scene, "hand", h).teleport(100, 0);
    EXPECT_THAT(teleported, ElementsAre("crate", "hand"));
    const zantu::Vector2 w = world("hand");
    // The target is in world space. Since (100, 0) is the rig's origin, the hand's local position
    // must become (-10, 0) to cancel the arm's offset of 10.
    EXPECT_NEAR(w.x, 100, 1e-9);
    EXPECT_NEAR(w.y, 0, 1e-9);
}

TEST_F(RuntimeEntityTest, TransformWritesConvertBetweenWorldAndLocal) {
    auto transform = view("arm").transform();
    // arm: parent rig at (100, 0) rotated 90 and scaled 2; local (10, 0) -> world (100, 20).
    Vector2 position = transform.position();
    EXPECT_NEAR(position.x(), 100, 1e-9);
    EXPECT_NEAR(position.y(), 20, 1e-9);
    // Setting one world coordinate can change both local ones or the other axis. World (80, 20) is
    // (-20, 20) from the rig; turned back by 90 degrees it is (20, 20), and divided by the scale 2
    // it is (10, 10).
    position.setX(80);
    EXPECT_NEAR(transform.localPosition().y(), 10, 1e-9) << "a linked vector writes through";
    EXPECT_NEAR(transform.position().x(), 80, 1e-9);

    transform.setRotation(100);
    // World 100 minus the rig's 90 leaves 10.
    EXPECT_DOUBLE_EQ(transform.localRotation(), 10);
    EXPECT_DOUBLE_EQ(transform.rotation(), 100);
    transform.setScale({4, 1});
    // World scale is divided by the parent's scale axis by axis, 4 / 2 and 1 / 2; the rig's
    // rotation does not swap the axes.
    EXPECT_EQ(transform.localScale().value(), (zantu::Vector2{2, 0.5}));

    transform.localScale().multiply(2);
    EXPECT_EQ(transform.localScale().value(), (zantu::Vector2{4, 1}));

    const zantu::Vector2 point = transform.localToWorld({3, 4});
    const zantu::Vector2 back = transform.worldToLocal(point);
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 4, 1e-9);

    auto crate = view("crate").transform();
    // The target is straight below the crate, 50 further along y, and with y pointing down that
    // direction is 90 degrees.
    crate.lookAt({-50, 0});
    EXPECT_DOUBLE_EQ(crate.rotation(), 90);
    crate.rotate(10);
    EXPECT_DOUBLE_EQ(crate.localRotation(), 100);
    crate.translate({1, 1});
    crate.translate({1, 1}, true);
    // The crate is turned by 100 degrees by now, yet both moves add (1, 1) unturned. For a root,
    // parent space and world space coincide, so the flag makes no difference.
    EXPECT_EQ(crate.position().value(), (zantu::Vector2{-48, -48}));
}

TEST_F(RuntimeEntityTest, EntityWithoutTransformRefusesTransformAccess) {
    EntityData bare;
    bare.id = "bare";
    bare.name = "Bare";
    scene->append(bare);
    // Getting the transform view succeeds here, as the entity exists; the error comes with the
    // first read or write. For a destroyed entity transform() itself throws.
    auto transform = view("bare").transform();
    expectRuntimeError([&] { (void)transform.position(); }, "Bare has no Transform component");
    expectRuntimeError([&] { transform.setLocalRotation(3); }, "Bare has no Transform component");
}

} // namespace
} // namespace zantu::runtime
