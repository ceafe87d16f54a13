#pragma once

#include "editor/hierarchy/HierarchyModel.h"

#include <QWidget>

#include <map>
#include <string>
#include <unordered_set>

class QLabel;
class QLineEdit;
class QTreeView;

namespace zantu::editor {

/// The hierarchy dock: header buttons (duplicate, delete, create text, create sprite), the search field bound
/// to the store's search text, the scene row with its entity count, and the entity tree. A click selects an
/// entity, Cmd/Ctrl-click toggles its whole subtree, a double-click renames, a drag onto a row reparents, and
/// the context menus offer the entity and scene actions. Every change goes through the store.
class HierarchyPanel final : public QWidget {
public:
    explicit HierarchyPanel(EditorStore& store, QWidget* parent = nullptr);

    HierarchyModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    QLineEdit* searchField() const { return m_search; }
    /// "{scene name}" and "{n} objects" of the scene row.
    QString sceneRowText() const;

    /// A click on an entity's row, as the tree reports it: single selection, or with `subtree` (Cmd/Ctrl)
    /// the entity and all its descendants toggled.
    void clickEntity(const std::string& entityId, bool subtree);
    /// Whether an entity's row is shown collapsed.
    bool isCollapsed(const std::string& entityId) const;

private:
    void showEntityMenu(const QPoint& at, const std::string& entityId);
    void showSceneMenu(const QPoint& at);
    void refreshSceneRow();
    void startRename(const std::string& entityId);
    void rememberExpansion(const QModelIndex& index, bool expanded);
    void restoreExpansion();

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    HierarchyModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_sceneName = nullptr;
    QLabel* m_sceneCount = nullptr;
    QLabel* m_empty = nullptr;
    /// The rows the user collapsed, by scene id (entity ids are unique within a scene only).
    std::map<std::string, std::unordered_set<std::string>> m_collapsed;
    bool m_restoring = false;
};

} // namespace zantu::editor
