/*
 * Decides what the asset browser lists at one location and builds the captions it shows. Without
 * filter text a listing holds direct children; with text it becomes a name search over a subtree
 * or the whole project. Both paths keep project order and share the same kind test. The functions
 * read the project and keep no state, so results follow from the arguments alone.
 */
#include "editor/assets/assetListing.h"

#include "engine/assets/assetFolders.h"

#include <cmath>
#include <unordered_set>

namespace zantu::editor {
namespace {

constexpr AssetKindFilterEntry kFilters[] = {
    {AssetKindFilter::All, "Assets"},       {AssetKindFilter::Sprites, "Sprites"},
    {AssetKindFilter::Animations, "Animations"}, {AssetKindFilter::Audio, "Audio"},
    {AssetKindFilter::Data, "Data"},        {AssetKindFilter::Scripts, "Scripts"},
};

// An absent id and an empty one both mean the root; the two helpers below apply the same rule to
// the item's own folder id.
bool isRoot(const std::optional<std::string>& folderId) {
    return !folderId || folderId->empty();
}

bool inFolder(const AssetData& asset, const std::optional<std::string>& folderId) {
    if (isRoot(folderId)) {
        return !asset.folderId || asset.folderId->empty();
    }
    return asset.folderId && *asset.folderId == *folderId;
}

bool parentIs(const AssetFolder& folder, const std::optional<std::string>& folderId) {
    if (isRoot(folderId)) {
        return !folder.parentId || folder.parentId->empty();
    }
    return folder.parentId && *folder.parentId == *folderId;
}

bool nameContains(const std::string& name, const QString& needle) {
    return QString::fromStdString(name).contains(needle, Qt::CaseInsensitive);
}

} // namespace

std::span<const AssetKindFilterEntry> assetKindFilters() {
    return kFilters;
}

// A type that no narrower filter names, such as spritesheet, passes under All alone. A new asset
// type needs an entry here to appear under another filter.
bool kindPasses(AssetKindFilter filter, std::string_view type) {
    switch (filter) {
    case AssetKindFilter::All:
        return true;
    case AssetKindFilter::Sprites:
        return type == "image" || type == "sprite-frame";
    case AssetKindFilter::Animations:
        return type == "animation" || type == "animator-controller";
    case AssetKindFilter::Audio:
        return type == "audio";
    case AssetKindFilter::Data:
        return type == "json" || type == "tilemap" || type == "font" || type == "physics-material";
    case AssetKindFilter::Scripts:
        return type == "script";
    }
    return false;
}

AssetListing listAssets(const ProjectData& project, const std::optional<std::string>& folderId,
                        AssetKindFilter filter, const QString& filterText) {
    AssetListing listing;
    // Static, so that the reference below stays valid when the project has no folder list.
    static const std::vector<AssetFolderPtr> kNoFolders;
    const std::vector<AssetFolderPtr>& folders = project.assetFolders ? *project.assetFolders : kNoFolders;
    const QString needle = filterText.trimmed();
    // Text made of spaces trims to nothing and gives the plain listing. The kind filter applies to
    // assets here; child folders are listed under every filter.
    if (needle.isEmpty()) {
        for (const AssetFolderPtr& folder : folders) {
            if (parentIs(*folder, folderId)) {
                listing.folders.push_back(folder);
            }
        }
        for (const AssetPtr& asset : project.assets) {
            if (inFolder(*asset, folderId) && kindPasses(filter, asset->type)) {
                listing.assets.push_back(asset);
            }
        }
        return listing;
    }
    // A filter inside a folder searches its whole subtree; at the root, everything.
    std::unordered_set<std::string> subtree;
    const bool everywhere = isRoot(folderId);
    if (!everywhere) {
        // The descendants are joined by the folder itself, so that its direct assets are searched
        // as well.
        subtree.insert(*folderId);
        for (std::string& id : assetFolderDescendants(folders, *folderId)) {
            subtree.insert(std::move(id));
        }
    }
    for (const AssetFolderPtr& folder : folders) {
        if ((everywhere || subtree.contains(folder->id)) && nameContains(folder->name, needle)) {
            listing.folders.push_back(folder);
        }
    }
    for (const AssetPtr& asset : project.assets) {
        if (!kindPasses(filter, asset->type) || !nameContains(asset->name, needle)) {
            continue;
        }
        // Below the root, an asset without a folder id cannot match, since it belongs to no
        // subtree.
        if (everywhere || (asset->folderId && subtree.contains(*asset->folderId))) {
            listing.assets.push_back(asset);
        }
    }
    return listing;
}

// The kind filter narrows the assets but not the folders: two child folders, three images and one
// sound count as 3 under Audio and 6 under All.
int folderItemCount(const ProjectData& project, std::string_view folderId, AssetKindFilter filter) {
    int count = 0;
    if (project.assetFolders) {
        for (const AssetFolderPtr& folder : *project.assetFolders) {
            count += folder->parentId && *folder->parentId == folderId ? 1 : 0;
        }
    }
    for (const AssetPtr& asset : project.assets) {
        count += asset->folderId && *asset->folderId == folderId && kindPasses(filter, asset->type) ? 1 : 0;
    }
    return count;
}

QString itemCountText(int count) {
    return QStringLiteral("%1 item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// The unit is chosen before rounding, so 1023.6 gives "1024 B" and 1048575 gives "1024 KB". Other
// values: 1536 gives "2 KB" and 1572864 gives "1.5 MB". Negative or non-finite sizes are shown as
// "0 B".
QString assetSizeText(double bytes) {
    if (!std::isfinite(bytes) || bytes < 0) {
        bytes = 0;
    }
    if (bytes < 1024) {
        return QStringLiteral("%1 B").arg(static_cast<long long>(std::round(bytes)));
    }
    if (bytes < 1048576) {
        return QStringLiteral("%1 KB").arg(static_cast<long long>(std::round(bytes / 1024)));
    }
    return QStringLiteral("%1 MB").arg(bytes / 1048576, 0, 'f', 1);
}

QString assetCaption(const AssetData& asset) {
    return QString::fromStdString(asset.type) + QStringLiteral(" / ") + assetSizeText(asset.size);
}

QString externalStateText(const AssetData& asset) {
    if (!asset.sourcePath || asset.sourcePath->empty()) {
        return {};
    }
    // Missing is tested first, so an asset with both flags set reads "Missing". Absent flags count
    // as false.
    const char* state = asset.missing.value_or(false)         ? "Missing"
                        : asset.sourceChanged.value_or(false) ? "Changed"
                                                              : "External";
    return QString::fromLatin1(state) + QStringLiteral(" · ") + QString::fromStdString(*asset.sourcePath);
}

QString assetTooltip(const AssetData& asset) {
    if (asset.sourcePath && !asset.sourcePath->empty()) {
        const QString path = QString::fromStdString(*asset.sourcePath);
        return asset.missing.value_or(false) ? QStringLiteral("Missing source: ") + path : path;
    }
    return QStringLiteral("Drag this asset into the Scene View");
}

} // namespace zantu::editor
