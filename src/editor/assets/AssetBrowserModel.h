#pragma once

#include "editor/assets/AssetSelection.h"
#include "editor/assets/assetListing.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zantu::editor {

/// One tile of the browser: a folder with its item count, or an asset.
struct AssetBrowserItem {
    AssetFolderPtr folder;
    AssetPtr asset;
    int count = 0;

    bool isFolder() const { return folder != nullptr; }
    const std::string& id() const { return folder ? folder->id : asset->id; }
};

/// The tiles of one browser location over the store: folder tiles, then asset tiles (see listAssets). Rows
/// follow the project by identity: an edit that adds, removes or changes records inserts, removes or
/// updates just those rows. The model also holds the location (folder, kind filter, filter text) and the
/// asset selection, which a change of folder or kind clears.
class AssetBrowserModel final : public QAbstractListModel {
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IsFolderRole,
        TypeRole,
        /// "{type} / {size}" for an asset, "{n} items" for a folder.
        CaptionRole,
        /// "Missing · path", "Changed · path", "External · path" or empty.
        ExternalRole,
        SelectedRole,
    };

    explicit AssetBrowserModel(EditorStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Opens a folder (none: the root); a folder that does not exist opens the root. Clears the selection.
    void setFolder(const std::optional<std::string>& folderId);
    const std::optional<std::string>& folder() const { return m_folder; }
    /// Chooses a kind filter, which also returns to the root and clears the selection.
    void setKindFilter(AssetKindFilter filter);
    AssetKindFilter kindFilter() const { return m_kind; }
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filterText; }

    const AssetBrowserItem& item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    const std::vector<AssetBrowserItem>& items() const { return m_items; }
    /// The listed asset ids in listed order (what Shift ranges run over).
    std::vector<std::string> listedAssetIds() const;
    /// The row of a listed asset or folder, or -1.
    int rowOf(const std::string& id) const;
    /// The image a sprite frame is cut from, or null.
    AssetPtr sheetOf(const AssetData& asset) const;
    /// The project the rows were made from.
    const ProjectPtr& project() const { return m_project; }

    const AssetSelection& selection() const { return m_selection; }
    /// Changes the selection through a function and repaints the tiles.
    void editSelection(const std::function<void(AssetSelection&)>& edit);

    /// Called after the location, the rows or the selection changed (breadcrumb, buttons, empty text).
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    void rebuild();
    std::vector<AssetBrowserItem> makeItems() const;
    void applyItems(std::vector<AssetBrowserItem> next);
    void changed();

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    ProjectPtr m_project;
    std::optional<std::string> m_folder;
    AssetKindFilter m_kind = AssetKindFilter::All;
    QString m_filterText;
    std::vector<AssetBrowserItem> m_items;
    std::unordered_map<std::string, AssetPtr> m_images;
    AssetSelection m_selection;
    std::function<void()> m_onChanged;
};

} // namespace zantu::editor
