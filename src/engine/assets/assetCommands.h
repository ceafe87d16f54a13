#pragma once

#include "engine/assets/AssetLoader.h"
#include "shared/types/project.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

// The asset edits behind the editor store's asset commands. Each takes the current project value and
// returns a new one (copy on write: only the changed lists are copied, every untouched record stays shared),
// never changing the input. The store records the result under `historyKey` and shows `console`.

/// A console line an asset command asks the editor to show.
struct AssetConsoleEntry {
    /// "info", "warning" or "error".
    std::string level;
    std::string message;
    /// The short name of the area the line comes from ("Assets", "Sprites").
    std::string source;
};

/// The outcome of an asset command.
struct AssetEdit {
    /// The new project; the input value itself when the command changed nothing.
    ProjectPtr project;
    /// The undo-history coalescing key of the command (empty: recorded under no key).
    std::string historyKey;
    std::optional<AssetConsoleEntry> console;
    /// The id the command returns: the new folder, frame copy or material.
    std::optional<std::string> id;
};

/// The outcome of an import: the edit, and every asset it appended (the files' assets, then the sprite
/// frames made from texture atlases); empty when the import failed.
struct AssetImportResult : AssetEdit {
    std::vector<AssetPtr> assets;
};

/// Compiles a script asset (adds `compiledSource`, `diagnostics`, `scriptProperties`, `sourceMap`). The
/// script compiler lives above this layer, so the editor hands it in.
using ScriptAssetCompiler = std::function<AssetData(AssetData)>;

/// The asset with this id, or null.
const AssetData* findAsset(const ProjectData& project, std::string_view id);

/// Reads files into assets in a folder (the root when it is absent or names no folder), compiles scripts,
/// and turns each JSON texture atlas whose image is in the project (or among the files) into sprite-frame
/// assets of that image, which becomes a `multiple` sheet with nearest filtering. Console: "{n} asset(s)
/// imported", or on failure an error with the first bad file's message, the project unchanged.
AssetImportResult importAssets(const ProjectPtr& project, std::span<const AssetFile> files,
                               const std::optional<std::string>& folderId = std::nullopt,
                               const ScriptAssetCompiler& compileScript = {});

/// Adds a folder under a parent (the root when the parent names no folder) with a name made unique among its
/// siblings; returns its id. Console "{name} created".
AssetEdit createAssetFolder(const ProjectPtr& project, std::string_view name = "New Folder",
                            const std::optional<std::string>& parentId = std::nullopt);

/// Renames a folder, the name made unique among its siblings (the folder itself not counted).
AssetEdit renameAssetFolder(const ProjectPtr& project, std::string_view id, std::string_view name);

/// Moves a folder under a new parent (or the root); refused silently when either folder does not exist or
/// the new parent lies in the folder's own subtree. Names are not made unique on a move.
AssetEdit moveAssetFolder(const ProjectPtr& project, std::string_view id, const std::optional<std::string>& parentId);

/// Removes a folder; its child folders and its assets move up to its parent. Console "{name} removed; its
/// contents were moved up".
AssetEdit deleteAssetFolder(const ProjectPtr& project, std::string_view id);

/// Puts the listed assets into a folder (or the root); nothing for an empty list or a folder that does not exist.
AssetEdit moveAssetsToFolder(const ProjectPtr& project, std::span<const std::string> assetIds,
                             const std::optional<std::string>& folderId);

/// Deletes an asset and clears the references to it (deleteAssetsWithReferences). Console "{name} removed".
AssetEdit deleteAsset(const ProjectPtr& project, std::string_view id);

/// Deletes the listed assets that exist, each once, with their references. Console "{n} assets removed".
AssetEdit deleteAssets(const ProjectPtr& project, std::span<const std::string> ids);

/// Deletes assets and what hangs on them: the sprite frames of deleted images, the clips and controllers of
/// deleted companion assets; clears the references to them from colliders, sprites, audio sources, tilemaps
/// and scripts (scene and prefab entities), from animators (scene entities), controller states and clips.
ProjectPtr deleteAssetsWithReferences(const ProjectPtr& project, std::span<const std::string> ids);

/// Gives an `image` asset a copy of the import settings, each number brought into its range.
AssetEdit updateSpriteImport(const ProjectPtr& project, std::string_view imageId, const SpriteImportSettings& settings);

/// Replaces an image's sprite frames with the given rectangles, keeping the ids and names of existing frames
/// by index so that references to them survive, and makes the image a `multiple` sheet. Console "{n} sprite
/// frame(s) created", source "Sprites".
AssetEdit sliceSpriteAsset(const ProjectPtr& project, std::string_view imageId,
                           std::span<const SpriteFrameData> frames);

/// Gives a `sprite-frame` asset the fields of a partial asset record (a JSON object; `id` is never changed,
/// values of the wrong type are ignored); `width` and `height` follow a given frame rectangle.
AssetEdit updateSpriteFrame(const ProjectPtr& project, std::string_view assetId, const Json& partial);

/// Appends a copy of a sprite frame with a fresh id and " Copy" added to its name; returns the new id.
AssetEdit duplicateSpriteFrame(const ProjectPtr& project, std::string_view assetId);

/// Appends a physics material asset "New Material {n}.physics" with default friction, bounciness and
/// density; returns its id.
AssetEdit createPhysicsMaterial(const ProjectPtr& project);

/// Merges a partial material (a JSON object of `name`, `friction`, `bounciness`, `density`) into a physics
/// material asset, clamps the numbers into range and renames the asset after the material.
AssetEdit updatePhysicsMaterial(const ProjectPtr& project, std::string_view assetId, const Json& partial);

} // namespace zantu
