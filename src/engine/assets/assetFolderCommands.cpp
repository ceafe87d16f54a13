/*
 * Edits the asset folder tree and the placement of assets in it, and supplies the lookup and
 * id-joining helpers shared by the asset commands. The tree is a flat list in which each folder
 * names its parent, an absent parent meaning the root. A command checks its arguments against the
 * input project and returns that same project when there is nothing to do. Otherwise it copies the
 * project and replaces the affected records with edited copies, because the originals are still
 * shared with the input.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "engine/assets/assetFolders.h"
#include "shared/utils/id.h"
#include "shared/utils/text.h"

#include <unordered_set>

namespace zantu {

namespace detail {

// An id that names no folder becomes nullopt, which callers read as the root, so a stale id does
// not end up as a dangling parent.
std::optional<std::string> existingFolder(const ProjectData& project, const std::optional<std::string>& folderId) {
    if (folderId && findAssetFolder(foldersOf(project), *folderId) != nullptr) {
        return folderId;
    }
    return std::nullopt;
}

std::string joinIds(std::span<const std::string> ids) {
    return joinText(ids, ":");
}

} // namespace detail

using namespace detail;

// The pointer refers to a record owned by the project's list, so it must not be used after the
// last holder of that record is gone.
const AssetData* findAsset(const ProjectData& project, std::string_view id) {
    const auto index = assetIndex(project, id);
    return index ? project.assets[*index].get() : nullptr;
}

AssetEdit createAssetFolder(const ProjectPtr& project, std::string_view name,
                            const std::optional<std::string>& parentId) {
    const std::optional<std::string> parent = existingFolder(*project, parentId);
    auto folder = std::make_shared<AssetFolder>();
    folder->id = createId("asset_folder");
    // The name is chosen against the input project's folders, before the new one is appended, so
    // the folder cannot clash with itself.
    folder->name = uniqueAssetFolderName(foldersOf(*project), parent, name);
    if (parent) {
        folder->parentId = *parent;
    }
    auto next = copyProject(*project);
    // The folder list is optional; a project without one gets an empty list here so that push_back
    // has something to act on.
    if (!next->assetFolders) {
        next->assetFolders.emplace();
    }
    next->assetFolders->push_back(folder);
    return {next, "asset-folder:create:" + folder->id, consoleInfo(folder->name + " created"), folder->id};
}

AssetEdit renameAssetFolder(const ProjectPtr& project, std::string_view id, std::string_view name) {
    std::string key = "asset-folder:rename:" + std::string(id);
    const auto folders = foldersOf(*project);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!folders[i] || folders[i]->id != id) {
            continue;
        }
        std::optional<std::string> parent;
        if (folders[i]->parentId) {
            parent = *folders[i]->parentId;
        }
        // Passing the id leaves this folder out of the clash test. Renaming it to its present name
        // therefore gives that name back and ends as unchanged below.
        std::string unique = uniqueAssetFolderName(folders, parent, name, id);
        if (unique == folders[i]->name) {
            return unchanged(project, std::move(key));
        }
        auto renamed = std::make_shared<AssetFolder>(*folders[i]);
        renamed->name = std::move(unique);
        auto next = copyProject(*project);
        (*next->assetFolders)[i] = std::move(renamed);
        return {next, std::move(key), std::nullopt, std::nullopt};
    }
    return unchanged(project, std::move(key));
}

AssetEdit moveAssetFolder(const ProjectPtr& project, std::string_view id, const std::optional<std::string>& parentId) {
    std::string key = "asset-folder:move:" + std::string(id);
    const auto folders = foldersOf(*project);
    const AssetFolder* folder = findAssetFolder(folders, id);
    if (folder == nullptr || (parentId && findAssetFolder(folders, *parentId) == nullptr) ||
        !canMoveAssetFolder(folders, id, parentId)) {
        return unchanged(project, std::move(key));
    }
    // Presence is compared before the values, so the parent is dereferenced only when both sides
    // have one. Two absent parents count as equal; the root and folder "a" do not.
    const bool sameParent =
        folder->parentId.has_value() == parentId.has_value() && (!parentId || *folder->parentId == *parentId);
    if (sameParent) {
        return unchanged(project, std::move(key));
    }
    auto next = copyProject(*project);
    for (AssetFolderPtr& entry : *next->assetFolders) {
        if (entry && entry->id == id) {
            auto moved = std::make_shared<AssetFolder>(*entry);
            moved->parentId.reset();
            if (parentId) {
                moved->parentId = *parentId;
            }
            entry = std::move(moved);
            break;
        }
    }
    return {next, std::move(key), std::nullopt, std::nullopt};
}

AssetEdit deleteAssetFolder(const ProjectPtr& project, std::string_view id) {
    std::string key = "asset-folder:delete:" + std::string(id);
    const AssetFolder* folder = findAssetFolder(foldersOf(*project), id);
    if (folder == nullptr) {
        return unchanged(project, std::move(key));
    }
    // Direct children and assets inherit this parent. It is absent for a folder at the root, and
    // its contents then move to the root.
    const Nullable<std::string> parent = folder->parentId;
    const std::string name = folder->name;
    auto next = copyProject(*project);
    std::vector<AssetFolderPtr> folders;
    folders.reserve(next->assetFolders->size());
    for (const AssetFolderPtr& entry : *next->assetFolders) {
        if (!entry || entry->id == id) {
            continue;
        }
        // Only direct children are re-parented; deeper folders keep their parent and move along
        // with it. With a > b > c > d, deleting b puts c under a, while d stays under c.
        if (entry->parentId && *entry->parentId == id) {
            auto moved = std::make_shared<AssetFolder>(*entry);
            moved->parentId = parent;
            folders.push_back(std::move(moved));
        } else {
            folders.push_back(entry);
        }
    }
    next->assetFolders = std::move(folders);
    for (AssetPtr& asset : next->assets) {
        if (asset && asset->folderId && *asset->folderId == id) {
            auto moved = std::make_shared<AssetData>(*asset);
            // Cleared first, so that without a parent the asset lands in the root and does not
            // keep the deleted folder's id.
            moved->folderId.reset();
            if (parent) {
                moved->folderId = *parent;
            }
            asset = std::move(moved);
        }
    }
    return {next, std::move(key), consoleInfo(name + " removed; its contents were moved up"), std::nullopt};
}

AssetEdit moveAssetsToFolder(const ProjectPtr& project, std::span<const std::string> assetIds,
                             const std::optional<std::string>& folderId) {
    std::string key = "asset:move:" + joinIds(assetIds);
    if (assetIds.empty() || (folderId && findAssetFolder(foldersOf(*project), *folderId) == nullptr)) {
        return unchanged(project, std::move(key));
    }
    // The set holds views into the caller's strings, which outlive it because it is local to this
    // call.
    const std::unordered_set<std::string_view> listed(assetIds.begin(), assetIds.end());
    std::shared_ptr<ProjectData> next;
    for (std::size_t i = 0; i < project->assets.size(); ++i) {
        const AssetPtr& asset = project->assets[i];
        // An asset already in the target folder is skipped. If that holds for all listed assets,
        // next stays null and the input project is returned without a copy.
        if (!asset || listed.count(asset->id) == 0 || asset->folderId == folderId) {
            continue;
        }
        if (!next) {
            next = copyProject(*project);
        }
        auto moved = std::make_shared<AssetData>(*asset);
        moved->folderId = folderId;
        next->assets[i] = std::move(moved);
    }
    if (!next) {
        return unchanged(project, std::move(key));
    }
    return {next, std::move(key), std::nullopt, std::nullopt};
}

} // namespace zantu
