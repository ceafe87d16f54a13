/*
 * Turns what a drag over the scene view carries into edits made through the EditorStore. The two
 * parsers produce asset ids from drag text, the plain-text one stripping its prefix and handing
 * the rest to the JSON one. dropIntoScene then follows one path only, a prefab before asset ids
 * before system files, and places sprites in a block or along a diagonal. Its edits sit inside one
 * transaction object that lives until the function returns.
 */
#include "editor/sceneview/sceneDrop.h"

#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

constexpr std::string_view kTextPrefix = "zantu-assets:";
constexpr const char* kConsoleSource = "Assets";

const AssetData* findAsset(const ProjectData& project, const std::string& id) {
    for (const AssetPtr& asset : project.assets) {
        if (asset && asset->id == id) {
            return asset.get();
        }
    }
    return nullptr;
}

bool showsAsSprite(const AssetData& asset) {
    return asset.type == "image" || asset.type == "sprite-frame";
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

} // namespace

std::vector<std::string> assetIdsFromJson(const std::string& json) {
    std::vector<std::string> ids;
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // array, so it ends as an empty list instead of a throw.
    const Json parsed = Json::parse(json, nullptr, false);
    if (!parsed.is_array()) {
        return ids;
    }
    for (const Json& item : parsed) {
        // Elements of another type are skipped singly: ["a", 3, "b"] still gives a and b, in that
        // order.
        if (item.is_string()) {
            ids.push_back(item.get<std::string>());
        }
    }
    return ids;
}

std::vector<std::string> assetIdsFromText(const std::string& text) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (text.rfind(kTextPrefix, 0) != 0) {
        return {};
    }
    return assetIdsFromJson(text.substr(kTextPrefix.size()));
}

Vector2 dropBlockPosition(Vector2 at, std::size_t index, std::size_t count, double spacing) {
    // Five sprites give ⌈2.24⌉ = 3 columns, so index 4 lands in column 1 of row 1. The minimum of
    // 1 keeps the modulo and division below from dividing by zero when count is 0.
    const auto columns =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count)))));
    return {at.x + static_cast<double>(index % columns) * spacing,
            at.y + static_cast<double>(index / columns) * spacing};
}

void dropIntoScene(EditorStore& store, const SceneDrop& drop, Vector2 at) {
    const ProjectPtr project = store.getState().project;
    if (!project || drop.empty()) {
        return;
    }
    const HistoryTransaction step = store.transaction(); // one drop, one undo step, however it ends
    if (drop.prefabId) {
        store.instantiatePrefab(*drop.prefabId, at);
        return;
    }
    if (!drop.assetIds.empty()) {
        std::vector<std::string> sprites;
        for (const std::string& id : drop.assetIds) {
            const AssetData* asset = findAsset(*project, id);
            if (asset && showsAsSprite(*asset)) {
                sprites.push_back(id);
            }
        }
        // Only ids that passed the filter are counted and indexed, so skipped assets leave no
        // holes in the block.
        const double spacing = std::max(24.0, project->settings.gridSize);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            store.createSpriteEntity(sprites[i], dropBlockPosition(at, i, sprites.size(), spacing));
        }
        // The sprites are a subset of the dropped ids, so the unsigned subtraction cannot wrap.
        // Ids not found in the project count as skipped too.
        if (const std::size_t skipped = drop.assetIds.size() - sprites.size(); skipped > 0) {
            store.addConsole(ConsoleLevel::Warning,
                             counted(skipped, " selected asset is not an image or sprite frame",
                                     " selected assets are not an image or sprite frame"),
                             kConsoleSource);
        }
        return;
    }
    const std::vector<AssetPtr> imported = store.importAssets(drop.files);
    if (imported.empty()) {
        return; // the import said why in the console
    }
    std::size_t images = 0;
    for (const AssetPtr& asset : imported) {
        if (asset && asset->type == "image") {
            // The counter moves for images only, so other files in between do not widen the step:
            // the first image lands on the drop point, the third 48 units off on both axes.
            const double offset = 24.0 * static_cast<double>(images++);
            store.createSpriteEntity(asset->id, {at.x + offset, at.y + offset});
        }
    }
    if (images == 0) {
        store.addConsole(
            ConsoleLevel::Info,
            counted(imported.size(), " asset imported into the Project", " assets imported into the Project"),
            kConsoleSource);
    }
}

} // namespace zantu::editor
