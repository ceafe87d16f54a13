#pragma once

#include "shared/utils/text.h"

#include "shared/types/assets.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// The name a new folder gets when none is given.
inline constexpr std::string_view kDefaultAssetFolderName = "New Folder";

/// The folder with this id, or null.
const AssetFolder* findAssetFolder(std::span<const AssetFolderPtr> folders, std::string_view id);

/// The ids of every folder below a folder, at any depth (the folder itself excluded), in list order. Safe
/// on documents whose parent links form a loop.
std::vector<std::string> assetFolderDescendants(std::span<const AssetFolderPtr> folders, std::string_view id);

/// Whether a folder may be moved under a new parent (nothing for the root): false when the new parent is
/// the folder itself or one of its descendants.
bool canMoveAssetFolder(std::span<const AssetFolderPtr> folders, std::string_view id,
                        const std::optional<std::string>& newParentId);

/// A folder name that is free under a parent: the desired name trimmed ("New Folder" when blank), or the
/// first of "{name} 2", "{name} 3", ... that no sibling other than `exceptId` has, ignoring case.
std::string uniqueAssetFolderName(std::span<const AssetFolderPtr> folders, const std::optional<std::string>& parentId,
                                  std::string_view desired = kDefaultAssetFolderName,
                                  std::optional<std::string_view> exceptId = std::nullopt);

/// The chain of folders from the root down to a folder, the folder last. The walk up stops at a parent
/// that does not exist or at a folder already met (a loop in a damaged document).
std::vector<const AssetFolder*> assetFolderBreadcrumbs(std::span<const AssetFolderPtr> folders, std::string_view id);

/// Case-insensitive comparison of folder names: ASCII letters and the other letters of the Basic
/// Multilingual Plane that have a simple lower-case form.
bool sameFolderName(std::string_view a, std::string_view b);

} // namespace zantu
