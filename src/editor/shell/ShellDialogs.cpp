/*
 * Builds two static screens: the recovery page, with its error text and reload button, and the
 * keyboard reference. For the reference, shortcutRows joins the fixed kLines table with the key
 * texts of EditorCommands, and KeyboardShortcutsDialog sorts the resulting rows into one column
 * per group. The dialog sees only finished rows, so it needs no access to the commands.
 */
#include "editor/shell/ShellDialogs.h"

#include "editor/shell/EditorCommands.h"
#include "editor/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace zantu::editor {

namespace {

// The object name is what a style sheet can select on, so labels that share a role share a name.
QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

/// The reference's lines: the group, the line's text and the command whose keys it shows.
struct ReferenceLine {
    const char* group;
    const char* action;
    const char* command;
};

// Order here is the order on screen within a group. A group name must be one of those the dialog's
// constructor loops over, as rows of any other group are not shown, and the command must be an id
// that EditorCommands::keyText can look up.
constexpr ReferenceLine kLines[] = {
    {"Edit", "Undo", "undo"},
    {"Edit", "Redo", "redo"},
    {"Edit", "Copy", "copy"},
    {"Edit", "Paste", "paste"},
    {"Edit", "Duplicate", "duplicate-selection"},
    {"Edit", "Delete", "delete-selection"},
    {"Tools", "Select", "tool-select"},
    {"Tools", "Move", "tool-move"},
    {"Tools", "Rotate", "tool-rotate"},
    {"Tools", "Scale", "tool-scale"},
    {"Tools", "Frame scene", "frame-all"},
    {"Tools", "Toggle grid", "toggle-grid"},
    {"Workspace", "Save", "save-project"},
    {"Workspace", "Command / API palette", "command-palette"},
    {"Workspace", "Quick open script", "quick-open"},
    {"Workspace", "Play / resume", "play"},
    {"Workspace", "Pause", "pause"},
    {"Workspace", "Stop", "stop"},
};

} // namespace

// Gives one row per table line, in table order. The key texts are read at the time of the call, so
// rows built earlier don't follow later changes.
std::vector<ShortcutRow> shortcutRows(const EditorCommands& commands) {
    std::vector<ShortcutRow> rows;
    for (const ReferenceLine& line : kLines) {
        rows.push_back(
            {QString::fromLatin1(line.group), QString::fromUtf8(line.action), commands.keyText(line.command)});
    }
    return rows;
}

RecoveryScreen::RecoveryScreen(std::function<void()> reload, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recoveryScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    // Together with the stretch of 2 at the end, this puts a third of the spare height above the
    // column and two thirds below: 300 spare pixels become 100 and 200.
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* kicker = label(QStringLiteral("EDITOR RECOVERY"), "recoveryKicker", this);
    auto* heading = label(QStringLiteral("Zantu hit an unexpected error"), "recoveryHeading", this);
    auto* text = label(QStringLiteral("Your locally saved project has not been deleted. Reload the editor to recover "
                                      "the last saved workspace."),
                       "recoveryMessage", this);
    text->setWordWrap(true);
    m_error = label({}, "recoveryError", this);
    m_error->setWordWrap(true);
    // Lets the user select the error text with the mouse and copy it.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* button = new QPushButton(QStringLiteral("Reload editor"), this);
    button->setObjectName(QStringLiteral("primaryButton"));
    // The button's handler owns the callback from here on, and calls it without a check, so it
    // must not be empty.
    connect(button, &QPushButton::clicked, this, [reload = std::move(reload)] { reload(); });
    column->addWidget(kicker);
    column->addWidget(heading);
    column->addWidget(text);
    column->addSpacing(4);
    column->addWidget(m_error);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* box = new QWidget(this);
    box->setLayout(column);
    box->setMaximumWidth(620);
    // The box gets four of six shares of the width, about 400 of 600 pixels, until it reaches its
    // 620 px maximum; beyond that the side stretches take the rest.
    centre->addWidget(box, 4);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);
}

void RecoveryScreen::setError(const QString& message) {
    m_error->setText(message);
}

QString RecoveryScreen::errorText() const {
    return m_error->text();
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget* window, const std::vector<ShortcutRow>& rows)
    : ModalOverlay(window, 640) {
    setObjectName(QStringLiteral("keyboardShortcuts"));
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(QStringLiteral("REFERENCE"), "kicker", card()));
    layout->addWidget(label(QStringLiteral("Keyboard shortcuts"), "dialogTitle", card()));
    layout->addSpacing(6);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(24);
    // Each group scans all rows and picks out its own, so rows may arrive in any group order; the
    // columns keep the order given here.
    for (const char* group : {"Edit", "Tools", "Workspace"}) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(8);
        grid->addWidget(label(QString::fromLatin1(group).toUpper(), "shortcutGroup", card()), 0, 0, 1, 2);
        // Row 0 holds the group's heading, which spans both columns.
        int row = 1;
        for (const ShortcutRow& entry : rows) {
            if (entry.group != QLatin1String(group)) {
                continue;
            }
            grid->addWidget(label(entry.action, "shortcutAction", card()), row, 0);
            grid->addWidget(label(entry.keys, "shortcutKeys", card()), row, 1, Qt::AlignRight);
            ++row;
        }
        // By now row is one past the last entry, for example 7 after six entries. The empty row
        // there takes the spare height, so entries stay packed under their heading even if another
        // group is longer.
        grid->setRowStretch(row, 1);
        // Equal stretch shares the width evenly between the groups, whatever the length of their
        // texts.
        groups->addLayout(grid, 1);
    }
    layout->addLayout(groups);
    layout->addSpacing(10);
    auto* footer = new QHBoxLayout;
    // The stretch of 1 lets the note fill the line and pushes Done to the right edge.
    footer->addWidget(label(QStringLiteral("Command maps to Control on Windows and Linux."), "dialogFooter", card()),
                      1);
    auto* done = new QPushButton(QStringLiteral("Done"), card());
    done->setObjectName(QStringLiteral("primaryButton"));
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    footer->addWidget(done);
    layout->addLayout(footer);
}

} // namespace zantu::editor
