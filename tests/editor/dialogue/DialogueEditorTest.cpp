/*
 * Drives the dialogue editor the way a user does, through its buttons, fields and pickers, and
 * checks what ends up in the entity's dialogue box in the store. The label test needs no window
 * and compares strings directly. The other tests share a fixture that puts one entity with a
 * default box into a scene, opens that scene in the store and then opens the editor over a shown
 * window. After an action they read the box back from the store and the texts back from the
 * widgets, so both sides must agree. Closing is seen through a QPointer that turns null once
 * pending deletes are delivered.
 */
#include "editor/dialogue/DialogueEditor.h"
#include "editor/dialogue/DialogueLineModel.h"
#include "editor/dialogue/dialogueLabels.h"
#include "engine/components/factories.h"

#include "../panelTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zantu::editor::testing {
namespace {

/// A link as text for comparing: the line id, or "(end)".
std::string link(const Nullable<std::string>& id) {
    // Both sides of a comparison pass through here, so a missing link shows up as readable text in
    // a failure and is not dereferenced.
    return id.value_or("(end)");
}

TEST(DialogueLabels, LabelsCountTrimmedWholeCharacters) {
    // Two characters over the limit of 28. The expected label keeps 28 and then adds the ellipsis,
    // so the ellipsis does not count towards the limit.
    const std::string thirty(30, 'a');
    const QString cut28 = QString(28, 'a') + QStringLiteral("…");
    const QString cut24 = QString(24, 'a') + QStringLiteral("…");
    // Four emoji of two UTF-16 units each, and a flag made of two code points.
    const std::string emoji = "😀😀😀😀";
    // One flag is two code points and four UTF-16 units. With a limit of 2 the label must keep two
    // whole flags, eight units, where counting units or code points would cut after half a flag or
    // one flag.
    const std::string flags = "🇫🇷🇫🇷🇫🇷";
    struct Case {
        const char* name;
        std::string speaker;
        std::string text;
        int characters;
        QString label;
    };
    const std::vector<Case> cases = {
        {"30 characters", "", thirty, 28, QStringLiteral("2. ") + cut28},
        {"30 characters, start line list", "", thirty, 24, QStringLiteral("2. ") + cut24},
        {"with a speaker", "Mia", "Hello", 28, QStringLiteral("2. Mia: Hello")},
        {"spaces around a short text add no ellipsis", "", "   Hi   " + std::string(30, ' '), 28,
         QStringLiteral("2. Hi")},
        {"spaces only", "", "     ", 28, QStringLiteral("Line 2")},
        {"empty", "", "", 28, QStringLiteral("Line 2")},
        {"emoji are never split", "", emoji, 3, QStringLiteral("2. 😀😀😀…")},
        {"a flag is one character", "", flags, 2, QStringLiteral("2. 🇫🇷🇫🇷…")},
        {"exactly the limit", "", std::string(28, 'b'), 28, QStringLiteral("2. ") + QString(28, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogueLineLabel(c.speaker, c.text, 2, c.characters), c.label);
    }
    // The summary trims as well, so three spaces count as empty. Once there is a speaker, the
    // outer spaces go and the inner line break becomes a space, which keeps the summary on one
    // row.
    DialogueLine blank;
    blank.text = "   ";
    EXPECT_EQ(dialogueLineSummary(blank), "(empty)");
    blank.speaker = "Mia";
    blank.text = " Two\nrows ";
    EXPECT_EQ(dialogueLineSummary(blank), "Mia: Two rows");
}

class DialogueEditorTest : public PanelTest {
protected:
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        npc = scene.createEntity("Npc")->id;
        scene.updateComponent(npc, createDialogueBox());
        open(scene);
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        editor = DialogueEditor::open(*store, window.get(), npc);
    }

    // Looks the component up again at each call, so it shows the state after the latest edit. It
    // dereferences without a check: call it only while the entity still has its box.
    const DialogueBoxComponent& box() const { return *entity(npc).component<DialogueBoxComponent>(); }
    const DialogueLine& line(std::size_t i) const { return box().lines[i]; }
    // Counts the history by undoing to the start, then redoes everything to put the project back.
    // Call it with nothing left to redo, because the second loop would replay those steps too and
    // end on another project than the one held at the start.
    std::size_t undoSteps() {
        std::size_t steps = 0;
        const ProjectPtr now = store->getState().project;
        while (store->getState().canUndo) {
            store->undo();
            ++steps;
        }
        while (store->getState().canRedo)
            store->redo();
        EXPECT_EQ(store->getState().project, now);
        return steps;
    }

    std::string npc;
    std::unique_ptr<QWidget> window;
    // Turns null when the editor is destroyed, so a test can ask whether it has closed without
    // touching a dangling pointer.
    QPointer<DialogueEditor> editor;
};

TEST_F(DialogueEditorTest, ShowsTheLinesAndTheSelectedLinesFields) {
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->countLabel()->text(), "1 line");
    EXPECT_EQ(editor->lineModel()->rowCount(), 1);
    // A row shows the line's number counted from one, three spaces and then the line's summary.
    EXPECT_EQ(editor->lineModel()->index(0).data().toString(), "1   Hello!");
    EXPECT_EQ(editor->selectedLineId(), line(0).id);
    EXPECT_EQ(editor->lineHeading()->text(), "Line 1");
    EXPECT_EQ(editor->textField()->toPlainText(), "Hello!");
    EXPECT_EQ(editor->speakerField()->placeholderText(), "(none)");
    EXPECT_TRUE(editor->nextLineRow()->isVisibleTo(editor));
    EXPECT_EQ(editor->nextLinePicker()->currentText(), "(End conversation)");
    EXPECT_EQ(editor->choicesLabel()->text(), "Choices: 0");
    EXPECT_EQ(editor->closeButton()->accessibleName(), "Close dialogue editor");
}

TEST_F(DialogueEditorTest, AddingLinesAndLinkingThemWritesTheBox) {
    editor->addLineButton()->click();
    editor->addLineButton()->click();
    ASSERT_EQ(box().lines.size(), 3u);
    EXPECT_EQ(editor->countLabel()->text(), "3 lines");
    // A line just added becomes the selected one, so after two clicks the third line is selected.
    EXPECT_EQ(editor->selectedLineId(), line(2).id);
    EXPECT_EQ(line(2).text, "New line");
    // The next-line list offers the end and every other line, by label, never the line itself.
    editor->selectLine(line(0).id);
    DialogueLinePicker* next = editor->nextLinePicker();
    next->fill();
    ASSERT_EQ(next->count(), 3);
    EXPECT_EQ(next->itemText(0), "(End conversation)");
    EXPECT_EQ(next->itemText(1), "2. New line");
    EXPECT_EQ(next->itemText(2), "3. New line");
    next->setCurrentIndex(1);
    emit next->activated(1);
    EXPECT_EQ(link(line(0).nextLineId), link(line(1).id));
    // Typing merges into the history by pause; adding a line is a step of its own.
    editor->selectLine(line(1).id);
    QTest::keyClicks(editor->speakerField(), "Mia");
    EXPECT_EQ(line(1).speaker, "Mia");
    // Selecting first makes the typing replace "New line" instead of adding to it.
    editor->textField()->selectAll();
    QTest::keyClicks(editor->textField(), "Where to?");
    EXPECT_EQ(line(1).text, "Where to?");
    EXPECT_EQ(editor->lineModel()->index(1).data().toString(), "2   Mia: Where to?");
    // Two added lines and one link make three steps, which leaves one for all twelve keystrokes in
    // the two fields.
    EXPECT_LE(undoSteps(), 4u);
}

TEST_F(DialogueEditorTest, AFirstChoiceHidesNextLineAndRemovingTheLastShowsItsEarlierValue) {
    editor->addLineButton()->click();
    editor->selectLine(line(0).id);
    editor->nextLinePicker()->fill();
    emit editor->nextLinePicker()->activated(1);
    ASSERT_EQ(link(line(0).nextLineId), link(line(1).id));
    editor->addChoiceButton()->click();
    ASSERT_EQ(line(0).choices.size(), 1u);
    EXPECT_EQ(line(0).choices[0].text, "Choice");
    EXPECT_FALSE(editor->nextLineRow()->isVisibleTo(editor));
    EXPECT_EQ(editor->choicesLabel()->text(), "Choices: 1");
    ASSERT_EQ(editor->choiceRows().size(), 1u);
    // The reference is used across a text edit and a link edit, so the test relies on those edits
    // keeping the row's widgets alive.
    const DialogueEditor::ChoiceRow& row = editor->choiceRows()[0];
    EXPECT_EQ(row.text->placeholderText(), "Choice text");
    row.text->selectAll();
    QTest::keyClicks(row.text, "Go on");
    EXPECT_EQ(line(0).choices[0].text, "Go on");
    row.next->fill();
    emit row.next->activated(1);
    EXPECT_EQ(link(line(0).choices[0].nextLineId), link(line(1).id));
    editor->choiceRows()[0].remove->click();
    // Runs events the removal left pending before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(line(0).choices.empty());
    EXPECT_TRUE(editor->nextLineRow()->isVisibleTo(editor));
    EXPECT_EQ(editor->nextLinePicker()->currentText(), "2. New line");
}

TEST_F(DialogueEditorTest, RemovingTheSelectedStartLineSelectsTheFirstAndMarksUnreachableLines) {
    editor->addLineButton()->click();
    editor->addLineButton()->click();
    editor->selectLine(line(0).id);
    editor->nextLinePicker()->fill();
    emit editor->nextLinePicker()->activated(2); // line 1 → line 3
    // Line 2 is led to by nothing.
    EXPECT_FALSE(editor->lineModel()->index(0).data(DialogueLineModel::UnreachableRole).toBool());
    EXPECT_TRUE(editor->lineModel()->index(1).data(DialogueLineModel::UnreachableRole).toBool());
    EXPECT_FALSE(editor->lineModel()->index(2).data(DialogueLineModel::UnreachableRole).toBool());
    EXPECT_TRUE(editor->lineModel()->index(0).data(DialogueLineModel::StartRole).toBool());
    // Copied before the removal, because afterwards this line sits at index 0 and line(1) names a
    // different one.
    const std::string second = line(1).id;
    editor->removeLineButton()->click();
    ASSERT_EQ(box().lines.size(), 2u);
    // The removed line was the start, so the start link has to move to the first remaining line;
    // otherwise it would name a line that no longer exists.
    EXPECT_EQ(link(box().startLineId), link(second));
    EXPECT_EQ(editor->selectedLineId(), second);
    EXPECT_EQ(editor->countLabel()->text(), "2 lines");
    // Remove the rest: the empty state shows.
    editor->removeLineButton()->click();
    // The second click works without selecting anything, because removing a line leaves a
    // remaining one selected.
    editor->removeLineButton()->click();
    EXPECT_TRUE(box().lines.empty());
    EXPECT_FALSE(box().startLineId);
    EXPECT_TRUE(editor->emptyText()->isVisibleTo(editor));
    EXPECT_EQ(editor->emptyText()->text(), "No lines yet. Add one to get started.");
    // A first line of an empty box becomes its start.
    editor->addLineButton()->click();
    EXPECT_EQ(link(box().startLineId), link(line(0).id));
}

TEST_F(DialogueEditorTest, ClosesWhenItsBoxGoesAwayAndNeverWritesANewOne) {
    store->removeComponent(npc, "DialogueBox");
    // A widget deleted with deleteLater stays alive until its DeferredDelete event is delivered.
    // No event loop runs here, so the test delivers it by hand before looking at the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(entity(npc).component<DialogueBoxComponent>(), nullptr);
}

TEST_F(DialogueEditorTest, ClosesWhenTheProjectIsReplaced) {
    auto replaced = std::make_shared<ProjectData>(*store->getState().project);
    Scene scene(Scene::create("Other"));
    replaced->scenes = {scene.serialize()};
    // The copied project still names the old scene as active, and that scene is no longer in the
    // list, so the id has to follow the new one.
    replaced->activeSceneId = replaced->scenes[0]->id;
    store->replaceProject(replaced);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(store->getState().activeScene()->findEntity(npc), nullptr);
}

TEST_F(DialogueEditorTest, DoneCloseAndTheBackdropClose) {
    struct Case {
        const char* name;
        std::function<void(DialogueEditor&)> close;
    };
    // Four ways to close, each given as a function on the editor. The backdrop case clicks the
    // editor widget itself near its top left corner, away from the controls.
    const std::vector<Case> cases = {
        {"Done", [](DialogueEditor& e) { e.doneButton()->click(); }},
        {"close button", [](DialogueEditor& e) { e.closeButton()->click(); }},
        {"backdrop", [](DialogueEditor& e) { QTest::mouseClick(&e, Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"Escape", [](DialogueEditor& e) { QTest::keyClick(&e, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case destroys its editor, so the next one needs a new one.
        editor = DialogueEditor::open(*store, window.get(), npc);
        ASSERT_TRUE(editor);
        c.close(*editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(editor);
    }
}

} // namespace
} // namespace zantu::editor::testing
