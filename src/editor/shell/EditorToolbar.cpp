#include "editor/shell/EditorToolbar.h"

#include "editor/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace zantu::editor {

namespace {

struct ToolButton {
    TransformTool tool;
    const char* name;
    const char* icon;
    const char* tip;
};

constexpr ToolButton kTools[] = {
    {TransformTool::Select, "tool-select", "tool-select", "Select (Q)"},
    {TransformTool::Move, "tool-move", "tool-move", "Move (W)"},
    {TransformTool::Rotate, "tool-rotate", "tool-rotate", "Rotate (E)"},
    {TransformTool::Scale, "tool-scale", "tool-scale", "Scale (R)"},
    {TransformTool::Collider, "tool-collider", "tool-collider", "Edit Collider"},
};

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("toolbarSeparator"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedSize(1, 22);
    return line;
}

} // namespace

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
    for (const ToolButton& tool : kTools) {
        const TransformTool value = tool.tool;
        QToolButton* button = addButton(QString::fromLatin1(tool.name), QString::fromLatin1(tool.icon),
                                        QString::fromLatin1(tool.tip), [this, value] {
                                            if (m_actions.setTool) {
                                                m_actions.setTool(value);
                                            }
                                        });
        button->setCheckable(true);
        left->addWidget(button);
    }
    left->addSpacing(6);
    left->addWidget(separator(this));
    left->addSpacing(6);
    left->addWidget(addButton(QStringLiteral("undoButton"), QStringLiteral("undo"), QStringLiteral("Undo"),
                              [this] { m_actions.undo(); }));
    left->addWidget(addButton(QStringLiteral("redoButton"), QStringLiteral("redo"), QStringLiteral("Redo"),
                              [this] { m_actions.redo(); }));
    left->addSpacing(6);
    left->addWidget(separator(this));
    left->addSpacing(6);
    QToolButton* grid = addButton(QStringLiteral("gridButton"), QStringLiteral("grid"), QStringLiteral("Toggle grid"),
                                  [this] { m_actions.toggleGrid(); });
    grid->setCheckable(true);
    QToolButton* snap = addButton(QStringLiteral("snapButton"), QStringLiteral("snap"),
                                  QStringLiteral("Toggle grid snapping"), [this] { m_actions.toggleSnap(); });
    snap->setCheckable(true);
    left->addWidget(grid);
    left->addWidget(snap);
    left->addWidget(addButton(QStringLiteral("frameButton"), QStringLiteral("frame-all"), QStringLiteral("Frame all"),
                              [this] { m_actions.frameAll(); }));

    auto* centre = new QHBoxLayout;
    centre->setSpacing(4);
    QToolButton* play = addButton(QStringLiteral("playButton"), QStringLiteral("play"), QStringLiteral("Play"),
                                  [this] { m_actions.play(); });
    play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    play->setText(QStringLiteral("Play"));
    QToolButton* pause = addButton(QStringLiteral("pauseButton"), QStringLiteral("pause"), QStringLiteral("Pause"),
                                   [this] { m_actions.pause(); });
    pause->setCheckable(true);
    QToolButton* stop = addButton(QStringLiteral("stopButton"), QStringLiteral("stop"), QStringLiteral("Stop"),
                                  [this] { m_actions.stop(); });
    centre->addWidget(play);
    centre->addWidget(pause);
    centre->addWidget(stop);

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
    left->setContentsMargins(0, 0, 0, 0);
    left->addStretch(1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftBox, 1);
    layout->addLayout(centre);
    layout->addWidget(rightBox, 1);
}

QToolButton* EditorToolbar::addButton(const QString& name, const QString& icon, const QString& tip,
                                      std::function<void()> action) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(theme::icon(icon));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

QToolButton* EditorToolbar::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

QString EditorToolbar::statusText() const {
    return m_status->text();
}

void EditorToolbar::setState(const ToolbarState& state) {
    for (const ToolButton& tool : kTools) {
        button(QString::fromLatin1(tool.name))->setChecked(state.tool == tool.tool);
    }
    button(QStringLiteral("undoButton"))->setEnabled(state.canUndo && state.storeEditing);
    button(QStringLiteral("redoButton"))->setEnabled(state.canRedo && state.storeEditing);
    button(QStringLiteral("gridButton"))->setChecked(state.gridVisible);
    button(QStringLiteral("snapButton"))->setChecked(state.snapEnabled);

    const bool playing = state.runtimeMode == "playing";
    const bool paused = state.runtimeMode == "paused";
    QToolButton* play = button(QStringLiteral("playButton"));
    play->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Play"));
    play->setToolTip(play->text());
    play->setEnabled(!playing);
    QToolButton* pause = button(QStringLiteral("pauseButton"));
    pause->setChecked(paused);
    pause->setEnabled(playing);
    button(QStringLiteral("stopButton"))->setEnabled(playing || paused);

    m_status->setText(runtimeStatusText(state.runtimeMode, state.withBridge));
    m_status->setProperty("mode", QString::fromStdString(state.runtimeMode));
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
}

} // namespace zantu::editor
