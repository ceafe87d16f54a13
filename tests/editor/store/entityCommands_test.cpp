/*
 * Checks the store commands that select, create, move, duplicate, delete and reparent entities and
 * edit their components. Each test drives the shared fixture's store and reads the result back
 * from the active scene, the selection, the dirty flag or the console. Selection changes are not
 * edits and leave the project clean, whereas scene changes go into the undo history. Several tests
 * change project settings or assets first, by copying the current project and handing the copy to
 * `replaceProject`.
 */
#include "shared/types/assets.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

using EntityCommandsTest = StoreTest;

// The second argument of `selectEntity` makes the call additive: an unselected entity is appended
// and a selected one is removed. Without it the entity replaces the whole selection. The active
// collider belongs to the primary entity, so it is gone once another entity or nothing is
// selected.
TEST_F(EntityCommandsTest, SelectEntityFollowsTheSelectionRules) {
    store->selectEntity(child);
    store->setActiveCollider("collider_1");
    store->selectEntity(child);
    EXPECT_EQ(state().activeColliderId, "collider_1"); // re-selecting the primary keeps the collider
    store->selectEntity(other, true);
    EXPECT_EQ(selection(), (Selection{child, other}));
    store->selectEntity(child, true);
    EXPECT_EQ(selection(), Selection{other});
    store->selectEntity(parent);
    EXPECT_EQ(selection(), Selection{parent});
    EXPECT_EQ(state().activeColliderId, std::nullopt);
    store->setActiveCollider("collider_1");
    // No entity at all means that the selection is cleared.
    store->selectEntity(std::nullopt);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(state().activeColliderId, std::nullopt);
    EXPECT_FALSE(state().isDirty);
}

// Order matters, since the first entry can decide what a command works on. Repeats keep their
// first position. In additive mode a group that is partly selected gets its missing members
// appended, and a group that is wholly selected is removed.
TEST_F(EntityCommandsTest, SelectEntitiesDropsRepeatsAndTogglesAllSelected) {
    store->selectEntities({child, other, child});
    EXPECT_EQ(selection(), (Selection{child, other}));
    store->selectEntities({parent, child}, true);
    EXPECT_EQ(selection(), (Selection{child, other, parent}));
    store->selectEntities({other, parent}, true);
    EXPECT_EQ(selection(), Selection{child});
    // An empty additive request must leave the selection alone and not be read as a clear.
    store->selectEntities({}, true);
    EXPECT_EQ(selection(), Selection{child});
}

// With snapping on, each axis goes to the nearest multiple of the grid: for grid 32, 47 / 32 is
// about 1.47 and gives 32, and for grid 10, -16 gives -20 and 24.9 gives 20. With snapping off or
// a grid of 0, values are rounded to one decimal, so 47.26 becomes 47.3. The zero grid takes that
// path because it cannot be divided by.
TEST_F(EntityCommandsTest, MoveEntitySnapsToTheGridOrToOneDecimal) {
    struct Case {
        bool snap;
        double grid;
        Vector2 to;
        Vector2 stored;
    };
    for (const Case& c : {Case{true, 32, {47, -15}, {32, 0}}, Case{false, 32, {47.26, -15.04}, {47.3, -15}},
                          Case{true, 10, {-16, 24.9}, {-20, 20}}, Case{true, 0, {1.26, 2}, {1.3, 2}}}) {
        // The settings are changed on a copy, and each case starts from a freshly opened project.
        auto project = std::make_shared<ProjectData>(*state().project);
        project->settings.gridSize = c.grid;
        store->replaceProject(project);
        store->setSnapEnabled(c.snap);
        store->moveEntity(child, c.to);
        EXPECT_EQ(position(child), c.stored) << c.to.x << "," << c.to.y << " grid " << c.grid;
        // -15 on a grid of 32 rounds to negative zero, which compares equal to 0. The sign bit
        // therefore needs its own check.
        EXPECT_EQ(std::signbit(position(child).y), std::signbit(c.stored.y)) << "no negative zero";
    }
}

// The creating commands return the new id, and the empty entity becomes the selection. The text is
// asked for at (33, 47) and lands on the grid at (32, 32).
TEST_F(EntityCommandsTest, CreatedEntitiesAreSelectedAndAnnounced) {
    const std::string made = store->createEmptyEntity(parent);
    EXPECT_EQ(entity(made).name, "Game Object");
    EXPECT_EQ(entity(made).parentId, parent);
    EXPECT_EQ(selection(), Selection{made});
    EXPECT_EQ(lastConsole().message, "Game Object added to scene");
    EXPECT_EQ(lastConsole().source, "Hierarchy");

    const std::string text = store->createTextEntity("Hello", {33, 47});
    EXPECT_EQ(entity(text).component<TextRendererComponent>()->text, "Hello");
    EXPECT_EQ(position(text), (Vector2{32, 32}));
    EXPECT_EQ(lastConsole().message, "Text added to scene");
    // An unknown parent is raised to the caller as an exception, unlike a failed reparent, which
    // ends up in the console.
    EXPECT_THROW(store->createEmptyEntity("entity_missing"), SceneError);
}

// The name drops just its last extension, so "hero.sheet.png" gives "hero.sheet". The large image
// is scaled by 0.45, from 400 by 200 to 180 by 90, which keeps its proportions, while the small
// one keeps its own size. An unknown asset id behaves like no asset: a 96 by 96 sprite with the
// component's default tint.
TEST_F(EntityCommandsTest, SpriteEntitiesTakeTheirSizeAndNameFromTheAsset) {
    auto project = std::make_shared<ProjectData>(*state().project);
    auto big = std::make_shared<AssetData>();
    big->id = "asset_big";
    big->name = "hero.sheet.png";
    big->type = "image";
    big->width = 400;
    big->height = 200;
    // Copying the large asset carries over its type, so the two differ in id, name and size.
    auto small = std::make_shared<AssetData>(*big);
    small->id = "asset_small";
    small->name = "coin";
    small->width = 20;
    small->height = 30;
    project->assets = {big, small};
    store->replaceProject(project);

    struct Case {
        std::optional<std::string> asset;
        std::string name;
        Vector2 size;
        std::string tint;
    };
    for (const Case& c :
         {Case{"asset_big", "hero.sheet", {180, 90}, "#fefefe"}, Case{"asset_small", "coin", {20, 30}, "#fefefe"},
          Case{std::nullopt, "Sprite", {96, 96}, SpriteRendererComponent{}.tint},
          Case{"asset_gone", "Sprite", {96, 96}, SpriteRendererComponent{}.tint}}) {
        const std::string id = store->createSpriteEntity(c.asset, {40, 40});
        const auto* sprite = entity(id).component<SpriteRendererComponent>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(entity(id).name, c.name);
        EXPECT_EQ(sprite->size, c.size) << c.name;
        EXPECT_EQ(sprite->tint, c.tint);
        EXPECT_EQ(entity(id).parentId, std::nullopt);
        EXPECT_EQ(position(id), (Vector2{32, 32}));
    }
}

// As the child is already part of the parent's subtree, one copy results and the scene grows from
// 3 to 5 entities. The new root is moved by 32 on both axes, from (10, 20) to (42, 52), and every
// copied entity gets the name suffix.
TEST_F(EntityCommandsTest, DuplicatingAParentAndItsChildCopiesTheParentOnce) {
    store->selectEntities({child, parent});
    store->duplicateSelection();
    ASSERT_EQ(selection().size(), 1u);
    const EntityData& copy = entity(selection()[0]);
    EXPECT_EQ(copy.name, "Parent Copy");
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(entity(copy.children[0]).name, "Child Copy");
    EXPECT_EQ(copy.transform()->position, (Vector2{42, 52}));
    EXPECT_EQ(scene()->entities.size(), 5u);
}

TEST_F(EntityCommandsTest, DeleteSelectionRemovesSubtreesAndClearsTheSelection) {
    // Nothing is selected yet, so this must not mark the project as changed.
    store->deleteSelection();
    EXPECT_FALSE(state().isDirty);
    // Removing the parent takes the child with it, so the command has to cope with a selected
    // entity that is already gone.
    store->selectEntities({parent, child});
    store->deleteSelection();
    EXPECT_EQ(scene()->entities.size(), 1u);
    EXPECT_TRUE(selection().empty());
    store->undo();
    EXPECT_EQ(scene()->entities.size(), 3u);
    // The undo step restores the selection together with the entities.
    EXPECT_EQ(selection(), (Selection{parent, child}));
}

TEST_F(EntityCommandsTest, AFailedReparentIsReportedAndChangesNothing) {
    const ProjectPtr before = state().project;
    store->reparentEntity(parent, child);
    // The pointer comparison proves that the failed command did not put even an equal copy of the
    // project in place.
    EXPECT_EQ(state().project, before);
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);
    EXPECT_EQ(lastConsole().message, "An entity cannot be parented to itself or its descendants");
    store->reparentEntity(other, parent);
    EXPECT_EQ(entity(parent).children, (std::vector<std::string>{child, other}));
}

TEST_F(EntityCommandsTest, ComponentCommandsCarryTheirKeysAndKeepTransform) {
    // An entity must keep its Transform, so the request is dropped without making the project
    // dirty.
    store->removeComponent(child, "Transform");
    EXPECT_FALSE(state().isDirty);
    store->addScriptComponent(child, "asset_script");
    store->addScriptComponent(child);
    // Lists script ids in component order, which is what the move and remove commands are checked
    // against.
    const auto scripts = [&] {
        std::vector<std::string> ids;
        for (const ComponentPtr& c : entity(child).components) {
            if (c->type() == "Script") {
                ids.push_back(c->id);
            }
        }
        return ids;
    };
    const std::vector<std::string> added = scripts();
    ASSERT_EQ(added.size(), 2u);
    // An offset of -1 moves the second script one place up, in front of the first.
    store->moveScriptComponent(child, added[1], -1);
    EXPECT_EQ(scripts(), (std::vector<std::string>{added[1], added[0]}));
    store->removeScriptComponent(child, added[0]);
    EXPECT_EQ(scripts(), std::vector<std::string>{added[1]});

    // Two edits of the same component within the window are one step.
    auto script = std::static_pointer_cast<ScriptComponent>(entity(child).components.back()->clone());
    script->enabled = false;
    store->updateComponent(child, script);
    wait(100);
    script = std::static_pointer_cast<ScriptComponent>(script->clone());
    script->enabled = true;
    store->updateComponent(child, script);
    store->undo();
    // The undo must stop before the removal of the other script. `enabled` is back to true, its
    // value before both edits; had they been two steps, one undo would have shown false.
    EXPECT_EQ(scripts(), std::vector<std::string>{added[1]});
    EXPECT_TRUE(entity(child).components.back()->enabled);
}

} // namespace
} // namespace zantu::editor::testing
