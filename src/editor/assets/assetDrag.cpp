/*
 * Packs asset and folder drags into mime data, reads them back, and carries out a drop on a
 * folder. A drop is tried as a folder, then as local files, then as asset ids, and the first kind
 * that is present decides the action. Files are read completely before the store is asked to
 * import them, so a read failure imports nothing.
 */
#include "editor/assets/assetDrag.h"

#include "editor/sceneview/sceneDrop.h"
#include "engine/assets/assetKinds.h"
#include "shared/utils/json.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <unordered_set>

namespace zantu::editor {

// For ids a and b dragged by tile a, the list form holds ["a","b"], the single form holds a, and
// the text form repeats the list behind its prefix.
QMimeData* makeAssetDragData(const std::vector<std::string>& ids, const std::string& tileId) {
    Json list = Json::array();
    for (const std::string& id : ids) {
        list.push_back(id);
    }
    const std::string json = list.dump();
    auto* data = new QMimeData;
    data->setData(kAssetsDragType, QByteArray::fromStdString(json));
    data->setData(kAssetDragType, QByteArray::fromStdString(tileId));
    data->setText(QStringLiteral("zantu-assets:") + QString::fromStdString(json));
    return data;
}

QMimeData* makeFolderDragData(const std::string& folderId) {
    auto* data = new QMimeData;
    data->setData(kFolderDragType, QByteArray::fromStdString(folderId));
    return data;
}

std::vector<std::string> draggedAssetIds(const QMimeData& data) {
    if (data.hasFormat(kAssetsDragType)) {
        // A list that yields no ids does not end the search; the single id and then the text are
        // still tried.
        if (std::vector<std::string> ids = assetIdsFromJson(data.data(kAssetsDragType).toStdString()); !ids.empty()) {
            return ids;
        }
    }
    if (data.hasFormat(kAssetDragType)) {
        const QByteArray id = data.data(kAssetDragType);
        if (!id.isEmpty()) {
            return {id.toStdString()};
        }
    }
    if (data.hasText()) {
        return assetIdsFromText(data.text().toStdString());
    }
    return {};
}

// An empty payload counts as no folder, so a caller can rely on a returned id having at least one
// character.
std::optional<std::string> draggedFolderId(const QMimeData& data) {
    if (!data.hasFormat(kFolderDragType)) {
        return std::nullopt;
    }
    const QByteArray id = data.data(kFolderDragType);
    return id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
}

QStringList localFilePaths(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile());
        }
    }
    return paths;
}

bool hasLocalFiles(const QMimeData& data) {
    return !localFilePaths(data).isEmpty();
}

// Stops at the first bad path. Files read before it remain in the result beside the error, so
// callers must test the error before using the files.
ImportFiles readImportFiles(const QStringList& paths) {
    ImportFiles result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const std::string name = info.fileName().toStdString();
        if (info.isDir()) {
            result.error = name + " is a folder; drop the files inside it";
            return result;
        }
        // Checked from the size, so that a huge file is never read into memory only to be refused.
        if (info.size() > static_cast<qint64>(kMaxAssetBytes)) {
            result.error = name + " exceeds the 64 MB asset limit";
            return result;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = "Could not read " + name + ": " + file.errorString().toStdString();
            return result;
        }
        const QByteArray bytes = file.readAll();
        // The mime type comes from the file name, not from the bytes.
        result.files.push_back({name, std::string(mimeTypeForFileName(name)), bytes.toStdString()});
    }
    return result;
}

void importFilesInto(EditorStore& store, const QStringList& paths, const std::optional<std::string>& folderId) {
    if (paths.isEmpty()) {
        return;
    }
    ImportFiles read = readImportFiles(paths);
    if (read.error) {
        store.addConsole(ConsoleLevel::Error, *read.error, "Assets");
        return;
    }
    store.importAssets(read.files, folderId);
}

bool dropIntoFolder(EditorStore& store, const QMimeData& data, const std::optional<std::string>& folderId) {
    if (const std::optional<std::string> folder = draggedFolderId(data)) {
        // A folder dropped on itself skips the move but still returns true, because the drop was
        // recognised.
        if (folder != folderId) {
            store.moveAssetFolder(*folder, folderId);
        }
        return true;
    }
    if (const QStringList paths = localFilePaths(data); !paths.isEmpty()) {
        importFilesInto(store, paths, folderId);
        return true;
    }
    const std::vector<std::string> ids = draggedAssetIds(data);
    if (ids.empty()) {
        return false;
    }
    // Assets already in the folder stay out of the move, so a drop in place records no empty undo step.
    const std::unordered_set<std::string> dragged(ids.begin(), ids.end());
    // Walking the project's assets rather than the dragged ids puts the move in project order,
    // drops ids that the project lacks and lists a repeated id once.
    std::vector<std::string> moving;
    for (const AssetPtr& asset : store.getState().project->assets) {
        // With no target folder, an asset counts as already there when its folder id is either
        // absent or empty.
        const bool there = folderId ? asset->folderId == folderId : !asset->folderId || asset->folderId->empty();
        if (dragged.contains(asset->id) && !there) {
            moving.push_back(asset->id);
        }
    }
    if (!moving.empty()) {
        store.moveAssetsToFolder(moving, folderId);
    }
    return true;
}

} // namespace zantu::editor
