/*
 * Checks how the store records, merges, undoes and redoes changes. Edits with the same key join
 * one step while the pauses between them are at most 500 ms, and a transaction guard joins
 * whatever happens during its life. `wait` puts time between edits, so the tests use it to choose
 * between merging and a new step. Undo and redo swap whole snapshots of project and selection, and
 * the dirty flag follows from whether the current project is the saved one. Replacing the project
 * starts a new history.
 */
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

using StoreHistoryTest = StoreTest;

// The window runs from the latest edit, not from the first: the edits at 0, 200 and 700 ms form
// one step although they span more than 500 ms. The edit at 1201 ms comes 501 ms after the
// previous one and opens a second step, and the other entity's rename opens a third.
TEST_F(StoreHistoryTest, SameKeyEditsWithinTheWindowMergeAndAPauseStartsANewStep) {
    rename(child, "C");
    wait(200);
    rename(child, "Ch");
    wait(500);
    rename(child, "Chi"); // exactly 500 ms later still merges
    wait(501);
    rename(child, "Chil");
    wait(10);
    rename(other, "O"); // another field starts a new step at once
    EXPECT_TRUE(state().isDirty);

    store->undo();
    EXPECT_EQ(entity(other).name, "Other");
    EXPECT_EQ(entity(child).name, "Chil");
    store->undo();
    EXPECT_EQ(entity(child).name, "Chi");
    store->undo();
    EXPECT_EQ(entity(child).name, "Child");
    EXPECT_FALSE(state().canUndo);
    EXPECT_TRUE(state().canRedo);
}

// Both entities are created with no pause between them, yet one undo removes just the second and
// leaves 3 + 1 entities.
TEST_F(StoreHistoryTest, ChangesWithoutAKeyNeverMerge) {
    store->createEmptyEntity();
    store->createEmptyEntity();
    store->undo();
    EXPECT_EQ(scene()->entities.size(), 4u);
}

TEST_F(StoreHistoryTest, OnlyTheLast100ChangesCanBeUndone) {
    // The pause of 1000 ms keeps the moves apart, which gives 101 steps for x = 32, 64 and so on
    // up to 3232.
    for (int i = 0; i < 101; ++i) {
        store->moveEntity(other, {static_cast<double>(32 * (i + 1)), 0});
        wait(1000);
    }
    int undone = 0;
    while (state().canUndo) {
        store->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    // The oldest step was dropped, so undo ends at the result of the first move and not at the
    // starting position.
    EXPECT_EQ(position(other).x, 32);
}

TEST_F(StoreHistoryTest, ATransactionIsOneStepAndAnEmptyOneLeavesNone) {
    {
        // Each pause would start a new step on its own; the open guard is what holds the five
        // moves together. The step ends when the guard leaves its block.
        const HistoryTransaction drag = store->transaction();
        for (int x = 1; x <= 5; ++x) {
            store->moveEntity(child, {x * 64.0, 0});
            wait(1000);
        }
        EXPECT_TRUE(store->inHistoryTransaction());
    }
    EXPECT_FALSE(store->inHistoryTransaction());
    EXPECT_TRUE(state().canUndo);
    store->undo();
    EXPECT_EQ(position(child), (Vector2{0, 0}));
    EXPECT_FALSE(state().canUndo);

    store->redo();
    // Redo goes straight to the last position, 5 * 64 = 320, without the positions in between.
    EXPECT_EQ(position(child), (Vector2{320, 0}));
    { const HistoryTransaction empty = store->transaction(); }
    // Had the empty transaction left a step, this undo would have used it up and the child would
    // still be at 320.
    store->undo();
    EXPECT_EQ(position(child), (Vector2{0, 0}));
}

TEST_F(StoreHistoryTest, NestedTransactionsCloseOnlyWithTheOutermostGuard) {
    // An optional lets the test end the outer guard at a chosen point, before the end of the
    // function.
    std::optional<HistoryTransaction> outer(store->transaction());
    store->moveEntity(child, {64, 0});
    {
        // Code run inside a gesture may open its own transaction: closing it must not end the gesture.
        const HistoryTransaction inner = store->transaction();
        store->createEmptyEntity();
    }
    EXPECT_TRUE(store->inHistoryTransaction());
    // The pause is longer than the merge window, so the next move can join the step just because
    // the outer guard is still open.
    wait(1000);
    store->moveEntity(child, {128, 0});
    outer.reset();
    EXPECT_FALSE(store->inHistoryTransaction());

    store->undo();
    EXPECT_EQ(position(child), (Vector2{0, 0}));
    // The entity made under the inner guard goes away in the same undo as both moves.
    EXPECT_EQ(scene()->entities.size(), 3u);
    EXPECT_FALSE(state().canUndo);
}

TEST_F(StoreHistoryTest, AMovedGuardEndsTheStepOnceAndAGuardFromBeforeAReplacementEndsNothing) {
    HistoryTransaction first = store->transaction();
    // Moving the guard hands over the duty to end the transaction, so exactly one of the two may
    // close it.
    HistoryTransaction moved = std::move(first);
    store->moveEntity(child, {64, 0});
    first.close(); // moved from: nothing to end
    EXPECT_TRUE(store->inHistoryTransaction());
    moved.close();
    EXPECT_FALSE(store->inHistoryTransaction());

    // This guard belongs to the history that the replacement discards. If ending it counted
    // against the new history, it would close the transaction that `fresh` has just opened.
    std::optional<HistoryTransaction> stale(store->transaction());
    store->replaceProject(smallProject());
    const HistoryTransaction fresh = store->transaction();
    stale.reset();
    EXPECT_TRUE(store->inHistoryTransaction());
}

TEST_F(StoreHistoryTest, ANewChangeAfterUndoEmptiesRedo) {
    rename(child, "A");
    store->undo();
    EXPECT_TRUE(state().canRedo);
    rename(other, "B");
    EXPECT_FALSE(state().canRedo);
    // With redo emptied, this call changes nothing. Bringing back "A" here would also throw away
    // the other entity's rename.
    store->redo();
    EXPECT_EQ(entity(child).name, "Child");
}

// The snapshot for undo is taken at the rename, while the child is selected. The one for redo is
// taken at the undo, while the other entity is selected.
TEST_F(StoreHistoryTest, UndoAndRedoRestoreTheSelectionOfTheirSnapshot) {
    store->selectEntity(child);
    rename(child, "Renamed");
    store->selectEntity(other);
    store->undo();
    EXPECT_EQ(selection(), Selection{child});
    EXPECT_EQ(entity(child).name, "Child");
    store->redo();
    EXPECT_EQ(entity(child).name, "Renamed");
    EXPECT_EQ(selection(), Selection{other});
}

TEST_F(StoreHistoryTest, AnEditRightAfterUndoDoesNotMergeIntoTheUndoneStep) {
    rename(child, "A");
    wait(1000);
    rename(child, "AB");
    store->undo();
    rename(child, "AC"); // same key, within the window of the last recorded change before the undo
    store->undo();
    // Had "AC" merged into the step for "A", this undo would have gone all the way back to
    // "Child".
    EXPECT_EQ(entity(child).name, "A");
}

// The dirty flag is worked out again on each undo and redo. The saved project lies in the middle
// of the history, so moving away from it in either direction makes the project dirty, and coming
// back makes it clean.
TEST_F(StoreHistoryTest, UndoingBackToTheSavedProjectShowsItSavedAgain) {
    rename(child, "A");
    ASSERT_TRUE(store->saveProject());
    EXPECT_FALSE(state().isDirty);
    wait(1000);
    rename(child, "B");
    EXPECT_TRUE(state().isDirty);
    store->undo();
    EXPECT_FALSE(state().isDirty);
    store->undo(); // before the save
    EXPECT_TRUE(state().isDirty);
    store->redo();
    EXPECT_FALSE(state().isDirty);
    store->redo();
    EXPECT_TRUE(state().isDirty);
}

TEST_F(StoreHistoryTest, AProjectMarkedUnsavedWhenOpenedHasNoCleanStateToUndoTo) {
    // A recovered snapshot or a new project from a template is shown unsaved although nothing was edited.
    store->replaceProject(smallProject());
    store->setState(EditorStatePatch{.isDirty = true});
    rename(child, "A");
    // This returns to the project as it was opened, which was never saved in this form, so the
    // flag must stay set.
    store->undo();
    EXPECT_TRUE(state().isDirty);
}

TEST_F(StoreHistoryTest, SwitchingScenesIsNeitherAnUndoStepNorAnUnsavedChange) {
    rename(child, "A");
    ASSERT_TRUE(store->saveProject());
    store->createScene(); // recorded; the new scene is active
    const std::string second = state().project->activeSceneId;
    // The scene creation came after the save, so undoing it returns to the saved project. The redo
    // then makes the second scene active again.
    store->undo();
    ASSERT_FALSE(state().isDirty);
    store->redo();
    const std::string first = state().project->scenes.front()->id;
    store->setActiveScene(first);
    EXPECT_EQ(state().project->activeSceneId, first);
    store->setActiveScene(second);
    store->undo(); // undoes the scene creation, not the switches
    // A recorded switch would have been undone first, and two scenes would remain.
    EXPECT_EQ(state().project->scenes.size(), 1u);
    store->undo();
    EXPECT_EQ(entity(child).name, "Child");
    EXPECT_FALSE(state().canUndo);
}

TEST_F(StoreHistoryTest, ReplacingTheProjectClearsHistoryAndDirtiness) {
    rename(child, "A");
    store->replaceProject(smallProject());
    EXPECT_FALSE(state().canUndo);
    EXPECT_FALSE(state().canRedo);
    EXPECT_FALSE(state().isDirty);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(lastConsole().message, "Project Test opened");
    // This edits the same field as the first rename, with no pause. It must be recorded as a new
    // step, since the step it could have merged into is gone.
    rename(child, "B");
    store->undo();
    EXPECT_EQ(entity(child).name, "Child");
}

} // namespace
} // namespace zantu::editor::testing
