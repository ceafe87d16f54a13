/*
 * Presents the store's prefabs to a Qt view as a flat list, and turns the view's edits and drags
 * into store commands and prefab ids. The rows are a snapshot of prefab pointers that the
 * subscription brings up to date when the project's list changes; an edit goes to the store and
 * not into the rows. Pictures are drawn when first asked for and stay cached by the prefab's
 * address.
 */
#include "editor/prefabs/PrefabsModel.h"

#include <QMimeData>

namespace zantu::editor {

QString objectCountText(std::size_t count) {
    return count == 1 ? QStringLiteral("1 object") : QStringLiteral("%1 objects").arg(count);
}

PrefabsModel::PrefabsModel(EditorStore& store, PrefabThumbnailer thumbnailer, QObject* parent)
    : QAbstractListModel(parent), m_store(store),
      m_thumbnailer(thumbnailer ? std::move(thumbnailer) : PrefabThumbnailer(drawPrefabPicture)),
      m_prefabs(store.getState().project->prefabs) {
    // Subscribed in the body, once m_prefabs holds the current list, because follow compares a new
    // list with it.
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.project->prefabs; },
        [this](const std::vector<PrefabPtr>& prefabs, const auto&) { follow(prefabs); }));
}

// Equal ids in equal order mean the rows still stand for the same prefabs, so only rows with a new
// pointer report dataChanged and the view keeps its selection. With rows A, B, C, a renamed B
// reports row 1 alone, while the order A, C, B resets the model.
void PrefabsModel::follow(const std::vector<PrefabPtr>& prefabs) {
    const bool sameRows = prefabs.size() == m_prefabs.size() &&
                          std::equal(prefabs.begin(), prefabs.end(), m_prefabs.begin(),
                                     [](const PrefabPtr& a, const PrefabPtr& b) { return a->id == b->id; });
    if (!sameRows) {
        beginResetModel();
        m_prefabs = prefabs;
        endResetModel();
        ++m_resets;
    } else {
        for (std::size_t i = 0; i < prefabs.size(); ++i) {
            if (prefabs[i] != m_prefabs[i]) {
                m_prefabs[i] = prefabs[i];
                const QModelIndex changed = index(static_cast<int>(i));
                emit dataChanged(changed, changed);
            }
        }
    }
    // Pictures of prefabs that are gone or were replaced go with them.
    std::erase_if(m_thumbnails, [this](const auto& entry) {
        return std::none_of(m_prefabs.begin(), m_prefabs.end(),
                            [&](const PrefabPtr& prefab) { return prefab.get() == entry.first; });
    });
}

int PrefabsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_prefabs.size());
}

QVariant PrefabsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_prefabs.size())) {
        return {};
    }
    const PrefabPtr& prefab = m_prefabs[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(prefab->name);
    case Qt::ToolTipRole:
        return QStringLiteral("%1 · %2 — double-click to place it, or drag it into the scene")
            .arg(QString::fromStdString(prefab->name), objectCountText(prefab->entities.size()));
    case Qt::DecorationRole:
        return thumbnail(prefab);
    case PrefabIdRole:
        return QString::fromStdString(prefab->id);
    case CountTextRole:
        return objectCountText(prefab->entities.size());
    default:
        return {};
    }
}

QPixmap PrefabsModel::thumbnail(const PrefabPtr& prefab) const {
    const auto found = m_thumbnails.find(prefab.get());
    if (found != m_thumbnails.end()) {
        return found->second.second;
    }
    QPixmap picture;
    try {
        picture = QPixmap::fromImage(m_thumbnailer(*m_store.getState().project, *prefab, kThumbnailSize));
    } catch (const std::exception&) {
        // A prefab that cannot be drawn keeps an empty card; the prefab itself is fine.
    }
    // The entry holds the PrefabPtr too, which keeps the prefab alive, so no other prefab can take
    // an address still used as a key. A failed drawing is stored as a null pixmap and is not tried
    // again until the prefab is replaced.
    m_thumbnails.emplace(prefab.get(), std::pair(prefab, picture));
    return picture;
}

bool PrefabsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) {
        return false;
    }
    // The row is not touched here; it changes when the store's new prefab list reaches follow.
    m_store.renamePrefab(prefabId(index), value.toString().toStdString());
    return true;
}

Qt::ItemFlags PrefabsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

QStringList PrefabsModel::mimeTypes() const {
    return {QString::fromLatin1(kPrefabMimeType)};
}

QMimeData* PrefabsModel::mimeData(const QModelIndexList& indexes) const {
    // With no data to carry, Qt starts no drag.
    if (indexes.isEmpty()) {
        return nullptr;
    }
    // The caller takes ownership. Only the first index travels, so a drag carries one prefab.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPrefabMimeType), QByteArray::fromStdString(prefabId(indexes.front())));
    return data;
}

Qt::DropActions PrefabsModel::supportedDragActions() const {
    return Qt::CopyAction;
}

std::string PrefabsModel::prefabId(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_prefabs.size())) {
        return {};
    }
    return m_prefabs[static_cast<std::size_t>(index.row())]->id;
}

QModelIndex PrefabsModel::indexOf(const std::string& prefabId) const {
    for (std::size_t i = 0; i < m_prefabs.size(); ++i) {
        if (m_prefabs[i]->id == prefabId) {
            return index(static_cast<int>(i));
        }
    }
    return {};
}

} // namespace zantu::editor
