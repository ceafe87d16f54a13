/*
 * Builds a modal form over one entity's Dialogue Box and writes each edit straight back to the
 * store. Data runs in a circle: a widget signal makes an edited copy of the stored box, write()
 * hands it to the store, and the store's notification calls refresh(), which fills the widgets
 * from the new box. Boxes are treated as immutable snapshots, so comparing pointers is enough to
 * tell whether anything changed. Lines and choices are tracked by id and turned into an index just
 * before use, since positions shift as lines come and go. Filling a widget must not look like a
 * user edit, so the code relies on user-only signals or blocks signals while it writes.
 */
#include "editor/dialogue/DialogueEditor.h"

#include "editor/dialogue/DialogueLineModel.h"
#include "editor/dialogue/dialogueLabels.h"
#include "editor/theme/theme.h"
#include "engine/dialogue/dialogueEdits.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zantu::editor {

namespace {

// Used by both setLines() and fill(), so the entry reads the same with the list closed or open.
// Its item data is an empty string, which the activated handler turns into "no next line".
const QString kEnd = QStringLiteral("(End conversation)");

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    return label;
}

QString lineCountText(std::size_t n) {
    return n == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(n);
}

} // namespace

// ---- DialogueLinePicker -----------------------------------------------------------------------------------

DialogueLinePicker::DialogueLinePicker(QWidget* parent) : QComboBox(parent) {
    // The width follows the minimum length of 18 characters and not the longest entry, so filling
    // the list with long line labels does not widen the form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(18);
    setMaxVisibleItems(16);
    // QComboBox emits activated only for a choice made by the user, so setCurrentIndex() in fill()
    // never reaches m_picked.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString id = itemData(index).toString();
        m_current = id.isEmpty() ? Nullable<std::string>() : Nullable<std::string>(id.toStdString());
        if (m_picked) {
            m_picked(m_current);
        }
    });
}

void DialogueLinePicker::setLines(std::shared_ptr<const DialogueBoxComponent> box, std::string excludedLineId,
                                  const Nullable<std::string>& current) {
    // Cheap exit for repeated refreshes: the same box object, exclusion and link mean the same
    // display. The count() test lets the first call through on a new picker, whose members could
    // already equal the arguments while it still has no item to show.
    if (box == m_box && excludedLineId == m_excluded && sameDialogueLink(current, m_current) && count() > 0) {
        return;
    }
    m_box = std::move(box);
    m_excluded = std::move(excludedLineId);
    m_current = current;
    // A filled list belongs to the previous box, so it is dropped here and built again at the next
    // popup.
    m_filled = false;
    const QSignalBlocker block(this);
    clear();
    // Only the current target is labelled, with its one-based position: a link to the line at
    // index 2 is shown as number 3. A link whose id is not in the box gets the missing text.
    QString shown = kEnd;
    if (m_current && m_box) {
        const int index = findDialogueLine(*m_box, *m_current);
        shown = index < 0 ? QStringLiteral("(Missing line)")
                          : dialogueLineLabel(m_box->lines[static_cast<std::size_t>(index)].speaker,
                                              m_box->lines[static_cast<std::size_t>(index)].text,
                                              static_cast<std::size_t>(index) + 1);
    }
    // The single item carries the target's id as its data, in the same form fill() uses, so a pick
    // reads the same from either list.
    addItem(shown, m_current ? QString::fromStdString(*m_current) : QString());
}

void DialogueLinePicker::fill() {
    // Does nothing once filled, until setLines() clears m_filled. Without a box the one item
    // already there stays.
    if (m_filled || !m_box) {
        return;
    }
    m_filled = true;
    const QSignalBlocker block(this);
    clear();
    addItem(kEnd, QString());
    // Row 0 is the end entry, so 0 also means that no listed line has matched the current link
    // yet.
    int selected = 0;
    for (std::size_t i = 0; i < m_box->lines.size(); ++i) {
        const DialogueLine& line = m_box->lines[i];
        if (line.id == m_excluded) {
            continue; // a line never leads to itself
        }
        // The label counts positions in the box, not rows of this list. With three lines and the
        // second excluded, row 1 is numbered 1 and row 2 is numbered 3.
        addItem(dialogueLineLabel(line.speaker, line.text, i + 1), QString::fromStdString(line.id));
        if (m_current && *m_current == line.id) {
            selected = count() - 1;
        }
    }
    // The link matched no listed line, because its target is gone or is the excluded line. It gets
    // a row of its own, so opening the list does not make the link look like the end of the
    // conversation.
    if (m_current && selected == 0) {
        addItem(QStringLiteral("(Missing line)"), QString::fromStdString(*m_current));
        selected = count() - 1;
    }
    setCurrentIndex(selected);
}

// The items must be in place before the base class lays out and shows the popup.
void DialogueLinePicker::showPopup() {
    fill();
    QComboBox::showPopup();
}

// ---- DialogueEditor ---------------------------------------------------------------------------------------

DialogueEditor* DialogueEditor::open(EditorStore& store, QWidget* window, const std::string& entityId) {
    auto* editor = new DialogueEditor(store, window, entityId);
    // Registered before anything below can close the editor. Deletion is deferred because close()
    // can be called from a signal of one of the editor's own buttons, which must outlive its
    // handler.
    editor->onClosed([editor] { editor->deleteLater(); });
    // The qualified name is needed: the static open() of this class hides the base class method.
    editor->ModalOverlay::open();
    // The constructor's refresh() also closes when there is no box, but that happens before the
    // onClosed handler exists. Closing again here runs with the handler in place.
    if (!editor->currentBox()) {
        editor->close(); // nothing to edit
    }
    return editor;
}

// Creates the fixed widgets once; only the choice rows are made later, by rebuildChoices(). The
// store subscription comes last because refresh() touches nearly every widget made here.
DialogueEditor::DialogueEditor(EditorStore& store, QWidget* window, std::string entityId)
    : ModalOverlay(window, 920), m_store(store), m_entityId(std::move(entityId)) {
    setObjectName(QStringLiteral("dialogueEditor"));
    QVBoxLayout* layout = cardLayout();

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Dialogue Editor"), card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    m_count = new QLabel(card());
    m_count->setObjectName(QStringLiteral("dialogueLineCount"));
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    m_close = new QToolButton(card());
    m_close->setObjectName(QStringLiteral("closeDialogueEditor"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close dialogue editor"));
    m_close->setAccessibleName(QStringLiteral("Close dialogue editor"));
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    header->addWidget(title);
    header->addSpacing(8);
    header->addWidget(m_count, 1, Qt::AlignBottom);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    // The line list.
    auto* left = new QVBoxLayout;
    m_model = new DialogueLineModel(this);
    m_list = new QListView(card());
    m_list->setObjectName(QStringLiteral("dialogueLines"));
    m_list->setAccessibleName(QStringLiteral("Lines"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMinimumWidth(300);
    m_list->setMinimumHeight(360);
    // Connected after setModel(), since that call gives the view a new selection model. An invalid
    // current row, such as after a model reset, is ignored; refresh() decides what is selected
    // then.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    selectLine(current.data(DialogueLineModel::LineIdRole).toString().toStdString());
            });
    m_addLine = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("Add Line"), card());
    m_addLine->setObjectName(QStringLiteral("addDialogueLine"));
    connect(m_addLine, &QPushButton::clicked, this, [this] { addLine(); });
    left->addWidget(m_list, 1);
    left->addWidget(m_addLine, 0, Qt::AlignLeft);
    body->addLayout(left, 2);

    // The selected line.
    m_pages = new QStackedWidget(card());
    m_emptyText = new QLabel(QStringLiteral("No lines yet. Add one to get started."), m_pages);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    // Page 0 is the empty text and page 1, added below, is the line form. refreshLine() switches
    // by these numbers, so the order of the two addWidget() calls matters.
    m_pages->addWidget(m_emptyText);

    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* lineEditor = new QWidget(scroll);
    auto* fields = new QVBoxLayout(lineEditor);
    fields->setContentsMargins(0, 0, 6, 0);
    fields->setSpacing(6);
    auto* lineTop = new QHBoxLayout;
    m_lineHeading = new QLabel(lineEditor);
    m_lineHeading->setObjectName(QStringLiteral("dialogueLineHeading"));
    QFont bold = m_lineHeading->font();
    bold.setBold(true);
    m_lineHeading->setFont(bold);
    m_removeLine = new QPushButton(theme::icon(QStringLiteral("delete")), QStringLiteral("Remove Line"), lineEditor);
    m_removeLine->setObjectName(QStringLiteral("removeDialogueLine"));
    connect(m_removeLine, &QPushButton::clicked, this, [this] { removeLine(); });
    lineTop->addWidget(m_lineHeading, 1);
    lineTop->addWidget(m_removeLine);
    fields->addLayout(lineTop);

    fields->addWidget(fieldLabel(QStringLiteral("Speaker"), lineEditor));
    m_speaker = new QLineEdit(lineEditor);
    m_speaker->setObjectName(QStringLiteral("dialogueSpeaker"));
    m_speaker->setAccessibleName(QStringLiteral("Speaker"));
    m_speaker->setPlaceholderText(QStringLiteral("(none)"));
    // textEdited is not emitted by setText(), so only typing is written to the store.
    connect(m_speaker, &QLineEdit::textEdited, this, [this](const QString& text) {
        editSelectedLine([&](DialogueLine& line) { line.speaker = text.toStdString(); });
    });
    fields->addWidget(m_speaker);

    fields->addWidget(fieldLabel(QStringLiteral("Text"), lineEditor));
    m_text = new QPlainTextEdit(lineEditor);
    m_text->setObjectName(QStringLiteral("dialogueText"));
    m_text->setAccessibleName(QStringLiteral("Text"));
    m_text->setTabChangesFocus(true);
    const int rowHeight = m_text->fontMetrics().lineSpacing();
    // Room for five rows of text. With a line spacing of 16 and a document margin of 4 this gives
    // 80 + 8 + 6 = 94 pixels.
    m_text->setFixedHeight(rowHeight * 5 + 2 * static_cast<int>(m_text->document()->documentMargin()) + 6);
    // Unlike textEdited, textChanged also fires when code sets the text, so refreshLine() has to
    // block this widget's signals around setPlainText().
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = m_text->toPlainText().toStdString();
        editSelectedLine([&](DialogueLine& line) { line.text = text; });
    });
    fields->addWidget(m_text);

    // The label and the picker share one parent widget, so refreshLine() can hide both with a
    // single call.
    m_nextRow = new QWidget(lineEditor);
    auto* nextLayout = new QVBoxLayout(m_nextRow);
    nextLayout->setContentsMargins(0, 0, 0, 0);
    nextLayout->setSpacing(6);
    nextLayout->addWidget(fieldLabel(QStringLiteral("Next line"), m_nextRow));
    m_next = new DialogueLinePicker(m_nextRow);
    m_next->setObjectName(QStringLiteral("dialogueNextLine"));
    m_next->setAccessibleName(QStringLiteral("Next line"));
    m_next->onPicked([this](const Nullable<std::string>& next) {
        editSelectedLine([&](DialogueLine& line) { line.nextLineId = next; });
    });
    nextLayout->addWidget(m_next);
    fields->addWidget(m_nextRow);

    auto* choicesTop = new QHBoxLayout;
    m_choicesLabel = new QLabel(lineEditor);
    m_choicesLabel->setObjectName(QStringLiteral("dialogueChoicesLabel"));
    m_choicesLabel->setFont(bold);
    m_addChoice = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("Add Choice"), lineEditor);
    m_addChoice->setObjectName(QStringLiteral("addDialogueChoice"));
    connect(m_addChoice, &QPushButton::clicked, this, [this] { addChoice(); });
    choicesTop->addWidget(m_choicesLabel, 1);
    choicesTop->addWidget(m_addChoice);
    fields->addSpacing(4);
    fields->addLayout(choicesTop);
    // Starts empty and is filled by rebuildChoices(). The stretch after it keeps the rows packed
    // at the top of the form.
    m_choiceList = new QVBoxLayout;
    m_choiceList->setSpacing(4);
    fields->addLayout(m_choiceList);
    fields->addStretch();
    scroll->setWidget(lineEditor);
    m_pages->addWidget(scroll);
    body->addWidget(m_pages, 3);
    layout->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    m_done = new QPushButton(QStringLiteral("Done"), card());
    m_done->setObjectName(QStringLiteral("primaryButton"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] { close(); });
    footer->addWidget(m_done);
    layout->addLayout(footer);

    // Runs on every store change, whatever it concerns; refresh() returns early when this box is
    // still the same object. The direct call afterwards shows the initial state.
    m_subscription = ScopedSubscription(m_store.subscribe([this](const EditorState&, const EditorState&) { refresh(); }));
    refresh();
}

DialogueEditor::~DialogueEditor() = default;

std::shared_ptr<const DialogueBoxComponent> DialogueEditor::currentBox() const {
    // Looks the box up afresh on each call and takes the entity's first component of this type.
    // The returned shared pointer keeps that snapshot alive even after the store replaces it.
    try {
        const EntityData* entity = m_store.getState().activeScene()->findEntity(m_entityId);
        if (entity == nullptr) {
            return nullptr;
        }
        for (const ComponentPtr& component : entity->components) {
            if (componentAs<DialogueBoxComponent>(component.get()) != nullptr) {
                return std::static_pointer_cast<const DialogueBoxComponent>(component);
            }
        }
    } catch (const std::exception&) {
        // No active scene: nothing to edit.
    }
    return nullptr;
}

void DialogueEditor::refresh() {
    std::shared_ptr<const DialogueBoxComponent> box = currentBox();
    if (!box) {
        m_box.reset();
        // Dropped before close(), so later store changes no longer call into an editor that is on
        // its way out.
        m_subscription.reset();
        close(); // the box, its entity or the whole project went away
        return;
    }
    if (box == m_box) {
        return;
    }
    // Set before the model is given the box, because a row change signalled by the model goes to
    // selectLine(), which looks ids up in m_box. The model in turn must be current before
    // refreshLine() asks it for a row.
    m_box = box;
    m_count->setText(lineCountText(box->lines.size()));
    m_model->setBox(box);
    // The selected line may have been removed or undone. The first line takes over, or the empty
    // id when no lines are left.
    if (findDialogueLine(*box, m_selectedLineId) < 0) {
        m_selectedLineId = box->lines.empty() ? std::string() : box->lines.front().id;
    }
    refreshLine(*box);
}

void DialogueEditor::selectLine(const std::string& lineId) {
    // Selecting the same line again is a no-op, and an id that m_box does not contain leaves the
    // selection as it was.
    if (lineId == m_selectedLineId || !m_box || findDialogueLine(*m_box, lineId) < 0) {
        return;
    }
    m_selectedLineId = lineId;
    refreshLine(*m_box);
}

void DialogueEditor::refreshLine(const DialogueBoxComponent& box) {
    const int index = findDialogueLine(box, m_selectedLineId);
    {
        // The row is set from m_selectedLineId here, so signals are held back to keep the change
        // from returning through the currentChanged handler. The block ends with this scope.
        const QSignalBlocker block(m_list->selectionModel());
        const QModelIndex row = index < 0 ? QModelIndex() : m_model->index(index);
        m_list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        if (row.isValid())
            m_list->scrollTo(row);
    }
    if (index < 0) {
        m_pages->setCurrentIndex(0);
        // A blank line makes rebuildChoices() drop the rows of the line shown before.
        rebuildChoices(DialogueLine{});
        return;
    }
    m_pages->setCurrentIndex(1);
    const DialogueLine& line = box.lines[static_cast<std::size_t>(index)];
    m_lineHeading->setText(QStringLiteral("Line %1").arg(index + 1));
    const QString speaker = QString::fromStdString(line.speaker);
    // Each keystroke comes back here through the store with the text the field already holds.
    // Skipping the equal case keeps the cursor where the user is typing, which setText() would
    // move to the end.
    if (m_speaker->text() != speaker) {
        const QSignalBlocker block(m_speaker);
        m_speaker->setText(speaker);
    }
    const QString text = QString::fromStdString(line.text);
    // Same reason as for the speaker: setPlainText() would reset the cursor and the field's own
    // undo history. The signal block stops the new text from being written back as an edit.
    if (m_text->toPlainText() != text) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(text);
    }
    // The picker is updated even while its row is hidden, so it is right as soon as the last
    // choice is removed.
    m_nextRow->setVisible(line.choices.empty());
    m_next->setLines(m_box, line.id, line.nextLineId);
    m_choicesLabel->setText(QStringLiteral("Choices: %1").arg(line.choices.size()));
    rebuildChoices(line);
}

void DialogueEditor::rebuildChoices(const DialogueLine& line) {
    // Rows are reused while the line and its choice ids, in order, are unchanged, so typing in a
    // choice keeps its focus and cursor. Going from two choices to three rebuilds all the rows.
    // The sizes are compared first because this form of std::equal assumes the second range is at
    // least as long as the first.
    const bool sameRows = line.id == m_choicesLineId && line.choices.size() == m_choiceRows.size() &&
                          std::equal(line.choices.begin(), line.choices.end(), m_choiceRows.begin(),
                                     [](const DialogueChoice& choice, const ChoiceRow& row) {
                                         return choice.id == row.choiceId;
                                     });
    if (!sameRows) {
        // Deleting the frame deletes its field, picker and button too, as they are its children.
        // This must therefore not happen inside a signal from one of them, which is why
        // removeChoice() defers its work.
        for (ChoiceRow& row : m_choiceRows)
            delete row.row;
        m_choiceRows.clear();
        m_choicesLineId = line.id;
        for (const DialogueChoice& choice : line.choices) {
            ChoiceRow row;
            row.choiceId = choice.id;
            row.row = new QFrame;
            row.row->setObjectName(QStringLiteral("dialogueChoiceRow"));
            auto* layout = new QHBoxLayout(row.row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(6);
            row.text = new QLineEdit(row.row);
            row.text->setPlaceholderText(QStringLiteral("Choice text"));
            row.text->setAccessibleName(QStringLiteral("Choice text"));
            row.next = new DialogueLinePicker(row.row);
            row.next->setAccessibleName(QStringLiteral("Choice next line"));
            row.remove = new QToolButton(row.row);
            row.remove->setIcon(theme::icon(QStringLiteral("remove")));
            row.remove->setAutoRaise(true);
            row.remove->setToolTip(QStringLiteral("Remove choice"));
            row.remove->setAccessibleName(QStringLiteral("Remove choice"));
            // The handlers hold the id by value and look the choice up on each edit, so they
            // depend neither on its position nor on the line object passed in here.
            const std::string id = choice.id;
            connect(row.text, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                editSelectedLine([&](DialogueLine& edited) {
                    for (DialogueChoice& c : edited.choices)
                        if (c.id == id)
                            c.text = text.toStdString();
                });
            });
            row.next->onPicked([this, id](const Nullable<std::string>& next) {
                editSelectedLine([&](DialogueLine& edited) {
                    for (DialogueChoice& c : edited.choices)
                        if (c.id == id)
                            c.nextLineId = next;
                });
            });
            connect(row.remove, &QToolButton::clicked, this, [this, id] { removeChoice(id); });
            layout->addWidget(row.text, 3);
            layout->addWidget(row.next, 2);
            layout->addWidget(row.remove);
            // Adding the frame to the layout also gives it a parent, as it was created without
            // one.
            m_choiceList->addWidget(row.row);
            m_choiceRows.push_back(row);
        }
    }
    // By now rows and choices match one to one, whether reused or rebuilt. Texts and links can
    // still differ, for instance after an undo, so they are brought up to date in both cases.
    for (std::size_t i = 0; i < line.choices.size(); ++i) {
        const DialogueChoice& choice = line.choices[i];
        ChoiceRow& row = m_choiceRows[i];
        const QString text = QString::fromStdString(choice.text);
        if (row.text->text() != text) {
            const QSignalBlocker block(row.text);
            row.text->setText(text);
        }
        row.next->setLines(m_box, line.id, choice.nextLineId);
    }
}

bool DialogueEditor::write(std::shared_ptr<DialogueBoxComponent> box) {
    // Written only over the box it was made from: updating a box that is gone would add a new one.
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    // Comparing ids also refuses the write when the entity has a Dialogue Box again but it is a
    // different one.
    if (!current || current->id != box->id) {
        close();
        return false;
    }
    try {
        m_store.updateComponent(m_entityId, std::move(box));
    } catch (const std::exception& error) {
        // An edit the store rejects is reported in the console, and the false result keeps
        // addLine() from selecting a line that was not written.
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Dialogue Editor");
        return false;
    }
    return true;
}

void DialogueEditor::editSelectedLine(const std::function<void(DialogueLine&)>& edit) {
    // Starts from the store's present box and not from m_box, so the edit is applied to the latest
    // state. With no box or no selected line the edit is dropped.
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    const int index = current ? findDialogueLine(*current, m_selectedLineId) : -1;
    if (index < 0) {
        return;
    }
    // The stored box is shared and const, so the edit goes into a clone. The index found above
    // holds for the clone as well.
    auto edited = std::static_pointer_cast<DialogueBoxComponent>(current->clone());
    edit(edited->lines[static_cast<std::size_t>(index)]);
    write(std::move(edited));
}

void DialogueEditor::asOneStep(const std::function<void()>& edit) {
    // The transaction lasts until this variable goes out of scope, after edit() has returned. It
    // needs a name: an unnamed temporary would end before the edit ran.
    const HistoryTransaction step = m_store.transaction();
    edit();
}

void DialogueEditor::addLine() {
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    if (!current)
        return;
    std::string id;
    auto edited = addDialogueLine(*current, &id);
    // selectLine() searches m_box, so the new id can be found only once refresh() has taken in the
    // written box; hence the write comes first.
    asOneStep([&] {
        if (write(std::move(edited)))
            selectLine(id);
    });
    // With the whole text selected, the first key typed replaces it.
    m_text->setFocus();
    m_text->selectAll();
}

void DialogueEditor::removeLine() {
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    if (!current || m_selectedLineId.empty())
        return;
    asOneStep([&] { write(removeDialogueLine(*current, m_selectedLineId)); });
}

void DialogueEditor::addChoice() {
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    if (!current || m_selectedLineId.empty())
        return;
    asOneStep([&] { write(addDialogueChoice(*current, m_selectedLineId)); });
    // The rows are read after the write because the refresh it causes rebuilds them; a pointer
    // taken earlier could be to a deleted row.
    if (!m_choiceRows.empty()) {
        m_choiceRows.back().text->setFocus();
        m_choiceRows.back().text->selectAll();
    }
}

void DialogueEditor::removeChoice(const std::string& choiceId) {
    const std::shared_ptr<const DialogueBoxComponent> current = currentBox();
    if (!current || m_selectedLineId.empty())
        return;
    // The button that asked is deleted with its row when the list is rebuilt; leave that to the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, choiceId] {
            // The box and the selected line are read again when the queued call runs, as either
            // may have changed since the click. The choice id is copied into the call because the
            // caller's string goes away with the row. Qt drops the call if the editor is destroyed
            // first.
            if (const auto box = currentBox())
                asOneStep([&] { write(removeDialogueChoice(*box, m_selectedLineId, choiceId)); });
        },
        Qt::QueuedConnection);
}

} // namespace zantu::editor
