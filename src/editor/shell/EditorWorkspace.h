#pragma once

#include "editor/shell/EditorToolbar.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/store/EditorState.h"

#include <QWidget>

#include <functional>

namespace zantu::editor {

class BottomDock;
class WorkspaceLayout;

/// Makes the panel of a dock area (the hierarchy, the inspector, the scene view).
using WorkspacePanelFactory = std::function<QWidget*(QWidget* parent)>;

/// What the workspace's controls ask for, and the panels its areas hold (an empty factory leaves a marked,
/// empty area).
struct WorkspaceActions {
    ToolbarActions toolbar;
    SceneTabActions scenes;
    WorkspacePanelFactory hierarchy;
    WorkspacePanelFactory inspector;
    WorkspacePanelFactory sceneView;
};

/// The editor workspace under the menu bar: the toolbar, then the left dock (hierarchy), the centre stage (scene
/// tabs over the scene view), the right dock (inspector) and the bottom dock, with resize handles between them.
/// The panels of the docks come later; until then each dock says which panel it will hold.
class EditorWorkspace : public QWidget {
public:
    EditorWorkspace(WorkspaceActions actions, QWidget* parent = nullptr);

    /// Shows a store state. `runtimeMode` is the Game Preview's mode with the bridge, else the store's.
    void setState(const EditorState& state, const std::string& runtimeMode, bool withBridge);

    EditorToolbar* toolbar() const { return m_toolbar; }
    SceneTabStrip* sceneTabs() const { return m_sceneTabs; }
    BottomDock* bottomDock() const { return m_bottom; }
    WorkspaceLayout* layoutGrid() const { return m_layout; }
    /// The left and right dock areas (dimmed while playing).
    QWidget* leftDock() const { return m_left; }
    QWidget* rightDock() const { return m_right; }
    /// The centre stage's view under the scene tabs.
    QWidget* sceneView() const { return m_sceneView; }

private:
    void setDimmed(bool dimmed);

    EditorToolbar* m_toolbar = nullptr;
    SceneTabStrip* m_sceneTabs = nullptr;
    BottomDock* m_bottom = nullptr;
    WorkspaceLayout* m_layout = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_sceneView = nullptr;
    bool m_dimmed = false;
};

} // namespace zantu::editor
