#include "editor/shell/ShellDialogs.h"

#include "editor/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace zantu::editor {

namespace {

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

struct ShortcutRow {
    const char* group;
    const char* action;
    const char* keys;
};

constexpr ShortcutRow kRows[] = {
    {"Edit", "Undo", "⌘ Z"},
    {"Edit", "Redo", "⇧ ⌘ Z"},
    {"Edit", "Copy", "⌘ C"},
    {"Edit", "Paste", "⌘ V"},
    {"Edit", "Duplicate", "⌘ D"},
    {"Edit", "Delete", "⌫"},
    {"Tools", "Select", "Q"},
    {"Tools", "Move", "W"},
    {"Tools", "Rotate", "E"},
    {"Tools", "Scale", "R"},
    {"Tools", "Frame scene", "F"},
    {"Tools", "Toggle grid", "G"},
    {"Workspace", "Save", "⌘ S"},
    {"Workspace", "Command / API palette", "⌘ K"},
    {"Workspace", "Quick open script", "⌘ P"},
    {"Workspace", "Play / resume", "F6"},
    {"Workspace", "Pause", "F7"},
    {"Workspace", "Stop", "F8 / Esc"},
};

} // namespace

RecoveryScreen::RecoveryScreen(std::function<void()> reload, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recoveryScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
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
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* button = new QPushButton(QStringLiteral("Reload editor"), this);
    button->setObjectName(QStringLiteral("primaryButton"));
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

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget* window) : ModalOverlay(window, 640) {
    setObjectName(QStringLiteral("keyboardShortcuts"));
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(QStringLiteral("REFERENCE"), "kicker", card()));
    layout->addWidget(label(QStringLiteral("Keyboard shortcuts"), "dialogTitle", card()));
    layout->addSpacing(6);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(24);
    for (const char* group : {"Edit", "Tools", "Workspace"}) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(8);
        grid->addWidget(label(QString::fromLatin1(group).toUpper(), "shortcutGroup", card()), 0, 0, 1, 2);
        int row = 1;
        for (const ShortcutRow& entry : kRows) {
            if (std::string_view(entry.group) != group) {
                continue;
            }
            grid->addWidget(label(QString::fromUtf8(entry.action), "shortcutAction", card()), row, 0);
            grid->addWidget(label(QString::fromUtf8(entry.keys), "shortcutKeys", card()), row, 1, Qt::AlignRight);
            ++row;
        }
        grid->setRowStretch(row, 1);
        groups->addLayout(grid, 1);
    }
    layout->addLayout(groups);
    layout->addSpacing(10);
    auto* footer = new QHBoxLayout;
    footer->addWidget(label(QStringLiteral("Command maps to Control on Windows and Linux."), "dialogFooter", card()),
                      1);
    auto* done = new QPushButton(QStringLiteral("Done"), card());
    done->setObjectName(QStringLiteral("primaryButton"));
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    footer->addWidget(done);
    layout->addLayout(footer);
}

} // namespace zantu::editor
