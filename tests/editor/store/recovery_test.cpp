/*
 * Checks how unsaved edits reach the recovery key and leave it again. A store is rebuilt with a
 * chosen recovery delay, loaded with the small project and given one rename, then flushed before
 * storage is checked, because the recovery worker does the writing. Saving and discarding must
 * both clear the snapshot, while unreadable text or a failing write must leave the editor usable.
 */
#include "engine/project/ProjectStorage.h"
#include "storeTestSupport.h"

#include <chrono>
#include <thread>

namespace zantu::editor::testing {
namespace {

// The recovery worker writes to its own storage, as the desktop editor gives it its own connection; here
// both are the same memory storage, which is thread-safe.
class RecoveryTest : public StoreTest {
protected:
    // Assigning the result to `store` drops the one SetUp made, so each test loads the project
    // again; the storage is shared, so its keys carry over.
    std::unique_ptr<EditorStore> makeRecoveringStore(std::chrono::milliseconds delay) {
        EditorStoreOptions options;
        options.storage = storage.get();
        options.recoveryStorage = storage.get();
        options.recoveryDelay = delay;
        return std::make_unique<EditorStore>(std::move(options));
    }
    bool hasSnapshot() const { return storage->get(kRecoveryKey).has_value(); }
};

TEST_F(RecoveryTest, AChangeIsWrittenUnderItsOwnKeyAndASaveRemovesIt) {
    store = makeRecoveringStore(std::chrono::milliseconds(0));
    store->replaceProject(smallProject());
    rename(child, "Unsaved");
    store->flushRecoverySnapshots();
    ASSERT_TRUE(hasSnapshot());
    EXPECT_FALSE(storage->get(ProjectStorage::kWorkspaceKey).has_value());
    const ProjectPtr recovered = store->recoverySnapshot();
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->scenes[0]->findEntity(child)->name, "Unsaved");

    EXPECT_TRUE(store->saveProject());
    store->flushRecoverySnapshots();
    EXPECT_FALSE(hasSnapshot());
    EXPECT_EQ(store->recoverySnapshot(), nullptr);
}

TEST_F(RecoveryTest, NothingIsWrittenBeforeTheQuietTimeAndDiscardRemovesIt) {
    store = makeRecoveringStore(std::chrono::hours(1));
    store->replaceProject(smallProject());
    rename(child, "Unsaved");
    // Gives a write that ignored the delay time to show up, yet stays far below the hour.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(hasSnapshot());
    store->flushRecoverySnapshots(); // writes the waiting snapshot now
    EXPECT_TRUE(hasSnapshot());
    store->discardRecoverySnapshot();
    store->flushRecoverySnapshots();
    EXPECT_FALSE(hasSnapshot());
}

TEST_F(RecoveryTest, AStoredSnapshotThatCannotBeReadIsNotOffered) {
    storage->set(kRecoveryKey, "{broken");
    EXPECT_EQ(store->recoverySnapshot(), nullptr);
}

TEST_F(RecoveryTest, AFailingWriteDoesNotDisturbEditing) {
    store = makeRecoveringStore(std::chrono::milliseconds(0));
    store->replaceProject(smallProject());
    // Set before the rename, so the snapshot holding that change meets the failing storage.
    storage->failWrites("Storage is full");
    rename(child, "Unsaved");
    store->flushRecoverySnapshots();
    EXPECT_FALSE(hasSnapshot());
    EXPECT_EQ(entity(child).name, "Unsaved");
}

} // namespace
} // namespace zantu::editor::testing
