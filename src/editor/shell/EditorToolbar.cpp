/*
 * Lays out three groups of widgets in one row and keeps the status label in step with the runtime.
 * The constructor asks the m_actions callback for one QAction per command id, by way of addButton,
 * and adds a button only where an action came back. From then on the buttons follow their actions
 * by themselves, so setState touches nothing but m_status. runtimeStatusText is a free function,
 * which lets the wording be worked out without a widget.
 */
#include "editor/shell/EditorToolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace zantu::editor {

namespace {

/// A toolbar button's object name and the command it shows.
struct ToolButton {
    const char* name;
    const char* command;
};

constexpr ToolButton kTools[] = {
    {"tool-select", "tool-select"}, {"tool-move", "tool-move"},         {"tool-rotate", "tool-rotate"},
    {"tool-scale", "tool-scale"},   {"tool-collider", "tool-collider"},
};

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("toolbarSeparator"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedSize(1, 22);
    return line;
}

} // namespace

// withBridge matters only while playing: "playing" gives PREVIEW with it and LIVE without, while
// "paused" gives PAUSED either way. Any other string, "editing" or an unknown one, falls through
// to 2D.
QString runtimeStatusText(const std::string& runtimeMode, bool withBridge) {
    if (runtimeMode == "paused") {
        return QStringLiteral("PAUSED");
    }
    if (runtimeMode == "playing") {
        return withBridge ? QStringLiteral("PREVIEW") : QStringLiteral("LIVE");
    }
    return QStringLiteral("2D");
}

EditorToolbar::EditorToolbar(ToolbarActions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("editorToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 10, 0);
    layout->setSpacing(2);

    auto* left = new QHBoxLayout;
    left->setSpacing(2);
    const auto add = [&](QHBoxLayout* row, const char* name, const char* command) {
        if (QToolButton* button = addButton(QString::fromLatin1(name), command)) {
            row->addWidget(button);
        }
    };
    const auto gap = [&] {
        left->addSpacing(6);
        left->addWidget(separator(this));
        left->addSpacing(6);
    };
    for (const ToolButton& tool : kTools) {
        add(left, tool.name, tool.command);
    }
    gap();
    add(left, "undoButton", "undo");
    add(left, "redoButton", "redo");
    gap();
    add(left, "gridButton", "toggle-grid");
    add(left, "snapButton", "toggle-snap");
    add(left, "frameButton", "frame-all");

    auto* centre = new QHBoxLayout;
    centre->setSpacing(4);
    add(centre, "playButton", "play");
    // Finds the button although the centre row is not attached yet, because addButton makes it a
    // child of the toolbar. The result is null when "play" has no action.
    if (QToolButton* play = button(QStringLiteral("playButton"))) {
        play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    add(centre, "pauseButton", "pause");
    add(centre, "stopButton", "stop");

    auto* right = new QHBoxLayout;
    right->setSpacing(8);
    m_status = new QLabel(QStringLiteral("2D"), this);
    m_status->setObjectName(QStringLiteral("runtimeStatus"));
    auto* local = new QLabel(QStringLiteral("Local"), this);
    local->setObjectName(QStringLiteral("localLabel"));
    right->addStretch(1);
    right->addWidget(m_status, 0, Qt::AlignVCenter);
    right->addWidget(local, 0, Qt::AlignVCenter);

    // Equal stretch on both sides keeps the play controls in the middle of the window.
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    // Done after setLayout, as a layout set on a widget would otherwise take the style's default
    // margins.
    left->setContentsMargins(0, 0, 0, 0);
    left->addStretch(1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftBox, 1);
    layout->addLayout(centre);
    layout->addWidget(rightBox, 1);
}

QToolButton* EditorToolbar::addButton(const QString& name, const std::string& commandId) {
    // Both an empty callback and an unknown id end in null, which the add lambda in the
    // constructor takes as "no button".
    QAction* action = m_actions ? m_actions(commandId) : nullptr;
    if (action == nullptr) {
        return nullptr;
    }
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setIconSize(QSize(18, 18));
    button->setAccessibleName(action->text());
    button->setAutoRaise(true);
    // Clicking a button leaves the keyboard focus in the panel the user was working in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* EditorToolbar::button(const QString& name) const {
    // The search is recursive, so it also reaches the buttons that now sit inside the left box.
    return findChild<QToolButton*>(name);
}

QString EditorToolbar::statusText() const {
    return m_status->text();
}

void EditorToolbar::setState(const ToolbarState& state) {
    m_status->setText(runtimeStatusText(state.runtimeMode, state.withBridge));
    m_status->setProperty("mode", QString::fromStdString(state.runtimeMode));
    // A style sheet rule that selects on the "mode" property is matched again only when the widget
    // is polished, so without this pair the label would keep the look of its previous mode.
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
}

} // namespace zantu::editor
