/*
 * Tests the script editor's tabs, drafts, stored session, saving and script creation against a
 * fake toolchain and a fake host. A save compiles and type checks the draft, then asks the host to
 * write the project, and the outcome is announced once the host has answered. Tests therefore
 * follow saveScript with host.answerSave. Setting toolchain.deferred holds the toolchain's answers
 * back, which lets a test change the project while they are still outstanding.
 */
#include "editor/store/ScriptEditorStore.h"
#include "engine/assets/scriptDataUrl.h"

#include "storeTestSupport.h"

#include <deque>

namespace zantu::editor::testing {
namespace {

/// A compiler stand-in: "compiles" by prefixing the text, reports a syntax error for "syntax!" and a type error
/// for "typeError"; with `deferred` set, answers wait until the test releases them.
struct FakeToolchain {
    // While false, answers arrive inside the call that asked for them, so a save has already
    // reached the host when saveScript returns.
    bool deferred = false;
    std::deque<std::function<void()>> pending;
    int checks = 0;

    // The compile and checkTypes functions capture this object's address, so it must stay where it
    // is and outlive the store that uses them.
    ScriptToolchain make() {
        ScriptToolchain toolchain;
        toolchain.compile = [this](AssetPtr asset, std::function<void(AssetPtr)> done) {
            // The asset and the callback are captured by value because a deferred answer runs
            // after the compile call has returned.
            auto answer = [asset, done] {
                auto compiled = std::make_shared<AssetData>(*asset);
                const std::string text = asset->sourceText->str();
                // Starts from an empty list, since the copied asset may carry diagnostics of an
                // earlier compile.
                compiled->diagnostics = std::vector<std::string>{};
                if (text.find("syntax!") != std::string::npos) {
                    compiled->diagnostics->push_back("';' expected.");
                    // The copy may also hold output of an earlier text. Without the reset a failed
                    // compile would seem to have produced something.
                    compiled->compiledSource.reset();
                } else {
                    compiled->compiledSource = SharedText("compiled:" + text);
                }
                done(compiled);
            };
            run(std::move(answer));
        };
        // The answer depends on the text alone and the project is ignored. The syntax marker is
        // not looked for here, so a text with both markers gets one error from compile and one
        // from this check.
        toolchain.checkTypes = [this](ProjectPtr, AssetPtr script, std::string text,
                                      std::function<void(ScriptProblems)> done) {
            ++checks;
            ScriptProblems problems;
            if (text.find("typeError") != std::string::npos) {
                problems.push_back(
                    {script->id, "Type 'number' is not assignable to type 'string'.", "error", 3, 5, 3, 9, "2322"});
            }
            // A warning, so tests can show that problems below error level do not hold back
            // compiled output.
            if (text.find("unused") != std::string::npos) {
                problems.push_back(
                    {script->id, "'unused' is declared but its value is never read.", "warning", 2, 1, 2, 7, "6133"});
            }
            run([problems, done] { done(problems); });
        };
        toolchain.newScript = [](std::string_view typed, std::string_view templateId) {
            std::string name(typed);
            // Removes an upper-case ending only, so "Enemy.TS" and "Enemy" both end as "Enemy.ts".
            // The length test keeps a bare ".TS" from becoming an empty name.
            if (name.size() > 3 && name.substr(name.size() - 3) == ".TS") {
                name.resize(name.size() - 3);
            }
            return NewScriptSource{name + ".ts", "// " + std::string(templateId) + "\nclass " + name + " {}\n"};
        };
        return toolchain;
    }

    void run(std::function<void()> answer) {
        if (deferred) {
            pending.push_back(std::move(answer));
        } else {
            answer();
        }
    }
    void releaseAll() {
        while (!pending.empty()) {
            // Taken out of the queue before it runs, because an answer can lead to another request
            // that is queued in turn. The loop goes on until those are answered too, so one call
            // can carry a save through several steps.
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
};

class ScriptEditorStoreTest : public StoreTest {
protected:
    // Replaces the base class's set-up without calling it, so the storage, the store and the
    // project are all prepared here. Their order matters, as the script store is built from the
    // other two.
    void SetUp() override {
        storage = std::make_unique<MemoryStorage>();
        store = makeStore(&host);
        store->replaceProject(projectWithScripts({{"a", "A.ts"}, {"b", "B.ts"}, {"c", "C.ts"}}));
        // Built last, when the project already holds its scripts, because stored tabs are matched
        // against the project's assets during construction.
        scripts = std::make_unique<ScriptEditorStore>(*store, *storage, toolchain.make());
    }

    ProjectPtr projectWithScripts(const std::vector<std::pair<std::string, std::string>>& idsAndNames) {
        // Keeps the project id that smallProject gives it. A test that means a different project
        // sets another id itself, since the id is what tells a switch from an edit.
        auto project = std::make_shared<ProjectData>(*smallProject());
        for (const auto& [id, name] : idsAndNames) {
            AssetData asset;
            asset.id = id;
            asset.name = name;
            asset.type = "script";
            asset.mimeType = "text/typescript";
            // The text contains the script's own name, so a draft that ended up under the wrong id
            // would be noticed.
            project->assets.push_back(withScriptSource(asset, "// " + name + "\n"));
        }
        // One asset that is not a script, for checking that its id is refused when tabs are
        // opened, restored or saved.
        AssetData image;
        image.id = "img";
        image.name = "Hero.png";
        image.type = "image";
        project->assets.push_back(std::make_shared<AssetData>(image));
        return project;
    }

    /// Replaces one script's source the way an outside tool does: a new project value with the same id.
    void changeFromOutside(const std::string& id, const std::string& text) {
        // Copies the project but shares its assets. Just the matching pointer is replaced below,
        // so the other scripts look unchanged to the script store.
        auto project = std::make_shared<ProjectData>(*state().project);
        for (AssetPtr& asset : project->assets) {
            if (asset->id == id) {
                asset = withScriptSource(*asset, text);
            }
        }
        store->replaceProject(project);
    }

    void removeFromOutside(const std::string& id) {
        auto project = std::make_shared<ProjectData>(*state().project);
        std::erase_if(project->assets, [&](const AssetPtr& asset) { return asset->id == id; });
        store->replaceProject(project);
    }

    // Searches the current project at each call, so tests must ask again after a save or an
    // outside change. Returns null when the id is gone.
    AssetPtr asset(const std::string& id) const {
        for (const AssetPtr& a : state().project->assets) {
            if (a->id == id) {
                return a;
            }
        }
        return nullptr;
    }
    std::string draftOf(const std::string& id) const {
        auto text = scripts->draft(id);
        // The marker keeps a missing draft distinct from an empty one.
        return text ? *text : "<none>";
    }
    const ScriptEditorState& tabs() const { return scripts->state(); }

    FakeHost host;
    FakeToolchain toolchain;
    // Declared after the toolchain and so destroyed before it, as its functions point into that
    // object. Being in the derived class, it also goes before the members of StoreTest.
    std::unique_ptr<ScriptEditorStore> scripts;
};

using Ids = std::vector<std::string>;

TEST_F(ScriptEditorStoreTest, OpeningAndClosingTabs) {
    scripts->openScript("a");
    scripts->openScript("b");
    scripts->openScript("c");
    // The image is ignored because it is not a script. Opening "b" again only activates it, and
    // its place among the tabs stays the same.
    scripts->openScript("img");
    scripts->openScript("b");
    EXPECT_EQ(tabs().openAssetIds, (Ids{"a", "b", "c"}));
    EXPECT_EQ(tabs().activeAssetId, "b");
    EXPECT_EQ(draftOf("a"), "// A.ts\n");

    // Closing the active middle tab activates the tab that was to its right.
    scripts->closeScript("b");
    EXPECT_EQ(tabs().activeAssetId, "c");
    // Closing the last tab activates the new last tab.
    scripts->closeScript("c");
    EXPECT_EQ(tabs().activeAssetId, "a");
    EXPECT_EQ(tabs().recentlyClosedAssetIds, (Ids{"c", "b"}));
    scripts->closeScript("a");
    EXPECT_FALSE(tabs().activeAssetId);

    // Takes the newest entry, "a", off the front of the closed list and leaves "c" and "b" for
    // later calls.
    scripts->reopenClosedScript();
    EXPECT_EQ(tabs().openAssetIds, (Ids{"a"}));
    EXPECT_EQ(tabs().recentlyClosedAssetIds, (Ids{"c", "b"}));
    scripts->closeScript("nothing");
    EXPECT_EQ(tabs().openAssetIds, (Ids{"a"}));
}

TEST_F(ScriptEditorStoreTest, ClosedDraftsStayAndCountAsUnsaved) {
    scripts->openScript("a");
    scripts->updateDraft("a", "edited");
    // Closing a tab does not discard its text, so the unsaved checks have to cover drafts without
    // an open tab.
    scripts->closeScript("a");
    EXPECT_EQ(draftOf("a"), "edited");
    EXPECT_TRUE(scripts->isUnsaved("a"));
    EXPECT_TRUE(scripts->hasUnsavedDrafts());
    // Opening must find the kept draft and not load the project's source over it.
    scripts->openScript("a");
    EXPECT_EQ(draftOf("a"), "edited");
}

TEST_F(ScriptEditorStoreTest, RecentlyClosedKeepsTwelveWithoutRepeats) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 14; ++i) {
        many.push_back({"s" + std::to_string(i), "S" + std::to_string(i) + ".ts"});
    }
    store->replaceProject(projectWithScripts(many));
    for (const auto& [id, name] : many) {
        scripts->openScript(id);
    }
    // Closed once here and again in the loop, so "s0" would be listed twice if repeats were
    // allowed.
    scripts->closeScript("s0");
    scripts->openScript("s0");
    for (const auto& [id, name] : many) {
        scripts->closeScript(id);
    }
    ASSERT_EQ(tabs().recentlyClosedAssetIds.size(), ScriptEditorStore::kRecentlyClosedLimit);
    // Fourteen scripts are closed and the newest comes first. Twelve places hold "s13" down to
    // "s2", and "s1" and "s0" drop off the end.
    EXPECT_EQ(tabs().recentlyClosedAssetIds.front(), "s13");
    EXPECT_EQ(tabs().recentlyClosedAssetIds.back(), "s2");
}

TEST_F(ScriptEditorStoreTest, ReorderingIgnoresBadIndexes) {
    for (const char* id : {"a", "b", "c"}) {
        scripts->openScript(id);
    }
    // The target is the index after the move: "a" is taken out of place 0 and ends at place 2.
    scripts->reorderTabs(0, 2);
    EXPECT_EQ(tabs().openAssetIds, (Ids{"b", "c", "a"}));
    // None of these may change the order: the same place twice, a target one past the last tab,
    // and a source that does not exist.
    scripts->reorderTabs(1, 1);
    scripts->reorderTabs(0, 3);
    scripts->reorderTabs(5, 0);
    EXPECT_EQ(tabs().openAssetIds, (Ids{"b", "c", "a"}));
}

TEST_F(ScriptEditorStoreTest, NavigationShowSceneAndSplit) {
    scripts->navigateTo("b", 12, 4);
    scripts->navigateTo("b", 3);
    ASSERT_TRUE(tabs().navigationRequest);
    // Without a column the request falls back to column 1. The last number goes up with each
    // request, so two jumps to the same place still compare as different.
    EXPECT_EQ(*tabs().navigationRequest, (ScriptNavigationRequest{"b", 3, 1, 2}));
    EXPECT_EQ(tabs().activeAssetId, "b");

    scripts->openSplit(SplitDirection::Horizontal);
    EXPECT_EQ(tabs().splitAssetId, "b");
    scripts->openScript("a");
    // A split is already shown, so this call keeps "b" in it although "a" is now the active tab.
    scripts->openSplit(SplitDirection::Vertical);
    EXPECT_EQ(tabs().splitAssetId, "b");

    // Leaves the workspace without closing anything: the active and split tabs are cleared and the
    // open ones stay for the return.
    scripts->showScene();
    EXPECT_FALSE(tabs().activeAssetId);
    EXPECT_FALSE(tabs().splitAssetId);
    EXPECT_EQ(tabs().openAssetIds, (Ids{"b", "a"}));
    EXPECT_FALSE(scripts->workspaceShown());
}

TEST_F(ScriptEditorStoreTest, SessionRecordTakesOnlyWellTypedFields) {
    // A bad value costs only its own field or element, not the whole record. The list with a 3 in
    // it still yields "a" and "b", and an unknown direction falls back to vertical.
    const struct {
        const char* stored;
        ScriptEditorSession expected;
    } cases[] = {
        {"not json", {}},
        {"[1, 2]", {}},
        {R"({"openAssetIds": ["a", 3, "b"], "activeAssetId": "b", "splitDirection": "horizontal",
             "vimModeEnabled": true})",
         {{"a", "b"}, "b", {}, std::nullopt, SplitDirection::Horizontal, true}},
        {R"({"openAssetIds": "a", "activeAssetId": 7, "recentlyClosedAssetIds": ["c"], "splitAssetId": null,
             "splitDirection": "diagonal", "vimModeEnabled": "true"})",
         {{}, std::nullopt, {"c"}, std::nullopt, SplitDirection::Vertical, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(readScriptEditorSession(c.stored), c.expected);
    }
    // The fields differ from their defaults, so one forgotten by the writer or the reader would
    // break the round trip.
    const ScriptEditorSession session{{"a", "b"}, "a", {"c"}, "b", SplitDirection::Horizontal, true};
    EXPECT_EQ(readScriptEditorSession(writeScriptEditorSession(session)), session);
}

TEST_F(ScriptEditorStoreTest, SessionIsWrittenAndRestoredAgainstTheProject) {
    scripts->openScript("a");
    scripts->openScript("b");
    scripts->closeScript("b");
    scripts->setVimModeEnabled(true);
    const auto stored = storage->get(ScriptEditorStore::kSessionKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(readScriptEditorSession(*stored).openAssetIds, (Ids{"a"}));

    // Ids that are no longer scripts of the project are dropped; the active id must be an open tab.
    storage->set(ScriptEditorStore::kSessionKey,
                 R"({"openAssetIds": ["a", "gone", "img", "c"], "activeAssetId": "gone",
                     "recentlyClosedAssetIds": ["b", "gone"], "splitAssetId": "gone", "vimModeEnabled": true})");
    // The new object is built, and reads the record set above, before the assignment destroys the
    // old one.
    scripts = std::make_unique<ScriptEditorStore>(*store, *storage, toolchain.make());
    EXPECT_EQ(tabs().openAssetIds, (Ids{"a", "c"}));
    // The stored active id did not survive, so the last of the remaining tabs takes its place.
    EXPECT_EQ(tabs().activeAssetId, "c");
    EXPECT_EQ(tabs().recentlyClosedAssetIds, (Ids{"b"}));
    EXPECT_FALSE(tabs().splitAssetId);
    EXPECT_TRUE(tabs().vimModeEnabled);
    EXPECT_EQ(draftOf("c"), "// C.ts\n");
}

TEST_F(ScriptEditorStoreTest, OutsideChangesFollowUneditedDraftsOnly) {
    scripts->openScript("a");
    scripts->openScript("b");
    scripts->updateDraft("b", "my edit");
    changeFromOutside("a", "from the assistant");
    changeFromOutside("b", "also from the assistant");
    // A draft that still equals the old source counts as unedited and follows the new text. An
    // edited one is kept and stays unsaved against the new source.
    EXPECT_EQ(draftOf("a"), "from the assistant");
    EXPECT_EQ(draftOf("b"), "my edit");
    EXPECT_FALSE(scripts->isUnsaved("a"));
    EXPECT_TRUE(scripts->isUnsaved("b"));
}

TEST_F(ScriptEditorStoreTest, DeletedScriptsKeepUnsavedTextAsATab) {
    scripts->openScript("a");
    scripts->openScript("b");
    scripts->updateDraft("b", "precious");
    // Given a problem so the test can see that it is removed together with the script.
    scripts->setProblems("a", {{"a", "x", "error"}});
    removeFromOutside("a");
    removeFromOutside("b");
    // The unedited one goes with its draft and problems; the edited one stays, unsaved, and the console says so.
    EXPECT_EQ(tabs().openAssetIds, (Ids{"b"}));
    EXPECT_EQ(tabs().activeAssetId, "b");
    EXPECT_EQ(draftOf("a"), "<none>");
    EXPECT_TRUE(tabs().problems.empty());
    EXPECT_EQ(draftOf("b"), "precious");
    EXPECT_TRUE(scripts->isUnsaved("b"));
    EXPECT_EQ(scripts->scriptName("b"), "B.ts");
    EXPECT_NE(lastConsole().message.find("B.ts was removed outside the editor"), std::string::npos);

    // Saving brings the script back.
    scripts->saveScript();
    host.answerSave(state().project);
    ASSERT_TRUE(asset("b"));
    EXPECT_EQ(asset("b")->sourceText->str(), "precious");
    EXPECT_FALSE(scripts->isUnsaved("b"));

    // Another project drops them.
    scripts->updateDraft("b", "precious again");
    auto other = std::make_shared<ProjectData>(*smallProject());
    // The new id marks a switch to another project. In that case even unsaved text is dropped,
    // unlike a removal within the same project.
    other->id = "project_other";
    store->replaceProject(other);
    EXPECT_TRUE(tabs().openAssetIds.empty());
    EXPECT_FALSE(scripts->hasUnsavedDrafts());
}

TEST_F(ScriptEditorStoreTest, SavingReportsWhatHappened) {
    scripts->openScript("a");
    scripts->updateDraft("a", "let ok = 1;");
    bool result = false;
    const std::size_t consoleBefore = state().consoleEntries->size();
    // The return value says that a save was started. Whether it ended clean is known later and
    // goes to the callback.
    EXPECT_TRUE(scripts->saveScript(std::nullopt, [&](bool clean) { result = clean; }));
    // Nothing is announced before the project is written.
    EXPECT_EQ(state().consoleEntries->size(), consoleBefore);
    ASSERT_EQ(host.saves.size(), 1u);
    // A reply that carries the project stands for a successful write. The failed reply further
    // down takes the other path.
    host.answerSave(state().project);
    EXPECT_TRUE(result);
    EXPECT_EQ(lastConsole().message, "A.ts saved and compiled");
    EXPECT_EQ(lastConsole().source, "Script Editor");
    EXPECT_EQ(asset("a")->compiledSource->str(), "compiled:let ok = 1;");
    EXPECT_FALSE(scripts->isUnsaved("a"));

    // A failed write says so and keeps the tab unsaved until a save works.
    scripts->updateDraft("a", "let ok = 2;");
    scripts->saveScript("a", [&](bool clean) { result = clean; });
    host.answerSave(HostReply::failed("Disk full"));
    EXPECT_FALSE(result);
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);
    EXPECT_EQ(lastConsole().message, "A.ts was not saved: the project file was not written");
    EXPECT_TRUE(scripts->isUnsaved("a"));
    // No new edit is needed for the retry, because the failed write left the draft counted as
    // unsaved.
    scripts->saveScript("a");
    host.answerSave(state().project);
    EXPECT_FALSE(scripts->isUnsaved("a"));

    // Neither id names a script that could be saved, so the calls return false at once.
    EXPECT_FALSE(scripts->saveScript("img"));
    EXPECT_FALSE(scripts->saveScript("missing"));
}

TEST_F(ScriptEditorStoreTest, TypeErrorsOfTheSavedTextBlockCompiledOutput) {
    scripts->openScript("a");
    // Stale problems of an older text do not count; the saved text is checked.
    scripts->setProblems("a", {{"a", "old problem", "error", 1, 1, 1, 2}});
    scripts->updateDraft("a", "const unused = 1; // fine");
    bool result = false;
    scripts->saveScript("a", [&](bool clean) { result = clean; });
    host.answerSave(state().project);
    // The text draws a warning and no error, so the save is clean. The old error set by hand would
    // have blocked it had it been counted.
    EXPECT_TRUE(result);
    EXPECT_TRUE(asset("a")->compiledSource);

    scripts->updateDraft("a", "typeError here");
    scripts->saveScript("a", [&](bool clean) { result = clean; });
    host.answerSave(state().project);
    EXPECT_FALSE(result);
    // The fake compiler did return output for this text, so its absence shows that the type error
    // removed it.
    EXPECT_FALSE(asset("a")->compiledSource);
    EXPECT_EQ(*asset("a")->diagnostics, (Ids{"Line 3: Type 'number' is not assignable to type 'string'."}));
    EXPECT_EQ(lastConsole().message, "A.ts saved but was not compiled (1 error)");

    scripts->updateDraft("a", "syntax! and typeError");
    scripts->saveScript("a");
    host.answerSave(state().project);
    // One error comes from the compiler and one from the type check. Both lists must be joined,
    // and the console counts their sum.
    EXPECT_EQ(asset("a")->diagnostics->size(), 2u);
    EXPECT_EQ(lastConsole().message, "A.ts saved but was not compiled (2 errors)");
}

TEST_F(ScriptEditorStoreTest, LateCompileResultsChangeNothing) {
    toolchain.deferred = true;
    scripts->openScript("a");
    scripts->openScript("b");
    scripts->updateDraft("a", "mine");
    scripts->updateDraft("b", "mine too");
    // Both start as true, so false afterwards proves that the callbacks were called with a failure
    // and not simply forgotten.
    bool resultA = true;
    bool resultB = true;
    scripts->saveScript("a", [&](bool clean) { resultA = clean; });
    scripts->saveScript("b", [&](bool clean) { resultB = clean; });
    changeFromOutside("a", "outside");
    removeFromOutside("b");
    // Taken after the outside changes. An equal pointer at the end shows that the late answers
    // wrote nothing, neither over the newer text of "a" nor to bring back "b".
    const ProjectPtr before = state().project;
    toolchain.releaseAll();
    toolchain.releaseAll();
    EXPECT_FALSE(resultA);
    EXPECT_FALSE(resultB);
    EXPECT_EQ(state().project, before);
    EXPECT_TRUE(host.saves.empty());

    // A created script whose project was replaced while it compiled is not added to the new one.
    std::optional<std::string> created = "unset";
    // The result starts as "unset", so an empty value proves that the callback ran and reported
    // that no script was made.
    scripts->createScript("Enemy", "empty-script", [&](std::optional<std::string> id) { created = id; });
    auto other = std::make_shared<ProjectData>(*smallProject());
    other->id = "project_other";
    store->replaceProject(other);
    toolchain.releaseAll();
    EXPECT_FALSE(created);
    // The small project has no assets of its own, so an empty list means the late script was not
    // slipped in.
    EXPECT_TRUE(state().project->assets.empty());
}

TEST_F(ScriptEditorStoreTest, CreatingScripts) {
    std::optional<std::string> created;
    scripts->createScript(
        "Enemy.TS", "enemy-patrol", [&](std::optional<std::string> id) { created = id; }, "folder1");
    ASSERT_TRUE(created);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(created->rfind("asset_", 0), 0u);
    const AssetPtr made = asset(*created);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Enemy.ts");
    EXPECT_EQ(made->folderId, "folder1");
    EXPECT_EQ(made->mimeType, "text/typescript");
    EXPECT_TRUE(made->compiledSource);
    // A created script is opened at once, and its draft equals its source, so it does not begin as
    // unsaved.
    EXPECT_EQ(tabs().activeAssetId, created);
    EXPECT_EQ(draftOf(*created), made->sourceText->str());
    EXPECT_EQ(lastConsole().message, "Enemy.ts created");

    // A name taken by any asset, ignoring case, creates nothing.
    const std::size_t count = state().project->assets.size();
    // The name is compared after the toolchain has completed it: "enemy" becomes "enemy.ts" and
    // clashes with the "Enemy.ts" made above.
    EXPECT_FALSE(scripts->createScript("enemy", "empty-script"));
    EXPECT_FALSE(scripts->createScript("a", "empty-script"));
    EXPECT_EQ(state().project->assets.size(), count);
    // The message gives the name that was asked for, "a.ts", and not the existing "A.ts".
    EXPECT_EQ(lastConsole().message, "An asset named a.ts already exists");
}

TEST(ScriptSourceDataUrl, EncodesLikeEncodeURIComponent) {
    // The space, the slash and both UTF-8 bytes of the accented letter are escaped, while the
    // exclamation mark is left as it is.
    EXPECT_EQ(scriptDataUrl("a b/é!"), "data:text/typescript;charset=utf-8,a%20b%2F%C3%A9!");
    const AssetPtr asset = withScriptSource(AssetData{}, "é");
    // The size counts UTF-8 bytes and not characters, so this single letter gives 2.
    EXPECT_EQ(asset->size, 2);
}

} // namespace
} // namespace zantu::editor::testing
