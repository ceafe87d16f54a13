#pragma once

#include "editor/store/EditorStore.h"
#include "engine/assets/AssetLoader.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// The drag data types the scene view takes, besides system files.
inline constexpr const char* kAssetsDragType = "application/x-zantu-assets"; // JSON array of asset ids
inline constexpr const char* kAssetDragType = "application/x-zantu-asset";   // one asset id
inline constexpr const char* kPrefabDragType = "application/x-zantu-prefab"; // one prefab id

/// What a drag over the scene view carries, read from its data types: a prefab, asset ids from the asset
/// browser, or files from the system.
struct SceneDrop {
    std::optional<std::string> prefabId;
    std::vector<std::string> assetIds;
    std::vector<AssetFile> files;

    bool empty() const { return !prefabId && assetIds.empty() && files.empty(); }
};

/// Asset ids from the plain-text fallback form "zantu-assets:[\"id\", ...]"; none when the text is not one.
std::vector<std::string> assetIdsFromText(const std::string& text);
/// Asset ids from a JSON array of strings; none when the text is not one.
std::vector<std::string> assetIdsFromJson(const std::string& json);

/// Where the i-th of n dropped sprites goes: a block max(1, ⌈√n⌉) columns wide, rows below, spaced by
/// `spacing`, starting at the drop point.
Vector2 dropBlockPosition(Vector2 at, std::size_t index, std::size_t count, double spacing);

/// Puts what was dropped into the active scene at a world point, as one undo step: a prefab instance; a
/// sprite per dropped image or sprite frame in a block spaced by the project's grid (at least 24), with a
/// warning naming how many other assets were left out; or the files imported as assets, each image shown
/// as a sprite, 24 units further down and right than the one before.
void dropIntoScene(EditorStore& store, const SceneDrop& drop, Vector2 at);

} // namespace zantu::editor
