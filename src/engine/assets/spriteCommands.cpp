/*
 * Edits the sprite side of a project: an image's import settings, the frames cut from it, and
 * single frames. Each command checks that its asset exists and has the right type, and otherwise
 * returns the project unchanged. An edit is made on a clone of the asset record, which goes into a
 * copy of the project, so whoever holds the old project still sees the old data. Frames point to
 * their image through `sourceAssetId`, and slicing uses that link to find the frames it replaces.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "engine/assets/assetFolders.h"
#include "engine/assets/assetKinds.h"
#include "engine/assets/assetNormalization.h"
#include "engine/assets/spriteSlicing.h"
#include "shared/utils/id.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <cmath>

namespace zantu {

using namespace detail;

namespace {

// sliceSpriteAsset uses this one test both to collect the old frames and to remove them, so the
// two sets agree. The null checks come first because the asset list may hold empty pointers.
bool isFrameOf(const AssetPtr& asset, std::string_view imageId) {
    return asset && asset->type == AssetType::SpriteFrame && asset->spriteFrame &&
           asset->spriteFrame->sourceAssetId == imageId;
}

} // namespace

AssetEdit updateSpriteImport(const ProjectPtr& project, std::string_view imageId,
                             const SpriteImportSettings& settings) {
    std::string key = "asset:sprite-import:" + std::string(imageId);
    const auto index = assetIndex(*project, imageId);
    if (!index || project->assets[*index]->type != AssetType::Image) {
        return unchanged(project, std::move(key));
    }
    auto image = std::make_shared<AssetData>(*project->assets[*index]);
    image->spriteImport = clampSpriteImportSettings(settings);
    auto next = copyProject(*project);
    next->assets[*index] = std::move(image);
    return {next, std::move(key), std::nullopt, std::nullopt};
}

// Replaces the frames of an image. New frames are paired with old ones by position, so that
// references to a frame id survive a new slicing. With 5 old and 3 new frames, the first 3 keep
// their records and the last 2 disappear; with 3 old and 5 new, the last 2 get fresh ids and the
// suffixes "_3" and "_4".
AssetEdit sliceSpriteAsset(const ProjectPtr& project, std::string_view imageId,
                           std::span<const SpriteFrameData> frames) {
    std::string key = "asset:slice:" + std::string(imageId);
    const auto imageIndex = assetIndex(*project, imageId);
    if (!imageIndex || project->assets[*imageIndex]->type != AssetType::Image) {
        return unchanged(project, std::move(key));
    }
    const AssetData& image = *project->assets[*imageIndex];
    const std::string baseName = fileBaseName(image.name);

    // Plain pointers are enough: `project` isn't changed here and keeps these records alive until
    // the end.
    std::vector<const AssetData*> existing;
    for (const AssetPtr& asset : project->assets) {
        if (isFrameOf(asset, imageId)) {
            existing.push_back(asset.get());
        }
    }

    auto next = copyProject(*project);
    std::optional<std::string> chosenFolder;
    // The first old frame whose folder is still found decides where added frames go, so a sheet
    // that is sliced again stays together.
    for (const AssetData* frame : existing) {
        if (auto folder = existingFolder(*project, frame->folderId)) {
            chosenFolder = std::move(folder);
            break;
        }
    }
    const std::optional<std::string> imageFolder = existingFolder(*project, image.folderId);
    // A new folder is made only for several frames without a folder to go to; a single frame is
    // placed beside its image.
    if (!chosenFolder && frames.size() > 1) {
        auto folder = std::make_shared<AssetFolder>();
        folder->id = createId("asset_folder");
        folder->name = uniqueAssetFolderName(foldersOf(*project), imageFolder, baseName);
        if (imageFolder) {
            folder->parentId = *imageFolder;
        }
        if (!next->assetFolders) {
            next->assetFolders.emplace();
        }
        next->assetFolders->push_back(folder);
        chosenFolder = folder->id;
    }

    std::vector<AssetPtr> made;
    made.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const AssetData* old = i < existing.size() ? existing[i] : nullptr;
        auto asset = std::make_shared<AssetData>();
        if (old != nullptr) {
            // Keep the old record's other fields too (unknown keys included); only the frame is new.
            *asset = *old;
        } else {
            asset->id = createId("sprite_frame");
            asset->name = baseName + "_" + std::to_string(i);
            asset->type = std::string(AssetType::SpriteFrame);
            asset->mimeType = std::string(kSpriteFrameMimeType);
        }
        std::optional<std::string> folder = old != nullptr ? existingFolder(*next, old->folderId) : std::nullopt;
        // The order of choice is the frame's own old folder, then the shared one, then the
        // image's. When none exists, the frame has no folder.
        if (!folder) {
            folder = chosenFolder ? chosenFolder : imageFolder;
        }
        asset->folderId = folder;
        // Clamp first: the asset's width and height below must match the rectangle that is really
        // stored. The source id is set here whatever the caller passed.
        SpriteFrameData frame = clampSpriteFrame(frames[i]);
        frame.sourceAssetId = std::string(imageId);
        asset->width = frame.rect.width;
        asset->height = frame.rect.height;
        asset->spriteFrame = std::move(frame);
        made.push_back(std::move(asset));
    }

    auto sheet = std::make_shared<AssetData>(image);
    SpriteImportSettings settings = image.spriteImport.value_or(defaultSpriteImportSettings());
    // tilemapTilesetFrames treats an image as a sheet only in this mode; in other modes it gives
    // one tile for the whole image.
    settings.spriteMode = "multiple";
    sheet->spriteImport = std::move(settings);
    // The order matters. The image is replaced while `imageIndex` is still right, because erasing
    // shifts the positions behind it. The new frames are added after the erasure, since they pass
    // isFrameOf as well and would be removed with the old ones.
    next->assets[*imageIndex] = std::move(sheet);
    std::erase_if(next->assets, [&](const AssetPtr& asset) { return isFrameOf(asset, imageId); });
    next->assets.insert(next->assets.end(), made.begin(), made.end());

    const std::string message = countOf(frames.size(), "sprite frame") + " created";
    return {next, std::move(key), consoleInfo(message, "Sprites"), std::nullopt};
}

AssetEdit updateSpriteFrame(const ProjectPtr& project, std::string_view assetId, const Json& partial) {
    std::string key = "asset:sprite-frame:" + std::string(assetId);
    const auto index = assetIndex(*project, assetId);
    if (!index || project->assets[*index]->type != AssetType::SpriteFrame || !partial.is_object()) {
        return unchanged(project, std::move(key));
    }
    auto asset = std::make_shared<AssetData>(*project->assets[*index]);
    const RecordInfo& info = recordInfoOf<AssetData>();
    for (auto it = partial.begin(); it != partial.end(); ++it) {
        if (it.key() == "id") {
            continue; // other records refer to the frame by id
        }
        if (const FieldInfo* field = info.find(it.key())) {
            field->set(asset.get(), it.value());
        } else {
            // A key that AssetData doesn't declare is kept rather than dropped.
            asset->unknownKeys.set(it.key(), it.value());
        }
    }
    if (asset->spriteFrame) {
        asset->spriteFrame = clampSpriteFrame(*asset->spriteFrame);
        // The asset's size follows the rectangle only when this edit gave one, and then it wins
        // over a `width` or `height` in the same edit. A change of pivot alone leaves the size as
        // it was.
        const auto given = partial.find("spriteFrame");
        if (given != partial.end() && given->is_object() && given->contains("rect")) {
            asset->width = asset->spriteFrame->rect.width;
            asset->height = asset->spriteFrame->rect.height;
        }
    }
    auto next = copyProject(*project);
    next->assets[*index] = std::move(asset);
    return {next, std::move(key), std::nullopt, std::nullopt};
}

AssetEdit duplicateSpriteFrame(const ProjectPtr& project, std::string_view assetId) {
    std::string key = "asset:duplicate-frame:" + std::string(assetId);
    const AssetData* source = findAsset(*project, assetId);
    if (source == nullptr || source->type != AssetType::SpriteFrame || !source->spriteFrame) {
        return unchanged(project, std::move(key));
    }
    // The copy keeps its `sourceAssetId`, so the next slicing of that image counts it among the
    // old frames.
    auto copy = std::make_shared<AssetData>(*source);
    copy->id = createId("sprite_frame");
    copy->name += " Copy";
    auto next = copyProject(*project);
    next->assets.push_back(copy);
    return {next, std::move(key), std::nullopt, copy->id};
}

} // namespace zantu
