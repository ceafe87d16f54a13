#pragma once

#include "shared/types/project.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;

namespace zantu::editor {

/// What the scene tabs ask of the store.
struct SceneTabActions {
    std::function<void(const std::string& sceneId)> activate;
    std::function<void(std::size_t from, std::size_t to)> reorder;
    std::function<void()> create, duplicate, remove;
    /// Renames a scene (the text as typed; the store trims it and ignores a blank one).
    std::function<void(const std::string& sceneId, const std::string& name)> rename;
};

/// The strip over the scene view: "SCENES", one tab per scene in project order, and "+". Dragging a tab onto
/// another moves the scene there (one reorder when the drag ends). The active tab carries "Scene options": a
/// menu of every scene plus New, Duplicate, Rename and Delete Scene (Delete is disabled while only one scene
/// exists). A double-click on a tab renames its scene in place: Enter or leaving the field commits, Escape
/// cancels.
class SceneTabStrip : public QWidget {
public:
    /// The strip's height.
    static constexpr int kHeight = 31;
    /// The options menu's width.
    static constexpr int kMenuWidth = 216;

    explicit SceneTabStrip(SceneTabActions actions, QWidget* parent = nullptr);

    /// Shows the project's scenes; does nothing when the scene list and the active scene did not change.
    void setProject(const ProjectPtr& project);

    /// The tab bar, for tests.
    QTabBar* tabBar() const { return m_tabs; }
    /// Builds the options menu as it would open now (the caller owns it), for tests and the options button.
    QMenu* buildOptionsMenu(QWidget* parent);
    /// Where the options menu opens for a button at `buttonRect` (window coordinates) in a window this wide:
    /// 4 px below the button, right edges aligned, kept 8 px inside the window's sides.
    static QPoint optionsMenuPosition(const QRect& buttonRect, int windowWidth);
    /// Opens the name field over a scene's tab.
    void startRename(const std::string& sceneId);
    /// The open name field, or null.
    QLineEdit* renameField() const { return m_renameField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeOptionsButton();
    void openOptions();
    void finishRename(bool commit);

    SceneTabActions m_actions;
    ProjectPtr m_project;
    std::vector<std::pair<std::string, std::string>> m_shown; // id, name
    std::string m_activeId;
    QTabBar* m_tabs = nullptr;
    QToolButton* m_options = nullptr;
    bool m_rebuilding = false;
    std::optional<std::string> m_draggedId;
    std::optional<std::size_t> m_dragFrom;
    QLineEdit* m_renameField = nullptr;
    std::string m_renamingId;
};

} // namespace zantu::editor
