// Asset commands: thin calls of the engine's asset edits, whose results the store records.

#include "editor/store/storeInternals.h"

namespace zantu::editor {

std::vector<AssetPtr> EditorStore::importAssets(std::span<const AssetFile> files,
                                                const std::optional<std::string>& folderId) {
    // The script compile hook comes from the store's options, so the engine function needs no
    // access to the store. The result stays in a local because its asset list is still needed
    // after the edit is applied.
    AssetImportResult result = zantu::importAssets(m_state->project, files, folderId, m_options.compileScript);
    applyAssetEdit(result);
    return std::move(result.assets);
}

std::string EditorStore::createAssetFolder(std::string_view name, const std::optional<std::string>& parentId) {
    // The edit is held as a const local so that its id can still be read after it was applied. No
    // id gives an empty string.
    const AssetEdit edit = zantu::createAssetFolder(m_state->project, name, parentId);
    applyAssetEdit(edit);
    return edit.id.value_or("");
}

void EditorStore::renameAssetFolder(std::string_view folderId, std::string_view name) {
    applyAssetEdit(zantu::renameAssetFolder(m_state->project, folderId, name));
}

// A nullopt parentId is forwarded as it stands, not replaced by a current folder.
void EditorStore::moveAssetFolder(std::string_view folderId, const std::optional<std::string>& parentId) {
    applyAssetEdit(zantu::moveAssetFolder(m_state->project, folderId, parentId));
}

void EditorStore::deleteAssetFolder(std::string_view folderId) {
    applyAssetEdit(zantu::deleteAssetFolder(m_state->project, folderId));
}

void EditorStore::moveAssetsToFolder(std::span<const std::string> assetIds,
                                     const std::optional<std::string>& folderId) {
    applyAssetEdit(zantu::moveAssetsToFolder(m_state->project, assetIds, folderId));
}

void EditorStore::deleteAsset(std::string_view assetId) {
    applyAssetEdit(zantu::deleteAsset(m_state->project, assetId));
}

// The whole list becomes one edit applied once; calling deleteAsset in a loop would apply a
// separate edit for each id.
void EditorStore::deleteAssets(std::span<const std::string> assetIds) {
    applyAssetEdit(zantu::deleteAssets(m_state->project, assetIds));
}

void EditorStore::updateSpriteImport(std::string_view imageId, const SpriteImportSettings& settings) {
    applyAssetEdit(zantu::updateSpriteImport(m_state->project, imageId, settings));
}

void EditorStore::sliceSpriteAsset(std::string_view imageId, std::span<const SpriteFrameData> frames) {
    applyAssetEdit(zantu::sliceSpriteAsset(m_state->project, imageId, frames));
}

void EditorStore::updateSpriteFrame(std::string_view assetId, const Json& partial) {
    applyAssetEdit(zantu::updateSpriteFrame(m_state->project, assetId, partial));
}

// Returns nullopt when the edit carries no id, where createPhysicsMaterial gives an empty string.
std::optional<std::string> EditorStore::duplicateSpriteFrame(std::string_view assetId) {
    const AssetEdit edit = zantu::duplicateSpriteFrame(m_state->project, assetId);
    applyAssetEdit(edit);
    return edit.id;
}

std::string EditorStore::createPhysicsMaterial() {
    const AssetEdit edit = zantu::createPhysicsMaterial(m_state->project);
    applyAssetEdit(edit);
    return edit.id.value_or("");
}

void EditorStore::updatePhysicsMaterial(std::string_view assetId, const Json& partial) {
    applyAssetEdit(zantu::updatePhysicsMaterial(m_state->project, assetId, partial));
}

void EditorStore::refreshExternalAssets(std::vector<AssetPtr> assets) {
    // Works on a copy of the project, so anyone still holding the previous project pointer, such
    // as a listener comparing old and new, sees it unchanged.
    auto project = std::make_shared<ProjectData>(*m_state->project);
    // Replaces the list as a whole: an asset missing from the argument is gone from the project.
    // Nothing else in the project is adjusted here, so references to such an asset stay as they
    // were. This path builds the next state itself and skips applyAssetEdit.
    project->assets = std::move(assets);
    EditorState next = draft();
    next.project = std::move(project);
    commitEdit(std::move(next));
}

} // namespace zantu::editor
