/*
 * Exercises the store's copy, paste and prefab commands on a small scene of three entities,
 * "Parent" with its child "Child" beside a separate "Other". Each test sets a selection, runs
 * commands and then reads the resulting state, the new selection and the last console entry.
 * Copied entities live in the store's clipboard, while prefabs live in the project, so prefab
 * changes go through undo and a clipboard copy leaves the project unmodified. The commands work on
 * the current selection, so the selecting call must come first.
 */
#include "engine/prefabs/Prefab.h"
#include "storeTestSupport.h"

#include <set>

namespace zantu::editor::testing {
namespace {

using StoreClipboardTest = StoreTest;

/// The entities of the active scene whose name is `name`.
std::vector<const EntityData*> named(const SceneData& scene, const std::string& name) {
    // Keeps scene order and includes repeated names. The pointers are borrowed from the scene, so
    // they are good for as long as the scene holds those entities.
    std::vector<const EntityData*> found;
    for (const EntityPtr& entity : scene.entities) {
        if (entity->name == name) {
            found.push_back(entity.get());
        }
    }
    return found;
}

// The child lies inside the selected parent's subtree, so it must not become a second clipboard
// entry, even though it was selected first. The one entry holds two entities, and the message
// counts subtrees, not entities.
TEST_F(StoreClipboardTest, CopyingAParentAndItsChildCopiesOneSubtree) {
    store->selectEntities({child, parent});
    store->copySelection();
    ASSERT_EQ(store->clipboard().size(), 1u);
    EXPECT_EQ(store->clipboard()[0]->entities.size(), 2u);
    EXPECT_EQ(lastConsole().message, "1 object copied");
    EXPECT_EQ(lastConsole().source, "Edit");
    EXPECT_FALSE(state().isDirty);

    // Neither of these is an ancestor of the other, so both stay separate entries.
    store->selectEntities({other, child});
    store->copySelection();
    EXPECT_EQ(lastConsole().message, "2 objects copied");
}

// The copied parent sits at (10, 20). The first paste adds 32 to both axes and gives (42, 52); the
// second adds 64 to the original and gives (74, 84). Each paste selects its new root, which is how
// the test gets hold of the new ids.
TEST_F(StoreClipboardTest, PastingTwiceOffsetsBy32And64WithFreshIdsAndNoPrefabLinks) {
    store->selectEntity(parent);
    store->copySelection();
    store->pasteClipboard();
    const Selection first = selection();
    store->pasteClipboard();
    const Selection second = selection();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(position(first[0]), (Vector2{42, 52}));
    EXPECT_EQ(position(second[0]), (Vector2{74, 84}));
    EXPECT_EQ(lastConsole().message, "1 object pasted");

    // A failed insert means that two entities share an id, which would make the parent and child
    // references ambiguous.
    std::set<std::string> ids;
    for (const EntityPtr& entity : scene()->entities) {
        EXPECT_TRUE(ids.insert(entity->id).second);
        EXPECT_FALSE(entity->prefab.has_value()) << entity->name;
    }
    // One original and two pasted children.
    EXPECT_EQ(named(*scene(), "Child").size(), 3u);
    // Each pasted parent lists its own pasted child.
    for (const std::string& root : {first[0], second[0]}) {
        ASSERT_EQ(entity(root).children.size(), 1u);
        EXPECT_EQ(entity(entity(root).children[0]).parentId, root);
    }
}

// The rename and the replacement both happen after the copy, so a clipboard that referred to live
// entities would paste "Renamed" or lose its source. The replacement project uses the same ids,
// which is why `parent` still names a valid target.
TEST_F(StoreClipboardTest, TheClipboardIsACopyThatOutlivesEditsAndProjectReplacement) {
    store->selectEntity(other);
    store->copySelection();
    rename(other, "Renamed");
    store->replaceProject(smallProject());
    store->pasteClipboard(parent);
    ASSERT_EQ(selection().size(), 1u);
    const EntityData& pasted = entity(selection()[0]);
    EXPECT_EQ(pasted.name, "Other");
    EXPECT_EQ(pasted.parentId, parent);
    EXPECT_EQ(entity(parent).children.back(), pasted.id);
    // A paste under a parent must not also be listed as a root, so the count stays at the two
    // original roots.
    EXPECT_EQ(scene()->rootEntityIds.size(), 2u);
}

TEST_F(StoreClipboardTest, PastingAnEmptyClipboardDoesNothing) {
    // Comparing the state value from before and after shows that no new state was published, not
    // even for a console message.
    const EditorStatePtr before = store->stateValue();
    store->pasteClipboard();
    EXPECT_EQ(store->stateValue(), before);
}

using StorePrefabCommandsTest = StoreTest;

TEST_F(StorePrefabCommandsTest, CreatingNeedsASelectionAndUsesTheFirstSelectedEntity) {
    EXPECT_EQ(store->createPrefabFromSelection(), nullptr);
    EXPECT_EQ(lastConsole().message, "Select an object before creating a prefab");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Warning);
    EXPECT_EQ(lastConsole().source, "Prefab");

    // With the child first, the prefab is rooted at the child and the second selected entity is
    // left out.
    store->selectEntities({child, other});
    const PrefabPtr prefab = store->createPrefabFromSelection();
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->rootEntityId, child);
    // The prefab's root is detached from its parent, while the scene's own entity keeps its parent
    // and gains no prefab link.
    EXPECT_EQ(prefab->entities[0]->parentId, std::nullopt);
    EXPECT_EQ(entity(child).parentId, parent);
    EXPECT_FALSE(entity(child).prefab.has_value());
    EXPECT_EQ(lastConsole().message, "Prefab Child created");
    EXPECT_EQ(state().project->prefabs.size(), 1u);
}

TEST_F(StorePrefabCommandsTest, InstancesAreSelectedAndKeepTheirLinkWhenThePrefabGoes) {
    store->selectEntity(parent);
    const PrefabPtr prefab = store->createPrefabFromSelection();
    // An unknown id is answered with an empty result, not with an exception.
    EXPECT_EQ(store->instantiatePrefab("prefab_missing"), std::nullopt);
    const std::optional<std::string> root = store->instantiatePrefab(prefab->id, Vector2{0, 80});
    ASSERT_TRUE(root);
    EXPECT_EQ(selection(), Selection{*root});
    EXPECT_EQ(position(*root), (Vector2{0, 80}));
    EXPECT_EQ(lastConsole().message, "Parent instantiated");
    // Deleting the prefab leaves its instances in the scene with the old prefab id, so undoing the
    // deletion makes that link resolve again.
    store->deletePrefab(prefab->id);
    EXPECT_TRUE(state().project->prefabs.empty());
    ASSERT_TRUE(entity(*root).prefab);
    EXPECT_EQ(entity(*root).prefab->prefabId, prefab->id);
    store->undo();
    EXPECT_EQ(state().project->prefabs.size(), 1u);
}

TEST_F(StorePrefabCommandsTest, TheRoundTripIsUndoneStepByStep) {
    store->selectEntity(parent);
    const PrefabPtr prefab = store->createPrefabFromSelection();
    store->instantiatePrefab(prefab->id, Vector2{100, 0});
    store->instantiatePrefab(prefab->id, Vector2{200, 0});
    // Names are trimmed. One that is blank after trimming is ignored and must not add an undo
    // step, because the second undo below expects to reach the real rename.
    store->renamePrefab(prefab->id, "  Crate  ");
    EXPECT_EQ(state().project->prefabs.front()->name, "Crate");
    store->renamePrefab(prefab->id, " ");
    EXPECT_EQ(state().project->prefabs.front()->name, "Crate");
    store->deletePrefab(prefab->id);

    // Delete, rename, two instances, creation: one undo each, in that order.
    const std::size_t scene0 = 3;
    using Counts = std::pair<std::size_t, std::size_t>; // prefabs, entities
    // Reads the state anew on each call. An instance of the parent brings two entities, so two
    // instances raise the scene from 3 to 7, and each undone instance takes 2 away.
    const auto counts = [&] { return Counts(state().project->prefabs.size(), scene()->entities.size()); };
    EXPECT_EQ(counts(), Counts(0, scene0 + 4));
    store->undo();
    EXPECT_EQ(counts(), Counts(1, scene0 + 4));
    store->undo();
    EXPECT_EQ(state().project->prefabs.front()->name, "Parent");
    store->undo();
    EXPECT_EQ(counts(), Counts(1, scene0 + 2));
    store->undo();
    EXPECT_EQ(counts(), Counts(1, scene0));
    store->undo();
    EXPECT_EQ(counts(), Counts(0, scene0));
}

} // namespace
} // namespace zantu::editor::testing
