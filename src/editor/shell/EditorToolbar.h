#pragma once

#include "editor/store/EditorState.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QToolButton;

namespace zantu::editor {

/// What the toolbar shows beside its commands' own state.
struct ToolbarState {
    /// "editing", "playing" or "paused": the Game Preview's with the bridge, else the store's.
    std::string runtimeMode = "editing";
    bool withBridge = false;
};

/// The toolbar's buttons are the command table's actions, found by command id ("undo", "tool-move"); an id
/// without an action leaves its button out.
using ToolbarActions = std::function<QAction*(const std::string& commandId)>;

/// The editor toolbar: the transform tools, undo and redo, grid, snapping and frame all on the left; Play,
/// Pause and Stop in the centre; the runtime status and "Local" on the right. Each button shows a command's
/// action (QToolButton::setDefaultAction), so its text, tooltip, enabled and checked state are the action's.
class EditorToolbar : public QWidget {
public:
    /// The toolbar's height.
    static constexpr int kHeight = 42;

    explicit EditorToolbar(ToolbarActions actions, QWidget* parent = nullptr);

    /// Shows the runtime status.
    void setState(const ToolbarState& state);

    /// The buttons by object name ("playButton", "undoButton", "tool-move"...), for tests.
    QToolButton* button(const QString& name) const;
    /// The status label's text ("2D", "PAUSED", "PREVIEW", "LIVE").
    QString statusText() const;

private:
    QToolButton* addButton(const QString& name, const std::string& commandId);

    ToolbarActions m_actions;
    QLabel* m_status = nullptr;
};

/// The status label's text for a runtime mode.
QString runtimeStatusText(const std::string& runtimeMode, bool withBridge);

} // namespace zantu::editor
