/*
 * Assembles the editor's main area and passes store states on to its parts. The constructor makes
 * each panel through its factory, or puts an EmptyDock in its place, and hands the four areas to
 * WorkspaceLayout. Later, setState sends the runtime mode to the toolbar and the project to the
 * scene tabs, then dims or restores the surrounding panels.
 */
#include "editor/shell/EditorWorkspace.h"

#include "editor/shell/BottomDock.h"
#include "editor/shell/WorkspaceLayout.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace zantu::editor {

namespace {

/// While the game plays, the side docks and the scene tabs fade to 55 % and let the pointer through.
void dim(QWidget* widget, bool dimmed) {
    if (dimmed) {
        // The widget takes ownership of the effect, so setting null later deletes it and restores
        // full opacity.
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.55);
        widget->setGraphicsEffect(effect);
    } else {
        widget->setGraphicsEffect(nullptr);
    }
    // Covers the widget's children too, but mouse events only: keyboard input is not blocked by
    // it.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, dimmed);
}

} // namespace

EditorWorkspace::EditorWorkspace(WorkspaceActions actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new EditorToolbar(std::move(actions.toolbar), this);
    layout->addWidget(m_toolbar);

    // The panel starts without a parent, since the WorkspaceLayout that receives it in setAreas is
    // made further down.
    m_left = actions.hierarchy ? actions.hierarchy(nullptr)
                               : new EmptyDock(QStringLiteral("Hierarchy"),
                                               QStringLiteral("The scene's entity tree will live here."));
    m_right = actions.inspector
                  ? actions.inspector(nullptr)
                  : new EmptyDock(QStringLiteral("Inspector"),
                                  QStringLiteral("The selected entity's components will be edited here."));
    auto* centre = new QWidget;
    centre->setObjectName(QStringLiteral("sceneStage"));
    centre->setAttribute(Qt::WA_StyledBackground);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_sceneTabs = new SceneTabStrip(std::move(actions.scenes), centre);
    centreLayout->addWidget(m_sceneTabs);
    QWidget* viewport =
        actions.sceneView
            ? actions.sceneView(centre)
            : new EmptyDock(QStringLiteral("Scene View"),
                            QStringLiteral("The scene viewport with its tools and play view will live here."), centre);
    if (!actions.sceneView) {
        viewport->setObjectName(QStringLiteral("sceneStage"));
    }
    m_sceneView = viewport;
    centreLayout->addWidget(viewport, 1);
    m_bottom = new BottomDock;

    m_layout = new WorkspaceLayout(this);
    m_layout->setAreas(m_left, centre, m_right, m_bottom);
    layout->addWidget(m_layout, 1);
}

void EditorWorkspace::setState(const EditorState& state, const std::string& runtimeMode, bool withBridge) {
    ToolbarState toolbar;
    toolbar.runtimeMode = runtimeMode;
    toolbar.withBridge = withBridge;
    m_toolbar->setState(toolbar);
    m_sceneTabs->setProject(state.project);
    // Follows the store's playMode, not runtimeMode, so the status text and the dimming can
    // differ. Any mode other than Editing dims.
    setDimmed(state.playMode != PlayMode::Editing);
}

void EditorWorkspace::setDimmed(bool dimmed) {
    // Without this check each state update while playing would build a new opacity effect.
    // m_dimmed starts false, which matches freshly made panels.
    if (dimmed == m_dimmed) {
        return;
    }
    m_dimmed = dimmed;
    // The cast gives the list a single element type, QWidget*. The toolbar, the scene view and the
    // bottom dock are left out and stay usable during play.
    for (QWidget* widget : {m_left, m_right, static_cast<QWidget*>(m_sceneTabs)}) {
        dim(widget, dimmed);
    }
}

} // namespace zantu::editor
