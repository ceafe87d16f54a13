/*
 * Turns the store's current project into a flat list of folder and asset tiles for Qt views. A
 * project change, a new folder, kind or filter text leads to rebuild, which has makeItems compute
 * the wanted rows and applyItems move the old rows towards them with the matching Qt signals.
 * After that the selection is cut down to the listed assets and the owner's callback runs. Folder,
 * kind and text must therefore be stored before rebuild is called.
 */
#include "editor/assets/AssetBrowserModel.h"

#include "engine/assets/assetFolders.h"

#include <algorithm>
#include <unordered_set>

namespace zantu::editor {
namespace {

// The prefix keeps a folder and an asset with the same id apart in the key sets of applyItems.
std::string keyOf(const AssetBrowserItem& item) {
    return (item.isFolder() ? "f:" : "a:") + item.id();
}

// The count is compared too, because a folder's count can change while its own record stays the
// same.
bool sameContent(const AssetBrowserItem& a, const AssetBrowserItem& b) {
    return a.folder == b.folder && a.asset == b.asset && a.count == b.count;
}

} // namespace

AssetBrowserModel::AssetBrowserModel(EditorStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store) {
    m_project = m_store.getState().project;
    // Fills the rows before subscribing; no callback is set yet, so changed does nothing here.
    rebuild();
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.project; },
        [this](const ProjectPtr& project, const ProjectPtr& previous) {
            m_project = project;
            // A replaced project (another file) starts at its root; an edited one keeps the place.
            if (!previous || project->id != previous->id) {
                // The kind filter and filter text are kept, even for another project.
                m_folder.reset();
                m_selection.clear();
            }
            rebuild();
        }));
}

int AssetBrowserModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant AssetBrowserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const AssetBrowserItem& it = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(it.isFolder() ? it.folder->name : it.asset->name);
    case Qt::ToolTipRole:
        return it.isFolder() ? QString::fromStdString(it.folder->name) : assetTooltip(*it.asset);
    case IdRole:
        return QString::fromStdString(it.id());
    case IsFolderRole:
        return it.isFolder();
    case TypeRole:
        return it.isFolder() ? QStringLiteral("folder") : QString::fromStdString(it.asset->type);
    case CaptionRole:
        return it.isFolder() ? itemCountText(it.count) : assetCaption(*it.asset);
    case ExternalRole:
        return it.isFolder() ? QString() : externalStateText(*it.asset);
    case SelectedRole:
        return !it.isFolder() && m_selection.contains(it.id());
    default:
        return {};
    }
}

void AssetBrowserModel::setFolder(const std::optional<std::string>& folderId) {
    std::optional<std::string> next = folderId;
    // An empty id, a project without folders and an unknown id all lead to the root.
    if (next && (next->empty() || !m_project->assetFolders || !findAssetFolder(*m_project->assetFolders, *next))) {
        next.reset();
    }
    m_selection.clear();
    m_folder = std::move(next);
    rebuild();
}

void AssetBrowserModel::setKindFilter(AssetKindFilter filter) {
    // Must be stored first, since setFolder does the rebuild that reads it.
    m_kind = filter;
    setFolder(std::nullopt);
}

void AssetBrowserModel::setFilterText(const QString& text) {
    if (text == m_filterText) {
        return;
    }
    m_filterText = text;
    rebuild();
}

std::vector<std::string> AssetBrowserModel::listedAssetIds() const {
    std::vector<std::string> ids;
    ids.reserve(m_items.size());
    for (const AssetBrowserItem& it : m_items) {
        if (!it.isFolder()) {
            ids.push_back(it.id());
        }
    }
    return ids;
}

// Scans from the top, and folders are listed before assets, so a folder wins if an asset shares
// its id.
int AssetBrowserModel::rowOf(const std::string& id) const {
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        if (m_items[row].id() == id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// An image is its own sheet. For a sprite frame, m_images holds just image assets, so a source id
// that names nothing or another type gives null.
AssetPtr AssetBrowserModel::sheetOf(const AssetData& asset) const {
    if (asset.type == "image") {
        const auto found = m_images.find(asset.id);
        return found == m_images.end() ? nullptr : found->second;
    }
    if (!asset.spriteFrame) {
        return nullptr;
    }
    const auto found = m_images.find(asset.spriteFrame->sourceAssetId);
    return found == m_images.end() ? nullptr : found->second;
}

void AssetBrowserModel::editSelection(const std::function<void(AssetSelection&)>& edit) {
    edit(m_selection);
    // An empty list has no first or last index to report, but the owner is still told below.
    if (!m_items.empty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    }
    changed();
}

void AssetBrowserModel::rebuild() {
    // The open folder may have been removed (by undo, or by its own Remove).
    if (m_folder && (!m_project->assetFolders || !findAssetFolder(*m_project->assetFolders, *m_folder))) {
        m_folder.reset();
        m_selection.clear();
    }
    // Refilled before applyItems, so code that reacts to its row signals finds the new project's
    // images through sheetOf.
    m_images.clear();
    for (const AssetPtr& asset : m_project->assets) {
        if (asset->type == "image") {
            m_images.emplace(asset->id, asset);
        }
    }
    applyItems(makeItems());
    const std::vector<std::string> listed = listedAssetIds();
    m_selection.keepOnly(listed);
    changed();
}

std::vector<AssetBrowserItem> AssetBrowserModel::makeItems() const {
    const AssetListing listing = listAssets(*m_project, m_folder, m_kind, m_filterText);
    std::vector<AssetBrowserItem> items;
    items.reserve(listing.folders.size() + listing.assets.size());
    if (!listing.folders.empty()) {
        // One pass over the project counts every listed folder's items.
        std::unordered_map<std::string, int> counts;
        // Seeding with 0 marks which folders to count; parents not found in the map are skipped
        // below.
        for (const AssetFolderPtr& folder : listing.folders) {
            counts.emplace(folder->id, 0);
        }
        for (const AssetFolderPtr& folder : *m_project->assetFolders) {
            if (folder->parentId) {
                if (auto found = counts.find(*folder->parentId); found != counts.end()) {
                    ++found->second;
                }
            }
        }
        for (const AssetPtr& asset : m_project->assets) {
            // Direct children count: subfolders whatever the kind, assets only when they pass the
            // kind filter. With a filter that passes images alone, 2 subfolders, 3 images and 1
            // script give 5. The filter text plays no part.
            if (asset->folderId && kindPasses(m_kind, asset->type)) {
                if (auto found = counts.find(*asset->folderId); found != counts.end()) {
                    ++found->second;
                }
            }
        }
        for (const AssetFolderPtr& folder : listing.folders) {
            items.push_back({folder, nullptr, counts[folder->id]});
        }
    }
    for (const AssetPtr& asset : listing.assets) {
        items.push_back({nullptr, asset, 0});
    }
    return items;
}

void AssetBrowserModel::applyItems(std::vector<AssetBrowserItem> next) {
    // Rows that left go first, then rows that arrived are inserted where they stand; when what stays has
    // changed its order, the model is reset instead.
    std::unordered_set<std::string> nextKeys;
    nextKeys.reserve(next.size());
    for (const AssetBrowserItem& it : next) {
        nextKeys.insert(keyOf(it));
    }
    // Runs from the end so that removals leave the lower row numbers valid. For A B C D with B and
    // C gone, row 2 extends back to first 1, rows 1 to 2 go in one signal, and the scan resumes at
    // row 0.
    for (int row = rowCount() - 1; row >= 0;) {
        if (nextKeys.contains(keyOf(m_items[static_cast<std::size_t>(row)]))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !nextKeys.contains(keyOf(m_items[static_cast<std::size_t>(first - 1)]))) {
            --first;
        }
        beginRemoveRows({}, first, row);
        m_items.erase(m_items.begin() + first, m_items.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
    std::unordered_set<std::string> oldKeys;
    oldKeys.reserve(m_items.size());
    for (const AssetBrowserItem& it : m_items) {
        oldKeys.insert(keyOf(it));
    }
    std::vector<std::string> kept;
    for (const AssetBrowserItem& it : next) {
        if (oldKeys.contains(keyOf(it))) {
            kept.push_back(keyOf(it));
        }
    }
    // Given unique ids, m_items now holds the same keys as kept, so comparing by position finds
    // any change of order.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] != keyOf(m_items[i])) {
            beginResetModel();
            m_items = std::move(next);
            endResetModel();
            return;
        }
    }
    // Rows before this index already match next, and a kept key at this index sits at the same
    // index in m_items. Going from A C to A B C, A is kept, B is inserted at 1, and C is then met
    // at 2.
    for (std::size_t row = 0; row < next.size();) {
        if (oldKeys.contains(keyOf(next[row]))) {
            if (!sameContent(m_items[row], next[row])) {
                m_items[row] = next[row];
                Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            }
            ++row;
            continue;
        }
        std::size_t last = row;
        while (last + 1 < next.size() && !oldKeys.contains(keyOf(next[last + 1]))) {
            ++last;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(last));
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(row), next.begin() + static_cast<std::ptrdiff_t>(row),
                       next.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endInsertRows();
        row = last + 1;
    }
}

void AssetBrowserModel::changed() {
    if (m_onChanged) {
        m_onChanged();
    }
}

} // namespace zantu::editor
