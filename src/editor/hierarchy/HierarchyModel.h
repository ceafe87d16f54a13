#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QAbstractItemModel>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu::editor {

/// The entity tree of the active scene as an item model: top-level entities in `rootEntityIds` order, each
/// with its children in `children` order, filtered by the store's search text (a match keeps its ancestors).
/// It follows the store by identity: an edit of one entity changes that row only; the rows are rebuilt only
/// when the tree's shape or the filter changes. Renaming (edit role) and dropping an entity onto a row go
/// through the store's commands.
class HierarchyModel final : public QAbstractItemModel {
public:
    /// The drag-and-drop type of an entity row; its data is the entity id.
    static constexpr const char* kEntityMimeType = "application/x-zantu-entity";
    /// Roles beyond Qt's: the row's entity id, whether it is selected, whether the entity is enabled.
    enum Role { EntityIdRole = Qt::UserRole + 1, SelectedRole, EnabledRole };

    explicit HierarchyModel(EditorStore& store, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    /// The row of an entity, or an invalid index when it is not shown.
    QModelIndex indexOf(const std::string& entityId) const;
    /// The entity of a row (empty for an invalid index).
    std::string entityId(const QModelIndex& index) const;
    /// Visible entities (after filtering).
    int visibleCount() const { return static_cast<int>(m_nodes.size()); }
    /// How often the rows were rebuilt (for tests: an edit of one entity must not rebuild).
    int resets() const { return m_resets; }

    /// The entity followed by all its descendants, depth first in `children` order.
    static std::vector<std::string> subtree(const SceneData& scene, const std::string& entityId);

private:
    struct Node {
        std::string id;
        int parent = -1; // index into m_nodes, -1 for top level
        int row = 0;     // row under its parent
        std::vector<int> children;
        EntityPtr entity;
    };

    void follow(const EditorState& state);
    void rebuild(const SceneData* scene, const std::string& query);
    bool sameShape(const SceneData& scene, const std::string& query) const;

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    ScenePtr m_scene;
    SelectionPtr m_selection;
    std::string m_query;
    std::vector<Node> m_nodes;
    std::vector<int> m_topLevel;
    std::unordered_map<std::string, int> m_nodeOf;
    std::unordered_set<std::string> m_selected;
    int m_resets = 0;
};

/// The entities a search shows: every entity whose name contains the trimmed text (ignoring case), with
/// all its ancestors. Empty text: null (everything).
std::unique_ptr<std::unordered_set<std::string>> hierarchyFilter(const SceneData& scene, const std::string& query);

} // namespace zantu::editor
