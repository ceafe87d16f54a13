#pragma once

#include "editor/prefabs/prefabThumbnail.h"
#include "editor/store/StoreSelectors.h"

#include <QAbstractListModel>
#include <QPixmap>

#include <map>
#include <string>
#include <vector>

namespace zantu::editor {

/// The project's prefabs as a list model, one row per prefab in project order. It follows the store by
/// identity: a renamed or changed prefab updates its row, and the rows are rebuilt only when prefabs are added,
/// removed or reordered. Renaming (edit role) goes through the store; a row drags its prefab id under the
/// scene view's prefab type.
class PrefabsModel final : public QAbstractListModel {
public:
    /// The drag type of a prefab card; its data is the prefab id.
    static constexpr const char* kPrefabMimeType = "application/x-zantu-prefab";
    /// Roles beyond Qt's: the prefab id, and "{n} object(s)".
    enum Role { PrefabIdRole = Qt::UserRole + 1, CountTextRole };
    /// The thumbnail's size in device-independent pixels.
    static constexpr QSize kThumbnailSize{132, 74};

    PrefabsModel(EditorStore& store, PrefabThumbnailer thumbnailer, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    /// The prefab of a row (empty for an invalid index).
    std::string prefabId(const QModelIndex& index) const;
    /// The row of a prefab, or an invalid index.
    QModelIndex indexOf(const std::string& prefabId) const;
    /// How often the rows were rebuilt (for tests: a rename must not rebuild).
    int resets() const { return m_resets; }

private:
    void follow(const std::vector<PrefabPtr>& prefabs);
    QPixmap thumbnail(const PrefabPtr& prefab) const;

    EditorStore& m_store;
    PrefabThumbnailer m_thumbnailer;
    ScopedSubscription m_subscription;
    std::vector<PrefabPtr> m_prefabs;
    /// Pictures by prefab value: a prefab is immutable, so its picture stays right until it is replaced.
    mutable std::map<const PrefabData*, std::pair<PrefabPtr, QPixmap>> m_thumbnails;
    int m_resets = 0;
};

/// "{n} object" with an "s" unless n is 1.
QString objectCountText(std::size_t count);

} // namespace zantu::editor
