/*
 * Turns a batch of files into assets and returns them with a new project that contains them. Files
 * are loaded and scripts optionally compiled first; then JSON assets that parse as texture atlases
 * are matched to an image and expanded into sprite-frame assets. Changes are made on a copy of the
 * project, which replaces the original in the result at the end. An exception during loading or
 * compiling gives back the original project with an error entry for the console.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "engine/assets/spriteSlicing.h"
#include "engine/assets/textureAtlas.h"
#include "shared/utils/id.h"

#include <exception>

namespace zantu {

using namespace detail;

namespace {

// Where an atlas's image was found: an asset already in the project, or one of the files being imported.
struct AtlasImage {
    bool isNew = false;
    // Counts into the project's assets when `isNew` is false and into the imported list when it is
    // true.
    std::size_t index = 0;
    // Borrowed from the list that was searched, so it holds only while that record stays in place.
    const AssetData* asset = nullptr;
};

// The project is searched before the batch and the first match wins, so an existing image is
// preferred to a newly imported one of the same name.
std::optional<AtlasImage> findAtlasImage(const ProjectData& project, const std::vector<AssetData>& imported,
                                         const std::optional<std::string>& imageName) {
    // Without a name in the atlas, any image will do.
    const bool anyImage = !imageName.has_value();
    const std::string_view wanted = anyImage ? std::string_view() : lastPathSegment(*imageName);
    const auto matches = [&](const AssetData& asset) {
        return asset.type == AssetType::Image && (anyImage || asset.name == wanted);
    };
    for (std::size_t i = 0; i < project.assets.size(); ++i) {
        if (project.assets[i] && matches(*project.assets[i])) {
            return AtlasImage{false, i, project.assets[i].get()};
        }
    }
    for (std::size_t i = 0; i < imported.size(); ++i) {
        if (matches(imported[i])) {
            return AtlasImage{true, i, &imported[i]};
        }
    }
    return std::nullopt;
}

// Copies the frame as it stands, so its `sourceAssetId` must be set before this call.
AssetData makeFrameAsset(const TextureAtlasFrame& atlasFrame, const std::optional<std::string>& folderId) {
    AssetData asset;
    asset.id = createId("sprite_frame");
    asset.name = atlasFrame.name;
    asset.type = std::string(AssetType::SpriteFrame);
    asset.mimeType = std::string(kSpriteFrameMimeType);
    asset.folderId = folderId;
    asset.width = atlasFrame.frame.rect.width;
    asset.height = atlasFrame.frame.rect.height;
    asset.spriteFrame = atlasFrame.frame;
    return asset;
}

// Keeps the image's other import settings, or the defaults when it has none, and overrides just
// these two.
SpriteImportSettings atlasSheetSettings(const AssetData& image) {
    SpriteImportSettings settings = image.spriteImport.value_or(defaultSpriteImportSettings());
    settings.spriteMode = "multiple";
    settings.filterMode = "nearest";
    return settings;
}

} // namespace

// `project` must not be null: it is dereferenced once loading has succeeded.
AssetImportResult importAssets(const ProjectPtr& project, std::span<const AssetFile> files,
                               const std::optional<std::string>& folderId, const ScriptAssetCompiler& compileScript) {
    AssetImportResult result;
    result.project = project;
    std::vector<AssetData> imported;
    try {
        imported = AssetLoader::importFiles(files);
        if (compileScript) {
            // A throwing compiler ends in the same handler as a failed load, so one bad script
            // rejects the whole batch.
            for (AssetData& asset : imported) {
                if (asset.type == AssetType::Script) {
                    asset = compileScript(std::move(asset));
                }
            }
        }
    } catch (const std::exception& error) {
        const std::string message = error.what();
        result.console = AssetConsoleEntry{"error", message.empty() ? "Asset import failed" : message, "Assets"};
        return result;
    }

    const std::optional<std::string> folder = existingFolder(*project, folderId);
    for (AssetData& asset : imported) {
        asset.folderId = folder;
    }

    auto next = copyProject(*project);
    std::vector<AssetData> frames;
    for (std::size_t i = 0; i < imported.size(); ++i) {
        if (imported[i].type != AssetType::Json || !imported[i].sourceText) {
            continue;
        }
        // JSON that is not an atlas, or whose image is not found, is skipped here but still
        // imported as a plain JSON asset.
        std::optional<TextureAtlas> atlas = parseTextureAtlas(*imported[i].sourceText, "");
        if (!atlas) {
            continue;
        }
        // Searches the working copy, so a second atlas for the same image sees the sheet settings
        // an earlier one stored.
        const std::optional<AtlasImage> image = findAtlasImage(*next, imported, atlas->imageName);
        if (!image) {
            continue;
        }
        const std::string imageId = image->asset->id;
        for (TextureAtlasFrame& atlasFrame : atlas->frames) {
            atlasFrame.frame.sourceAssetId = imageId;
            frames.push_back(makeFrameAsset(atlasFrame, folder));
        }
        if (image->isNew) {
            imported[image->index].spriteImport = atlasSheetSettings(imported[image->index]);
        } else {
            // The record may be shared with the original project, so a changed copy takes its
            // slot. After the swap `image->asset` may dangle and must not be read.
            auto sheet = std::make_shared<AssetData>(*image->asset);
            sheet->spriteImport = atlasSheetSettings(*sheet);
            next->assets[image->index] = std::move(sheet);
        }
    }

    result.assets.reserve(imported.size() + frames.size());
    // Frames wait in their own list until now, so `imported` never grows while atlas lookups point
    // into it. Two files, one of them an atlas with four frames, give six assets: the files first,
    // then the frames.
    for (auto* list : {&imported, &frames}) {
        for (AssetData& asset : *list) {
            auto shared = std::make_shared<const AssetData>(std::move(asset));
            next->assets.push_back(shared);
            result.assets.push_back(std::move(shared));
        }
    }
    // With nothing imported the caller gets the same project pointer back and can tell that
    // nothing changed.
    result.project = result.assets.empty() ? project : ProjectPtr(next);
    result.console = consoleInfo(countOf(result.assets.size(), "asset") + " imported");
    return result;
}

} // namespace zantu
