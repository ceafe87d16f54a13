// The script workspace's code editor, panel and Create Script dialog over real stores.
#include "editor/scriptworkspace/CodeEditor.h"
#include "editor/scriptworkspace/CreateScriptDialog.h"
#include "editor/scriptworkspace/ScriptWorkspacePanel.h"

#include "scripts/compiler/scriptTemplates.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// The stores here are real, and so is the template code behind the dialog; the storage is in
// memory. The panel, the dialog and the test all work on the same two stores, so a change made
// through one can be read through another.
class ScriptWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        EditorStoreOptions options;
        options.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(options));
        // The store's project is shared, so the scripts are added to a copy that then replaces it.
        auto project = std::make_shared<ProjectData>(*store->getState().project);
        project->id = "project_scripts";
        for (const auto& [id, name] : {std::pair{"a", "Alpha.ts"}, {"b", "PlatformerController.ts"}, {"c", "C.ts"}}) {
            AssetData asset;
            asset.id = id;
            asset.name = name;
            asset.type = "script";
            asset.mimeType = "text/typescript";
            // Each script's text is a comment holding its own file name, which lets a test see
            // from the text alone which script the editor shows.
            project->assets.push_back(withScriptSource(asset, std::string("// ") + name + "\n"));
        }
        store->replaceProject(project);
        ScriptToolchain toolchain;
        // Only script creation is supplied, since that is the part the dialog needs. The adapter
        // copies the file name and the source text from the template module's result into the type
        // the editor store expects.
        toolchain.newScript = [](std::string_view typed, std::string_view templateId) {
            scripts::NewScript made = scripts::newScript(typed, templateId);
            return NewScriptSource{made.fileName, made.sourceText};
        };
        scripts = std::make_unique<ScriptEditorStore>(*store, storage, std::move(toolchain));
    }

    AssetPtr assetNamed(const std::string& name) const {
        for (const AssetPtr& asset : store->getState().project->assets) {
            if (asset->name == name) {
                return asset;
            }
        }
        // Null means that no asset has this name; callers assert on it before reading the asset.
        return nullptr;
    }

    // The order of these members matters. The script store refers to both others and the editor
    // store to the storage, and members are destroyed in reverse order, so each outlives its
    // users.
    MemoryStorage storage;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<ScriptEditorStore> scripts;
};

/// The byte range an indicator covers, starting the search at `from`.
std::pair<int, int> indicatorRange(CodeEditor& editor, int indicator, int from = 0) {
    // Scintilla counts positions in UTF-8 bytes, so this length and both ends of the returned
    // range are bytes, not characters.
    const int length = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    for (int position = from; position < length; ++position) {
        if (editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position) != 0) {
            // The end is one past the last marked byte, so a mark on a single letter has a length
            // of 1.
            const int end =
                static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, position));
            return {position, end};
        }
    }
    // No mark was found. The pair cannot be confused with a real range, which starts at 0 or
    // above.
    return {-1, -1};
}

TEST_F(ScriptWorkspaceTest, SquigglesStayOnTheirCharactersAfterEmojiAndAccents) {
    CodeEditor editor;
    // Before "n", the emoji takes 2 UTF-16 units but 4 bytes and the é takes 1 unit but 2 bytes.
    // Zero-based unit 25 is therefore byte 25 + 2 + 1 = 28. Using the column as a byte offset
    // would underline text three bytes too early.
    const std::string second = "const s = \"\U0001F600 caf\u00e9\"; let n: number = \"x\";";
    editor.showScript("a", "// first line\n" + second + "\n");
    // TypeScript's columns count UTF-16 units: "n" is unit 26 (1-based), though byte 28 of the line.
    const int unitColumn = 26;
    ScriptProblem problem{"a",           "Type 'string' is not assignable to type 'number'.", "error", 2, unitColumn, 2,
                          unitColumn + 1};
    editor.setProblems({problem, {"a", "unused", "warning", 1, 4, 1, 9}});
    const int lineStart = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1));
    const auto error = indicatorRange(editor, CodeEditor::kErrorIndicator);
    EXPECT_EQ(error.first - lineStart, static_cast<int>(second.find("n: number")));
    EXPECT_EQ(error.second - error.first, 1);
    // Columns 4 to 9 count from 1 and leave out the end, which gives bytes 3 to 8, the word
    // "first".
    EXPECT_EQ(indicatorRange(editor, CodeEditor::kWarningIndicator), std::make_pair(3, 8));
    // New problems replace the old underlines.
    editor.setProblems({});
    EXPECT_EQ(indicatorRange(editor, CodeEditor::kErrorIndicator).first, -1);
}

TEST_F(ScriptWorkspaceTest, TabsFollowTheStoreAndTypingMakesADraft) {
    ScriptWorkspacePanel panel(*store, *scripts);
    scripts->openScript("a");
    scripts->openScript("b");
    ASSERT_EQ(panel.tabBar()->count(), 2);
    // The script opened last becomes the active tab, so the typing below goes into "b".
    EXPECT_EQ(panel.tabBar()->currentIndex(), 1);
    EXPECT_EQ(panel.editor()->utf8Text(), "// PlatformerController.ts\n");

    // ADDTEXT inserts at the caret, so the caret is moved to the end first. Otherwise the expected
    // draft text would not match.
    panel.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    panel.editor()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
    EXPECT_EQ(*scripts->draft("b"), "// PlatformerController.ts\nx");
    // The dot marks a script with a draft. The first tab was not touched and must stay without
    // one.
    EXPECT_TRUE(panel.tabBar()->tabText(1).endsWith(QStringLiteral("●")));
    EXPECT_FALSE(panel.tabBar()->tabText(0).endsWith(QStringLiteral("●")));

    // Switching tabs keeps each script's own text.
    panel.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(scripts->state().activeAssetId, "a");
    EXPECT_EQ(panel.editor()->utf8Text(), "// Alpha.ts\n");

    // A middle click closes a tab.
    QTest::mouseClick(panel.tabBar(), Qt::MiddleButton, {}, panel.tabBar()->tabRect(1).center());
    // The middle click hits the tab that is not active, so this also shows that a tab can be
    // closed without being selected.
    EXPECT_EQ(scripts->state().openAssetIds, std::vector<std::string>{"a"});

    panel.sceneButton()->click();
    EXPECT_FALSE(scripts->workspaceShown());
}

TEST_F(ScriptWorkspaceTest, ProblemsListEveryScriptAndOpenTheirPlace) {
    ScriptWorkspacePanel panel(*store, *scripts);
    scripts->openScript("a");
    // An empty result still fills one row with a message, so item(0) exists even when there are no
    // problems.
    EXPECT_EQ(panel.problemList()->item(0)->text(), QStringLiteral(" No TypeScript problems in open scripts."));
    EXPECT_EQ(panel.statusProblems()->text(), QStringLiteral("No problems"));
    // Script "b" has no tab yet, but its problem is listed all the same. It is also reported
    // first, which shows below that the order of the list does not follow the order of the
    // reports.
    scripts->setProblems("b", {{"b", "Cannot find name 'jump'.", "error", 7, 9, 7, 13}});
    scripts->setProblems("a", {{"a", "late", "warning", 9, 1, 9, 2}, {"a", "early", "error", 2, 3, 2, 4}});
    ASSERT_EQ(panel.problemList()->count(), 3);
    EXPECT_TRUE(panel.problemList()->item(0)->text().contains(QStringLiteral("Alpha.ts   early   2:3")));
    EXPECT_TRUE(panel.problemList()->item(2)->text().contains(QStringLiteral("PlatformerController.ts")));
    // Errors and warnings are counted together: two errors and one warning.
    EXPECT_EQ(panel.statusProblems()->text(), QStringLiteral("3 problems"));

    // Emitting the signal directly stands for a click and does not need the panel on screen.
    panel.problemList()->itemClicked(panel.problemList()->item(2));
    ASSERT_TRUE(scripts->state().navigationRequest);
    EXPECT_EQ(scripts->state().navigationRequest->assetId, "b");
    EXPECT_EQ(scripts->state().navigationRequest->line, 7);
    // Following a problem also opens its script, since "b" had no tab before.
    EXPECT_EQ(scripts->state().activeAssetId, "b");
}

TEST_F(ScriptWorkspaceTest, CreateDialogNamesFilesAndRefusesTakenNames) {
    CreateScriptDialog dialog(*store, *scripts);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("NewScript"));
    EXPECT_EQ(dialog.fileLine()->text(), QStringLiteral("Creates scripts/NewScript.ts"));

    // A template's default name that is taken disables Create.
    dialog.chooseTemplate("platformer-controller");
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("PlatformerController"));
    EXPECT_EQ(dialog.fileLine()->text(), QStringLiteral("PlatformerController.ts already exists."));
    EXPECT_FALSE(dialog.createButton()->isEnabled());

    // Once the user types a name, templates no longer replace it.
    dialog.nameField()->clear();
    // Key clicks reach the field as a user's typing does, unlike setText. The odd case of the
    // extension is deliberate: "Enemy.TS" must lead to Enemy.ts and the class name Enemy, not to a
    // doubled extension.
    QTest::keyClicks(dialog.nameField(), "Enemy.TS");
    dialog.chooseTemplate("enemy-patrol");
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Enemy.TS"));
    EXPECT_EQ(dialog.fileLine()->text(), QStringLiteral("Creates scripts/Enemy.ts"));
    EXPECT_TRUE(dialog.preview()->toPlainText().contains(QStringLiteral("class Enemy extends Script")));
    ASSERT_TRUE(dialog.createButton()->isEnabled());
    dialog.create();
    const AssetPtr created = assetNamed("Enemy.ts");
    ASSERT_TRUE(created);
    EXPECT_NE(created->sourceText->str().find("export default class Enemy extends Script"), std::string::npos);
    // Creating a script also opens it, so the user can start editing at once.
    EXPECT_EQ(scripts->state().activeAssetId, created->id);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace zantu::editor
