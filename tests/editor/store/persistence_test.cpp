/*
 * Checks saving, loading and asset reimport, both to the local workspace storage and through a
 * desktop host. The fake host queues each request, and the test answers it later, so edits,
 * further saves or even the store's destruction can happen in between. A file save clears the
 * dirty flag if the project has not changed since the request, and a local copy is written as
 * well. Assets the user left alone take over what the host reports, and edited ones keep the
 * user's record. With no host, a desktop save falls back to the local save.
 */
#include "engine/project/ProjectStorage.h"
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

class StorePersistenceTest : public StoreTest {
protected:
    // The base setup runs first because it provides the storage that the new store works on. The
    // store is then made again with the host attached, and the project gets two assets in a fixed
    // order: the tests rely on index 1 being the coin.
    void SetUp() override {
        StoreTest::SetUp();
        store = makeStore(&host);
        auto project = std::make_shared<ProjectData>(*smallProject());
        project->assets = {asset("asset_hero", "hero.png"), asset("asset_coin", "coin.png")};
        store->replaceProject(project);
    }

    // A JSON asset has no sprite frame to update, which one of the tests depends on.
    static AssetPtr asset(const std::string& id, const std::string& name) {
        auto made = std::make_shared<AssetData>();
        made->id = id;
        made->name = name;
        made->type = "json";
        made->mimeType = "application/json";
        return made;
    }

    /// What the host writes: the project with every asset moved to a file beside it, stamped with a time.
    static ProjectPtr written(const ProjectData& project, double modifiedAt) {
        auto copy = std::make_shared<ProjectData>(project);
        // A copied project still shares its asset records with the original. Each one is replaced
        // by a new object, so the project held by the store or by a queued request is not altered
        // by the reply.
        for (AssetPtr& item : copy->assets) {
            auto external = std::make_shared<AssetData>(*item);
            external->sourcePath = "assets/" + item->name;
            external->sourceModifiedAt = modifiedAt;
            item = external;
        }
        return copy;
    }

    // Looks an asset up by its id. The reference points into the current project, so copy the
    // record before a command that may replace it. A missing id throws, which makes the test fail
    // at once.
    const AssetData& assetNamed(const std::string& id) const {
        for (const AssetPtr& item : state().project->assets) {
            if (item->id == id) {
                return *item;
            }
        }
        throw std::runtime_error("no asset " + id);
    }

    // Empty when no local save was written; otherwise the name is read from the stored text, so
    // the text must also parse as a project.
    std::optional<std::string> workspaceName() const {
        const std::optional<std::string> text = storage->get(ProjectStorage::kWorkspaceKey);
        return text ? std::optional(ProjectStorage::parse(*text)->name) : std::nullopt;
    }

    FakeHost host;
};

TEST_F(StorePersistenceTest, ALocalSaveWritesTheWorkspaceOrReportsTheFailure) {
    store->setHost(nullptr); // the editor without the desktop program, whose save the local workspace is
    rename(child, "Saved");
    storage->failWrites("Storage is full");
    // A failed write must leave the project dirty, or the user would believe the edit was stored.
    EXPECT_FALSE(store->saveProject());
    EXPECT_EQ(lastConsole().message, "Storage is full");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);
    EXPECT_TRUE(state().isDirty);
    // Lets writes succeed again, and the same edit can now be saved.
    storage->failWrites(std::nullopt);
    EXPECT_TRUE(store->saveProject());
    EXPECT_FALSE(state().isDirty);
    EXPECT_EQ(lastConsole().message, "Project saved locally");

    // A second store on the same storage starts with the saved project without being told to load
    // it.
    auto reopened = makeStore();
    EXPECT_EQ(reopened->getState().activeScene()->findEntity(child)->name, "Saved");
    // Loading discards this unsaved rename and the undo history along with it.
    rename(child, "Later");
    EXPECT_TRUE(store->loadSavedProject());
    EXPECT_EQ(entity(child).name, "Saved");
    EXPECT_FALSE(state().canUndo);
    EXPECT_EQ(lastConsole().message, "Project Test loaded");
}

TEST_F(StorePersistenceTest, LoadingWithoutASaveWarns) {
    // Opening the project in the setup did not write it to the workspace, so there is nothing to
    // load.
    EXPECT_FALSE(store->loadSavedProject());
    EXPECT_EQ(lastConsole().message, "No local project save was found");
}

TEST_F(StorePersistenceTest, WithAHostALocalSaveDoesNotCallTheFileSaved) {
    rename(child, "Copied");
    EXPECT_TRUE(store->saveProject());
    EXPECT_EQ(workspaceName(), "Test");
    // The workspace copy exists, but the project file still lacks the edit, so the project remains
    // dirty.
    EXPECT_TRUE(state().isDirty);
    EXPECT_EQ(lastConsole().message, "Project saved locally");
}

TEST_F(StorePersistenceTest, WithoutAHostADesktopSaveIsALocalSave) {
    store->setHost(nullptr);
    bool answer = false;
    store->saveDesktopProject(false, [&](bool saved) { answer = saved; });
    // Read straight after the call, as the fallback answers before it returns.
    EXPECT_TRUE(answer);
    EXPECT_EQ(workspaceName(), "Test");

    // A local save that fails is not answered as a success.
    storage->failWrites("Storage is full");
    store->saveDesktopProject(false, [&](bool saved) { answer = saved; });
    // The variable still held true from the first save, so false proves that the callback ran
    // again.
    EXPECT_FALSE(answer);
}

TEST_F(StorePersistenceTest, ADesktopSaveOfAnUnchangedProjectAdoptsTheWrittenAssetsAndIsClean) {
    rename(child, "Edited");
    // An optional tells a save that has not been answered from one that was answered with false.
    std::optional<bool> answer;
    store->saveDesktopProject(true, [&](bool saved) { answer = saved; });
    ASSERT_EQ(host.saves.size(), 1u);
    EXPECT_TRUE(host.saves[0].saveAs);
    EXPECT_TRUE(store->desktopSaveInProgress());
    // Until this reply the save counts as in progress and the callback has not run.
    host.answerSave(written(*host.saves[0].project, 1000));
    EXPECT_EQ(answer, true);
    EXPECT_FALSE(state().isDirty);
    // The store takes over the host's record, so its assets now refer to the files beside the
    // project.
    EXPECT_EQ(assetNamed("asset_hero").sourcePath, "assets/hero.png");
    EXPECT_EQ(lastConsole().message, "Project saved to /games/demo.zantu; assets externalized beside the project file");
    EXPECT_EQ(lastConsole().source, "Desktop");
    // The file save also refreshed the workspace copy.
    EXPECT_EQ(workspaceName(), "Test");
}

TEST_F(StorePersistenceTest, EditsMadeDuringADesktopSaveAreKeptAndUntouchedAssetsTakeTheWrittenRecords) {
    store->saveDesktopProject();
    // The request already holds the older project, so the reply must not overwrite this rename or
    // mark it as saved.
    rename(child, "Newer");
    store->updateSpriteFrame("asset_coin", Json::object()); // not a sprite frame: unchanged
    // The state's record is shared, so the change goes into a new asset within a new project,
    // which is then set directly.
    auto coin = std::make_shared<AssetData>(assetNamed("asset_coin"));
    coin->name = "gold.png";
    auto project = std::make_shared<ProjectData>(*state().project);
    project->assets[1] = coin;
    store->setState(EditorStatePatch{.project = ProjectPtr(project)});

    host.answerSave(written(*host.saves[0].project, 1000));
    // The file holds the project from before the edits, so the current one is still unsaved.
    EXPECT_TRUE(state().isDirty);
    EXPECT_EQ(entity(child).name, "Newer");
    EXPECT_EQ(assetNamed("asset_hero").sourceModifiedAt, 1000); // untouched: the written record
    EXPECT_EQ(assetNamed("asset_coin").name, "gold.png");       // edited meanwhile: the user's record
    // The edited asset keeps the user's record as a whole, so the written path is not mixed into
    // it.
    EXPECT_EQ(assetNamed("asset_coin").sourcePath, std::nullopt);
}

TEST_F(StorePersistenceTest, ASaveAskedForDuringASaveWaitsAndThenSavesTheNewerProject) {
    rename(child, "First");
    // Pairs each answer with the number of its request, so the order and the results are checked
    // together.
    std::vector<std::pair<int, bool>> answers;
    store->saveDesktopProject(false, [&](bool saved) { answers.emplace_back(1, saved); });
    rename(other, "Second");
    store->saveDesktopProject(false, [&](bool saved) { answers.emplace_back(2, saved); });
    ASSERT_EQ(host.saves.size(), 1u); // the second waits for the first

    host.answerSave(written(*host.saves[0].project, 1000));
    // The first request was answered and removed from the queue, and the waiting save took its
    // place.
    ASSERT_EQ(host.saves.size(), 1u);
    const ProjectPtr second = host.saves[0].project;
    // The waiting save sends the project as it is when its turn comes, including both renames.
    EXPECT_EQ(second->scenes[0]->findEntity(other)->name, "Second");
    EXPECT_EQ(second->scenes[0]->findEntity(child)->name, "First");
    host.answerSave(HostReply::failed("Disk full"));
    // Each caller hears about its own save: the failure of the second does not affect the success
    // reported for the first.
    EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    EXPECT_EQ(lastConsole().message, "Disk full");
    EXPECT_FALSE(store->desktopSaveInProgress());
}

TEST_F(StorePersistenceTest, AFailedLocalCopyAfterAFileSaveIsOnlyAWarning) {
    store->saveDesktopProject();
    // Set before either reply arrives, so the local copy fails after both file saves.
    storage->failWrites("Storage is full");
    std::optional<bool> answer;
    store->saveDesktopProject(false, [&](bool saved) { answer = saved; });
    host.answerSave(written(*host.saves[0].project, 1000));
    // Answering the first request sends the waiting one, so index 0 now refers to the second save.
    host.answerSave(written(*host.saves[0].project, 2000));
    EXPECT_EQ(answer, true);
    const auto& entries = *state().consoleEntries;
    // The warning comes right before the closing success message, hence the last entry but one.
    const ConsoleEntry& warning = *entries[entries.size() - 2];
    EXPECT_EQ(warning.level, ConsoleLevel::Warning);
    EXPECT_EQ(warning.message, "The local workspace copy could not be written: Storage is full");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Info);
    // The project file was written, which is what counts with a host, so the failed copy does not
    // make the project dirty.
    EXPECT_FALSE(state().isDirty);
}

TEST_F(StorePersistenceTest, CancelledAndFailedDesktopSavesAnswerFalse) {
    rename(child, "Edited");
    struct Case {
        HostReply reply;
        std::optional<std::string> console;
    };
    // A cancelled save is the user's choice and adds nothing to the console. A failure without
    // text gets a general message. A reply that reports success but carries the number 3 as its
    // project is treated as a failed save.
    for (const Case& c :
         {Case{HostReply::cancelled(), std::nullopt}, Case{HostReply::failed(""), "Project file could not be saved"},
          Case{HostReply::done(Json{{"path", "/x.zantu"}, {"project", 3}}),
               "This file is not a valid Zantu project"}}) {
        const std::size_t consoleBefore = state().consoleEntries->size();
        std::optional<bool> answer;
        store->saveDesktopProject(false, [&](bool saved) { answer = saved; });
        host.answerSave(c.reply);
        EXPECT_EQ(answer, false);
        // The rename from the start must still be unsaved after each case, so no reply may clear
        // the flag.
        EXPECT_TRUE(state().isDirty);
        if (c.console) {
            EXPECT_EQ(lastConsole().message, *c.console);
            EXPECT_EQ(lastConsole().source, "Desktop");
        } else {
            EXPECT_EQ(state().consoleEntries->size(), consoleBefore);
        }
    }
}

// The host still holds the callback when the store is destroyed. There is nothing left to inspect,
// so the test passes if the late reply does no harm.
TEST_F(StorePersistenceTest, AnAnswerArrivingAfterTheStoreIsGoneIsIgnored) {
    store->saveDesktopProject();
    store.reset();
    host.answerSave(written(*smallProject(), 1));
}

TEST_F(StorePersistenceTest, ReimportCountsChangedAndMissingSourcesAndKeepsEditsMadeMeanwhile) {
    store->reimportExternalAssets();
    ASSERT_EQ(host.reimports.size(), 1u);
    // Changed after the request went out, so the reply must not touch this asset.
    auto coin = std::make_shared<AssetData>(assetNamed("asset_coin"));
    coin->name = "gold.png";
    auto project = std::make_shared<ProjectData>(*state().project);
    project->assets[1] = coin;
    store->setState(EditorStatePatch{.project = ProjectPtr(project)});

    auto reread = std::make_shared<ProjectData>(*host.reimports[0].project);
    for (AssetPtr& item : reread->assets) {
        auto marked = std::make_shared<AssetData>(*item);
        // The reply marks both sources as changed and just the coin as missing. It also renames
        // both assets, to show which fields the store accepts.
        marked->sourceChanged = true;
        marked->missing = item->id == "asset_coin";
        marked->name = "renamed by host";
        item = marked;
    }
    std::optional<bool> answer;
    host.reimports[0].done(HostReply::done(Json{{"path", "/x.zantu"}, {"project", writeProject(*reread)}}));
    (void)answer;
    // The counts come from the host's reply, so the coin is included although its record is not
    // taken over. One missing source is enough to turn the message into a warning.
    EXPECT_EQ(lastConsole().message, "Reimported 2 changed sources; 1 missing");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Warning);
    EXPECT_EQ(assetNamed("asset_hero").sourceChanged, true);
    EXPECT_EQ(assetNamed("asset_hero").name, "hero.png"); // only the file's fields are taken
    // The edited coin keeps the user's record entirely, and the missing mark is left out too.
    EXPECT_EQ(assetNamed("asset_coin").name, "gold.png");
    EXPECT_EQ(assetNamed("asset_coin").missing, std::nullopt);
}

TEST_F(StorePersistenceTest, ReimportNeedsTheDesktopAndReportsFailures) {
    store->reimportExternalAssets();
    // An empty failure text is replaced by a general message, so the console entry is not blank.
    host.reimports[0].done(HostReply::failed(""));
    EXPECT_EQ(lastConsole().message, "External assets could not be reimported");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);

    store->setHost(nullptr);
    std::optional<bool> answer;
    // With no host to ask, the callback is answered with false before the call returns.
    store->reimportExternalAssets([&](bool done) { answer = done; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(lastConsole().message, "External asset reimport is available in the desktop editor");
    EXPECT_EQ(lastConsole().source, "Assets");
}

TEST_F(StorePersistenceTest, ReplaceProjectTakesACopyAndAnnouncesIt) {
    auto project = std::make_shared<ProjectData>(*smallProject());
    project->name = "Other Game";
    store->replaceProject(project);
    // The message uses the name of the project passed in, and the newly opened project starts
    // clean even though its name differs from the one before.
    EXPECT_EQ(lastConsole().message, "Project Other Game opened");
    EXPECT_FALSE(state().isDirty);
}

} // namespace
} // namespace zantu::editor::testing
