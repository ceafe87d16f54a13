#pragma once

#include "editor/store/EditorStore.h"
#include "engine/assets/AssetLoader.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace zantu::editor {

/// The drag data type of a folder tile: the folder id.
inline constexpr const char* kFolderDragType = "application/x-zantu-folder";

/// The data of an asset drag: the ids as a JSON array (`application/x-zantu-assets`), the tile's own id
/// (`application/x-zantu-asset`) and the plain text "zantu-assets:" followed by the JSON array.
QMimeData* makeAssetDragData(const std::vector<std::string>& ids, const std::string& tileId);
/// The data of a folder drag.
QMimeData* makeFolderDragData(const std::string& folderId);

/// Asset ids from the first of the three asset forms that yields a list of strings; none otherwise.
std::vector<std::string> draggedAssetIds(const QMimeData& data);
/// The dragged folder id, when the data carries one.
std::optional<std::string> draggedFolderId(const QMimeData& data);
/// Whether the data carries files of this computer (from the file manager).
bool hasLocalFiles(const QMimeData& data);
/// The local file paths the data carries.
QStringList localFilePaths(const QMimeData& data);

/// Files read for an import, or the sentence saying why they could not be.
struct ImportFiles {
    std::vector<AssetFile> files;
    std::optional<std::string> error;
};
/// Reads files for an import. A file over the asset size limit is refused from its size, before its bytes
/// are read; a file that cannot be read is refused with the system's reason. Either fails the whole import.
ImportFiles readImportFiles(const QStringList& paths);

/// Imports files into a folder (none: the root); a read failure goes to the console as the import's error.
void importFilesInto(EditorStore& store, const QStringList& paths, const std::optional<std::string>& folderId);

/// What a drop onto a folder (none: the root) does: files are imported into it, asset ids are moved into it,
/// a folder is moved under it. A folder dropped on itself or into its own subtree changes nothing. Returns
/// whether the data held anything the browser takes.
bool dropIntoFolder(EditorStore& store, const QMimeData& data, const std::optional<std::string>& folderId);

} // namespace zantu::editor
