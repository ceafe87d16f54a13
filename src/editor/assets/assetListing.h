#pragma once

#include "shared/types/project.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::editor {

/// The kind filters of the browser's left column, in display order.
enum class AssetKindFilter { All, Sprites, Animations, Audio, Data, Scripts };

/// Every kind filter with its label ("Assets", "Sprites", ...), in display order.
struct AssetKindFilterEntry {
    AssetKindFilter filter;
    const char* label;
};
std::span<const AssetKindFilterEntry> assetKindFilters();

/// Whether an asset of this `type` is listed under the filter.
bool kindPasses(AssetKindFilter filter, std::string_view type);

/// What one browser location lists: folder tiles, then asset tiles, in project order.
struct AssetListing {
    std::vector<AssetFolderPtr> folders;
    std::vector<AssetPtr> assets;
};

/// The folders and assets a location lists. Without filter text: the current folder's child folders and its
/// assets whose kind passes. With filter text (trimmed, compared ignoring case): folders and passing assets
/// whose names contain it, anywhere at the root, else within the current folder's subtree (the folder itself
/// included).
AssetListing listAssets(const ProjectData& project, const std::optional<std::string>& folderId,
                        AssetKindFilter filter, const QString& filterText);

/// What a folder tile counts: the folder's direct assets passing the filter plus its direct child folders.
int folderItemCount(const ProjectData& project, std::string_view folderId, AssetKindFilter filter);

/// "{n} item" + "s" unless n is 1.
QString itemCountText(int count);
/// "{n} B" below 1024 bytes, "{n} KB" (rounded) below 1 MB, else "{n} MB" with one decimal.
QString assetSizeText(double bytes);
/// "{type} / {size}".
QString assetCaption(const AssetData& asset);
/// For an external asset: "Missing", "Changed" or "External", then " · " and the source path; else empty.
QString externalStateText(const AssetData& asset);
/// "Missing source: {path}" for a missing source, else the source path, else "Drag this asset into the Scene View".
QString assetTooltip(const AssetData& asset);

} // namespace zantu::editor
