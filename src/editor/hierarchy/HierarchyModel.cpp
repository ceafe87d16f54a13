/*
 * Mirrors the active scene's entity tree into a flat vector of nodes that Qt views read through
 * model indexes. A store change arrives in follow, which either rebuilds the nodes inside a model
 * reset or, when sameShape finds the same rows, swaps in the changed entity records and signals
 * just those rows. Each index carries its node's position in m_nodes as internal id, so positions
 * may only change during a reset. Renames and drops are sent to the store and the rows change when
 * the store's new state comes back through follow.
 */
#include "editor/hierarchy/HierarchyModel.h"

#include <QApplication>
#include <QFont>
#include <QMimeData>
#include <QPalette>

#include <algorithm>
#include <cctype>
#include <functional>
#include <tuple>

namespace zantu::editor {
namespace {

// Text of nothing but spaces gives an empty string: the forward search stops at the end and the
// backward one at the start, so begin is not below end.base(). The characters pass as unsigned
// char because isspace and tolower are undefined for negative values.
std::string lowerTrimmed(const std::string& text) {
    const auto begin = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto end = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); });
    std::string result = begin < end.base() ? std::string(begin, end.base()) : std::string();
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

} // namespace

std::unique_ptr<std::unordered_set<std::string>> hierarchyFilter(const SceneData& scene, const std::string& query) {
    const std::string needle = lowerTrimmed(query);
    // Null means no filter at all, whereas a set that stays empty hides every entity.
    if (needle.empty())
        return nullptr;
    auto visible = std::make_unique<std::unordered_set<std::string>>();
    for (const EntityPtr& entity : scene.entities) {
        std::string name = entity->name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find(needle) == std::string::npos)
            continue;
        // The match and its ancestors (a broken cycle of parents stops at the first entity seen again).
        const EntityData* walk = entity.get();
        // The walk also ends at an ancestor that is already in the set, because the walk that
        // added it went on to its own ancestors. With A over B over C, a match on C adds C, B and
        // A; a later match on B stops at once.
        while (walk && visible->insert(walk->id).second && walk->parentId)
            walk = scene.findEntity(*walk->parentId);
    }
    return visible;
}

// The rows are filled before the subscription starts, so a view attached after construction finds
// the current scene. The selector picks the three values that follow reads; a new input to follow
// has to be added to the tuple as well.
HierarchyModel::HierarchyModel(EditorStore& store, QObject* parent) : QAbstractItemModel(parent), m_store(store) {
    follow(store.getState());
    const auto shown = [](const EditorState& s) {
        return std::make_tuple(s.findActiveScene(), s.selectedIds, s.searchQuery);
    };
    m_subscription = ScopedSubscription(
        subscribeSelector(m_store, shown, [this](const auto&, const auto&) { follow(m_store.getState()); }));
}

// Reads the scene and not the rows, so entities hidden by a search are included. For A with
// children B and C, and D under B, the result is A, B, D, C. Ids the scene does not know are
// skipped, and an unknown starting id gives an empty list.
std::vector<std::string> HierarchyModel::subtree(const SceneData& scene, const std::string& entityId) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    std::function<void(const std::string&)> visit = [&](const std::string& id) {
        const EntityData* entity = scene.findEntity(id);
        // The set of seen ids ends the recursion if the children form a loop and keeps an id
        // listed twice from appearing twice.
        if (!entity || !seen.insert(id).second)
            return;
        ids.push_back(id);
        for (const std::string& child : entity->children)
            visit(child);
    };
    visit(entityId);
    return ids;
}

// The scene part comes before the selection part, because the selection part looks its rows up
// with indexOf and needs the nodes of the new scene. Both parts compare with the last state
// followed, so calling this again with the same state does nothing.
void HierarchyModel::follow(const EditorState& state) {
    const ScenePtr scene = state.findActiveScene();
    const bool sceneChanged = scene != m_scene || state.searchQuery != m_query;
    if (sceneChanged) {
        // A changed query alone does not force a reset: if one more typed letter leaves the same
        // matches, the rows stay and views keep their expansion and scroll position.
        if (!scene || !m_scene || !sameShape(*scene, state.searchQuery)) {
            beginResetModel();
            rebuild(scene.get(), state.searchQuery);
            endResetModel();
            ++m_resets;
        } else {
            // Same rows: only the entities whose record changed are redrawn.
            for (Node& node : m_nodes) {
                // sameShape has just found every node's id in the new scene, which is why the
                // lookup is used without a check.
                const EntityPtr now = scene->entities[*scene->indexOf(node.id)];
                if (now == node.entity)
                    continue;
                node.entity = now;
                const QModelIndex changed = createIndex(node.row, 0, static_cast<quintptr>(&node - m_nodes.data()));
                emit dataChanged(changed, changed);
            }
        }
        m_scene = scene;
        m_query = state.searchQuery;
    }
    if (state.selectedIds != m_selection) {
        std::unordered_set<std::string> next;
        if (state.selectedIds)
            next.insert(state.selectedIds->begin(), state.selectedIds->end());
        // Collects the rows whose selected state flips. Going from {A, B} to {B, C} touches A and
        // C, and B is not redrawn.
        std::vector<std::string> touched;
        for (const std::string& id : m_selected) {
            if (!next.count(id))
                touched.push_back(id);
        }
        for (const std::string& id : next) {
            if (!m_selected.count(id))
                touched.push_back(id);
        }
        // Stored before the signals go out, because views answer dataChanged by calling data,
        // which reads m_selected.
        m_selected = std::move(next);
        m_selection = state.selectedIds;
        for (const std::string& id : touched) {
            // A selected entity that the filter hides has no row, so its index is invalid and is
            // passed over.
            const QModelIndex changed = indexOf(id);
            if (changed.isValid())
                emit dataChanged(changed, changed, {SelectedRole, Qt::FontRole, Qt::BackgroundRole});
        }
    }
}

// Walks the new scene in the order rebuild uses, parent first and then its children, and checks
// each visible entity against the node at the same position. Matching ids and parents throughout
// imply matching row numbers too. If B was under A and is now top level, its node may still be
// second, but the stored parent 0 differs from -1 and the result is false.
bool HierarchyModel::sameShape(const SceneData& scene, const std::string& query) const {
    const auto filter = hierarchyFilter(scene, query);
    std::size_t visited = 0;
    bool same = true;
    std::function<void(const std::vector<std::string>&, int)> walk = [&](const std::vector<std::string>& ids,
                                                                         int parent) {
        for (const std::string& id : ids) {
            if (!same)
                return;
            const EntityData* entity = scene.findEntity(id);
            if (!entity || (filter && !filter->count(id)))
                continue;
            if (visited >= m_nodes.size() || m_nodes[visited].id != id || m_nodes[visited].parent != parent) {
                same = false;
                return;
            }
            const int self = static_cast<int>(visited++);
            walk(entity->children, self);
        }
    };
    walk(std::vector<std::string>(scene.rootEntityIds.begin(), scene.rootEntityIds.end()), -1);
    // The count catches rows that vanished from the end, which the walk alone would not notice.
    return same && visited == m_nodes.size();
}

// Has to run between beginResetModel and endResetModel, since it invalidates every index handed
// out before. A null scene leaves the model empty.
void HierarchyModel::rebuild(const SceneData* scene, const std::string& query) {
    m_nodes.clear();
    m_topLevel.clear();
    m_nodeOf.clear();
    if (!scene)
        return;
    const auto filter = hierarchyFilter(*scene, query);
    std::function<void(const std::vector<std::string>&, int)> walk = [&](const std::vector<std::string>& ids,
                                                                         int parent) {
        for (const std::string& id : ids) {
            const auto index = scene->indexOf(id);
            // An id that already has a node is skipped, so an entity gets at most one row and a
            // loop of children ends. This relies on the id being registered before its children
            // are walked.
            if (!index || (filter && !filter->count(id)) || m_nodeOf.count(id))
                continue;
            const int self = static_cast<int>(m_nodes.size());
            std::vector<int>& siblings = parent < 0 ? m_topLevel : m_nodes[parent].children;
            Node node;
            node.id = id;
            node.parent = parent;
            node.row = static_cast<int>(siblings.size());
            node.entity = scene->entities[*index];
            // The sibling list may live inside m_nodes, so it is used before the push below, which
            // can move the nodes and leave the reference dangling.
            siblings.push_back(self);
            m_nodes.push_back(std::move(node));
            m_nodeOf.emplace(id, self);
            // The list of children belongs to the entity and not to the node, so it stays in place
            // while the recursion grows m_nodes.
            walk(m_nodes[self].entity->children, self);
        }
    };
    walk(std::vector<std::string>(scene->rootEntityIds.begin(), scene->rootEntityIds.end()), -1);
}

QModelIndex HierarchyModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const std::vector<int>& rows = parent.isValid() ? m_nodes[parent.internalId()].children : m_topLevel;
    if (row >= static_cast<int>(rows.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(rows[row]));
}

QModelIndex HierarchyModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int parent = m_nodes[child.internalId()].parent;
    if (parent < 0)
        return {};
    return createIndex(m_nodes[parent].row, 0, static_cast<quintptr>(parent));
}

int HierarchyModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only the first column has children.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(parent.isValid() ? m_nodes[parent.internalId()].children.size() : m_topLevel.size());
}

int HierarchyModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant HierarchyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node& node = m_nodes[index.internalId()];
    const EntityData& entity = *node.entity;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(entity.name);
    case Qt::ToolTipRole:
        return QStringLiteral("Click to select. Cmd/Ctrl-click to select this entity and all of its children.");
    case Qt::ForegroundRole:
        if (!entity.enabled)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    // The model paints the selection itself, from the store's ids, so it shows in a view that
    // keeps no selection of its own.
    case Qt::BackgroundRole:
        if (m_selected.count(node.id))
            return QApplication::palette().color(QPalette::Highlight);
        return {};
    case Qt::FontRole:
        if (m_selected.count(node.id)) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case EntityIdRole:
        return QString::fromStdString(node.id);
    case SelectedRole:
        return m_selected.count(node.id) > 0;
    case EnabledRole:
        return entity.enabled;
    default:
        return {};
    }
}

// An unchanged name counts as accepted but skips the store. No dataChanged is sent from here;
// follow sends it once the store holds the renamed entity.
bool HierarchyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const std::string name = value.toString().trimmed().toStdString();
    if (name.empty())
        return false; // blank names change nothing
    const Node& node = m_nodes[index.internalId()];
    if (name == node.entity->name)
        return true;
    m_store.updateEntity(node.id, {.name = name});
    return true;
}

Qt::ItemFlags HierarchyModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty area below the rows, which must accept drops so that
    // an entity can be moved to the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

QStringList HierarchyModel::mimeTypes() const {
    return {QString::fromLatin1(kEntityMimeType)};
}

// Only the first index is carried, so a drag moves one entity. The caller takes ownership of the
// returned object.
QMimeData* HierarchyModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kEntityMimeType), QByteArray::fromStdString(entityId(indexes.front())));
    return data;
}

Qt::DropActions HierarchyModel::supportedDropActions() const {
    return Qt::MoveAction;
}

bool HierarchyModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
    return data && data->hasFormat(QString::fromLatin1(kEntityMimeType));
}

// The row and column are not used for placement: a drop between two rows does the same as a drop
// on their parent.
bool HierarchyModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const std::string dragged = data->data(QString::fromLatin1(kEntityMimeType)).toStdString();
    // Dropping on a row appends the entity as its last child; on the empty area, at the end of the top level.
    const std::optional<std::string> target =
        parent.isValid() ? std::optional(entityId(parent)) : std::optional<std::string>();
    // A drop onto the entity itself or a descendant is refused by the store, with its console message.
    m_store.reparentEntity(dragged, target);
    return false; // the tree follows the store; Qt must not remove the dragged row itself
}

QModelIndex HierarchyModel::indexOf(const std::string& entityId) const {
    const auto found = m_nodeOf.find(entityId);
    if (found == m_nodeOf.end())
        return {};
    // Must be built exactly as index() builds it, with the same row, column and internal id, or Qt
    // would not see the two as equal.
    return createIndex(m_nodes[found->second].row, 0, static_cast<quintptr>(found->second));
}

std::string HierarchyModel::entityId(const QModelIndex& index) const {
    return index.isValid() ? m_nodes[index.internalId()].id : std::string();
}

} // namespace zantu::editor
