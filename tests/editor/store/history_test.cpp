#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

using HistoryTest = StoreTest;

TEST_F(HistoryTest, SameKeyEditsWithinTheWindowMergeAndAPauseStartsANewStep) {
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

TEST_F(HistoryTest, ChangesWithoutAKeyNeverMerge) {
    store->createEmptyEntity();
    store->createEmptyEntity();
    store->undo();
    EXPECT_EQ(scene()->entities.size(), 4u);
}

TEST_F(HistoryTest, OnlyTheLast100ChangesCanBeUndone) {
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
    EXPECT_EQ(position(other).x, 32);
}

TEST_F(HistoryTest, ATransactionIsOneStepAndAnEmptyOneLeavesNone) {
    store->beginHistoryTransaction();
    for (int x = 1; x <= 5; ++x) {
        store->moveEntity(child, {x * 64.0, 0});
        wait(1000);
        store->beginHistoryTransaction(); // nested begins keep the first start
    }
    store->endHistoryTransaction();
    EXPECT_TRUE(state().canUndo);
    store->undo();
    EXPECT_EQ(position(child), (Vector2{0, 0}));
    EXPECT_FALSE(state().canUndo);

    store->redo();
    EXPECT_EQ(position(child), (Vector2{320, 0}));
    store->beginHistoryTransaction();
    store->endHistoryTransaction();
    store->undo();
    EXPECT_EQ(position(child), (Vector2{0, 0}));
}

TEST_F(HistoryTest, ANewChangeAfterUndoEmptiesRedo) {
    rename(child, "A");
    store->undo();
    EXPECT_TRUE(state().canRedo);
    rename(other, "B");
    EXPECT_FALSE(state().canRedo);
    store->redo();
    EXPECT_EQ(entity(child).name, "Child");
}

TEST_F(HistoryTest, UndoAndRedoRestoreTheSelectionOfTheirSnapshot) {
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

TEST_F(HistoryTest, AnEditRightAfterUndoDoesNotMergeIntoTheUndoneStep) {
    rename(child, "A");
    wait(1000);
    rename(child, "AB");
    store->undo();
    rename(child, "AC"); // same key, within the window of the last recorded change before the undo
    store->undo();
    EXPECT_EQ(entity(child).name, "A");
}

TEST_F(HistoryTest, ReplacingTheProjectClearsHistoryAndDirtiness) {
    rename(child, "A");
    store->replaceProject(smallProject());
    EXPECT_FALSE(state().canUndo);
    EXPECT_FALSE(state().canRedo);
    EXPECT_FALSE(state().isDirty);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(lastConsole().message, "Project Test opened");
    rename(child, "B");
    store->undo();
    EXPECT_EQ(entity(child).name, "Child");
}

} // namespace
} // namespace zantu::editor::testing
