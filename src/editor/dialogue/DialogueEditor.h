#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"
#include "editor/theme/ModalOverlay.h"
#include "shared/types/components/dialogue.h"

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zantu::editor {

class DialogueLineModel;

/// A list that picks the line something leads to: "(End conversation)" or any line but one, by its line
/// label. It names only the current choice until it opens, so refreshing it costs nothing however long the
/// conversation is.
class DialogueLinePicker final : public QComboBox {
public:
    explicit DialogueLinePicker(QWidget* parent = nullptr);

    /// Shows `current` (none: the end) among the lines of `box`, leaving out `excludedLineId`.
    void setLines(std::shared_ptr<const DialogueBoxComponent> box, std::string excludedLineId,
                  const Nullable<std::string>& current);
    /// Called with the picked line (none: the end) when the user picks one.
    void onPicked(std::function<void(const Nullable<std::string>&)> picked) { m_picked = std::move(picked); }
    /// Fills the whole list (done when it opens).
    void fill();

    void showPopup() override;

private:
    std::shared_ptr<const DialogueBoxComponent> m_box;
    std::string m_excluded;
    Nullable<std::string> m_current;
    bool m_filled = false;
    std::function<void(const Nullable<std::string>&)> m_picked;
};

/// The dialogue editor: a modal over the window for the lines and choices of one entity's Dialogue Box.
/// Every change is written at once through the store (typing merges into undo steps by the history's pause
/// rule; adding or removing a line or choice is a step of its own). It closes when its Dialogue Box or
/// entity goes away (deleted, undone, or the project replaced) and never writes a box that is gone.
class DialogueEditor final : public theme::ModalOverlay {
public:
    DialogueEditor(EditorStore& store, QWidget* window, std::string entityId);
    ~DialogueEditor() override;

    /// Opens an editor over `window` on the entity's Dialogue Box; it deletes itself when closed.
    static DialogueEditor* open(EditorStore& store, QWidget* window, const std::string& entityId);

    const std::string& entityId() const { return m_entityId; }
    /// The selected line's id (empty without lines).
    const std::string& selectedLineId() const { return m_selectedLineId; }
    void selectLine(const std::string& lineId);

    DialogueLineModel* lineModel() const { return m_model; }
    QListView* lineList() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* addLineButton() const { return m_addLine; }
    QPushButton* removeLineButton() const { return m_removeLine; }
    QPushButton* addChoiceButton() const { return m_addChoice; }
    QPushButton* doneButton() const { return m_done; }
    QToolButton* closeButton() const { return m_close; }
    QLineEdit* speakerField() const { return m_speaker; }
    QPlainTextEdit* textField() const { return m_text; }
    /// The Next line list and its row (hidden while the line has choices).
    DialogueLinePicker* nextLinePicker() const { return m_next; }
    QWidget* nextLineRow() const { return m_nextRow; }
    QLabel* choicesLabel() const { return m_choicesLabel; }
    QLabel* lineHeading() const { return m_lineHeading; }
    QLabel* emptyText() const { return m_emptyText; }
    /// The rows of the selected line's choices.
    struct ChoiceRow {
        std::string choiceId;
        QWidget* row = nullptr;
        QLineEdit* text = nullptr;
        DialogueLinePicker* next = nullptr;
        QToolButton* remove = nullptr;
    };
    const std::vector<ChoiceRow>& choiceRows() const { return m_choiceRows; }

private:
    /// The entity's Dialogue Box as it is now, or null when it is gone.
    std::shared_ptr<const DialogueBoxComponent> currentBox() const;
    void refresh();
    void refreshLine(const DialogueBoxComponent& box);
    void rebuildChoices(const DialogueLine& line);
    /// Writes an edited box when the box it was made from is still there (false otherwise, and closes).
    bool write(std::shared_ptr<DialogueBoxComponent> box);
    /// Edits the selected line of the current box in place and writes the result.
    void editSelectedLine(const std::function<void(DialogueLine&)>& edit);
    /// Runs structural edits as one undo step of their own.
    void asOneStep(const std::function<void()>& edit);
    void addLine();
    void removeLine();
    void addChoice();
    void removeChoice(const std::string& choiceId);

    EditorStore& m_store;
    std::string m_entityId;
    std::string m_selectedLineId;
    std::shared_ptr<const DialogueBoxComponent> m_box;
    ScopedSubscription m_subscription;
    DialogueLineModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_close = nullptr;
    QPushButton* m_addLine = nullptr;
    QPushButton* m_done = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_lineHeading = nullptr;
    QPushButton* m_removeLine = nullptr;
    QLineEdit* m_speaker = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QWidget* m_nextRow = nullptr;
    DialogueLinePicker* m_next = nullptr;
    QLabel* m_choicesLabel = nullptr;
    QPushButton* m_addChoice = nullptr;
    QVBoxLayout* m_choiceList = nullptr;
    std::string m_choicesLineId;
    std::vector<ChoiceRow> m_choiceRows;
};

} // namespace zantu::editor
