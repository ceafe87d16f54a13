#pragma once

#include "editor/store/EditorState.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace zantu::editor {

/// What the toolbar shows; the workspace derives it from the store.
struct ToolbarState {
    TransformTool tool = TransformTool::Move;
    bool canUndo = false;
    bool canRedo = false;
    /// The store's own play mode (in-editor play) is editing.
    bool storeEditing = true;
    bool gridVisible = true;
    bool snapEnabled = true;
    /// "editing", "playing" or "paused": the Game Preview's with the bridge, else the store's.
    std::string runtimeMode = "editing";
    bool withBridge = false;
};

/// What the toolbar's buttons ask for.
struct ToolbarActions {
    std::function<void(TransformTool)> setTool;
    std::function<void()> undo, redo, toggleGrid, toggleSnap, frameAll, play, pause, stop;
};

/// The editor toolbar: the transform tools, undo and redo, grid, snapping and frame all on the left; Play,
/// Pause and Stop in the centre; the runtime status and "Local" on the right.
class EditorToolbar : public QWidget {
public:
    /// The toolbar's height.
    static constexpr int kHeight = 42;

    explicit EditorToolbar(ToolbarActions actions, QWidget* parent = nullptr);

    /// Shows a state.
    void setState(const ToolbarState& state);

    /// The buttons by object name ("playButton", "undoButton", "tool-move"...), for tests.
    QToolButton* button(const QString& name) const;
    /// The status label's text ("2D", "PAUSED", "PREVIEW", "LIVE").
    QString statusText() const;

private:
    QToolButton* addButton(const QString& name, const QString& icon, const QString& tip, std::function<void()> action);

    ToolbarActions m_actions;
    QLabel* m_status = nullptr;
};

/// The status label's text for a runtime mode.
QString runtimeStatusText(const std::string& runtimeMode, bool withBridge);

} // namespace zantu::editor
