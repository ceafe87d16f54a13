/*
 * Drives an EditorStore through its public calls and checks the state it publishes: startup,
 * listeners, sharing between successive states, the console and play mode. Whether something
 * changed is often checked by comparing pointers, because an edit puts a new value in place and
 * leaves the untouched parts as they were. Tests that need the previous value therefore hold on to
 * its pointer before they call the store.
 */
#include "editor/store/StoreSelectors.h"
#include "engine/project/ProjectStorage.h"
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

using EditorStoreTest = StoreTest;

TEST_F(EditorStoreTest, StartsFromTheLocalWorkspaceOrTheStarterProject) {
    MemoryStorage empty;
    EditorStore fresh({.storage = &empty});
    EXPECT_FALSE(fresh.getState().project->scenes.empty());
    ASSERT_EQ(fresh.getState().consoleEntries->size(), 1u);
    EXPECT_EQ(fresh.getState().consoleEntries->front()->message, "Editor workspace ready");
    EXPECT_FALSE(fresh.getState().isDirty);

    MemoryStorage saved;
    // The workspace has to be in storage before the next store is built, because the constructor
    // is what loads it.
    ProjectStorage(saved).save(*smallProject());
    EditorStore reopened({.storage = &saved});
    EXPECT_EQ(reopened.getState().project->name, "Test");

    MemoryStorage damaged;
    // Text that does not parse must not stop the store from being built. The warning comes second,
    // after the ready line, so both entries are expected.
    damaged.set(ProjectStorage::kWorkspaceKey, "{not json");
    EditorStore recovered({.storage = &damaged});
    const auto& entries = *recovered.getState().consoleEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->level, ConsoleLevel::Warning);
    EXPECT_EQ(entries[1]->source, "Project");
    EXPECT_TRUE(entries[1]->message.starts_with("Local workspace recovery failed: "));
}

TEST_F(EditorStoreTest, ListenersGetTheNewAndPreviousStateUntilUnsubscribed) {
    std::vector<std::pair<std::string, std::string>> seen;
    auto unsubscribe = store->subscribe([&](const EditorState& next, const EditorState& previous) {
        seen.emplace_back(next.searchQuery, previous.searchQuery);
    });
    store->setState(EditorStatePatch{.searchQuery = "hero"});
    // The function form receives the state left by the call before it, so "hero" becomes "heroes".
    // A patch touches just the fields it sets.
    store->setState(
        [](const EditorState& current) { return EditorStatePatch{.searchQuery = current.searchQuery + "es"}; });
    unsubscribe();
    // A repeated unsubscribe must do nothing, so owners need not remember whether they have
    // already let go.
    unsubscribe();
    store->setSearchQuery("ignored");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"hero", ""}, {"heroes", "hero"}}));
}

TEST_F(EditorStoreTest, AListenerMayUnsubscribeAnotherDuringNotification) {
    // Declared ahead of the first listener, which captures it by reference, and assigned before
    // the first state change, when that listener calls it.
    EditorStore::Unsubscribe second;
    int secondCalls = 0;
    auto first = store->subscribe([&](const EditorState&, const EditorState&) { second(); });
    second = store->subscribe([&](const EditorState&, const EditorState&) { ++secondCalls; });
    store->setGridVisible(false);
    // Zero means the removal takes effect within the round already under way, not from the next
    // change on.
    EXPECT_EQ(secondCalls, 0);
    first();
}

TEST_F(EditorStoreTest, AListenerMayChangeTheStoreWhileItReadsTheStateItWasGiven) {
    std::vector<std::string> names;
    auto first = store->subscribe([&](const EditorState& next, const EditorState& previous) {
        // This check also ends the recursion: addConsole starts a nested round with the same
        // project, in which this listener does nothing.
        if (next.project != previous.project) {
            store->addConsole(ConsoleLevel::Info, "changed");
            // The store has moved on by now, so this reads the state that was handed in, which
            // must stay alive and unchanged for the whole call.
            names.push_back(next.activeScene()->findEntity(child)->name);
        }
    });
    auto second = store->subscribe(
        [&](const EditorState& next, const EditorState&) { names.push_back(next.consoleEntries->back()->message); });
    rename(child, "Renamed");
    // The rename notifies the first listener, whose console line starts a nested round where the
    // second one records "changed". Back in the outer round the first records "Renamed". The
    // second is then given the outer state, whose last console line is still "Project Test
    // opened".
    EXPECT_EQ(names, (std::vector<std::string>{"changed", "Renamed", "Project Test opened"}));
    EXPECT_EQ(lastConsole().message, "changed");
    first();
    second();
}

TEST_F(EditorStoreTest, UnsubscribingAfterTheStoreIsGoneIsHarmless) {
    auto unsubscribe = store->subscribe([](const EditorState&, const EditorState&) {});
    store.reset();
    // The function outlives the store, so it must be able to tell that the store is gone.
    unsubscribe();
}

TEST_F(EditorStoreTest, AnEditSharesEverythingItDidNotChange) {
    // Holding the old project lets the last check prove that the move worked on a copy and left
    // the earlier value at (0, 0).
    const ProjectPtr before = state().project;
    const EntityPtr untouched = scene()->entities[*scene()->indexOf(other)];
    store->moveEntity(child, {64, 64});
    EXPECT_NE(state().project, before);
    EXPECT_EQ(scene()->entities[*scene()->indexOf(other)], untouched);
    EXPECT_EQ(before->scenes[0]->findEntity(child)->transform()->position, (Vector2{0, 0}));
}

TEST_F(EditorStoreTest, SelectorsAreCalledOnlyWhenTheirValueChanges) {
    int projectChanges = 0;
    int selectionChanges = 0;
    auto a = subscribeSelector(
        *store, [](const EditorState& s) { return s.project; },
        [&](const ProjectPtr&, const ProjectPtr&) { ++projectChanges; });
    ScopedSubscription b(subscribeSelector(
        *store, [](const EditorState& s) { return s.selectedIds; },
        [&](const SelectionPtr& now, const SelectionPtr& before) {
            EXPECT_NE(now, before);
            ++selectionChanges;
        }));
    // The search text is part of neither selected value, so both counters must stay at zero
    // although the state did change.
    store->setSearchQuery("x");
    EXPECT_EQ(projectChanges + selectionChanges, 0);
    store->selectEntity(child);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(projectChanges, 0);
    store->moveEntity(child, {32, 32});
    EXPECT_EQ(projectChanges, 1);
    a();
}

TEST_F(EditorStoreTest, ActiveSceneThrowsWhenTheActiveIdNamesNoScene) {
    auto broken = std::make_shared<ProjectData>(*state().project);
    broken->activeSceneId = "scene_missing";
    // The store accepts a project whose active id names no scene. The failure shows when
    // activeScene is asked for.
    store->replaceProject(broken);
    EXPECT_THROW(
        {
            try {
                (void)state().activeScene();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Active scene was not found");
                // Thrown again so that EXPECT_THROW sees it. That macro checks the type alone,
                // which is why the message is compared here.
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(EditorStoreTest, ConsoleKeepsTheLast300Entries) {
    store->clearConsole();
    for (int i = 0; i < 305; ++i) {
        store->addConsole(ConsoleLevel::Info, "line " + std::to_string(i));
    }
    const auto& entries = *state().consoleEntries;
    ASSERT_EQ(entries.size(), 300u);
    EXPECT_EQ(entries.front()->message, "line 5");
    EXPECT_EQ(entries.back()->message, "line 304");
    EXPECT_EQ(entries.back()->timestamp, clock);
    EXPECT_NE(entries.front()->id, entries.back()->id);
}

TEST_F(EditorStoreTest, PlayModeFollowsItsTransitions) {
    store->selectEntity(child);
    store->startPlay();
    EXPECT_EQ(state().playMode, PlayMode::Playing);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(lastConsole().message, "Play Mode started from an isolated scene snapshot");
    // Another startPlay while playing must be ignored. An added console line would replace this
    // list, so an equal pointer shows that nothing was written.
    const auto entries = state().consoleEntries;
    store->startPlay();
    EXPECT_EQ(state().consoleEntries, entries);
    store->pausePlay();
    EXPECT_EQ(state().playMode, PlayMode::Paused);
    EXPECT_EQ(lastConsole().message, "Play Mode paused");
    store->pausePlay();
    EXPECT_EQ(state().playMode, PlayMode::Paused);
    // From the paused state the same call resumes, and the message is what tells it apart from a
    // fresh start.
    store->startPlay();
    EXPECT_EQ(lastConsole().message, "Play Mode resumed");
    // Filled by hand so that the empty map after stopPlay proves it was cleared.
    store->setAnimatorDebug(std::make_shared<const AnimatorDebugMap>(AnimatorDebugMap{{"e", {}}}));
    store->stopPlay();
    EXPECT_EQ(state().playMode, PlayMode::Editing);
    EXPECT_TRUE(state().animatorDebug->empty());
    EXPECT_FALSE(state().isDirty);
}

} // namespace
} // namespace zantu::editor::testing
