/*
 * Creates and edits the 2D physics materials of a project, which are stored as assets. Both
 * commands leave the given project untouched: they build a new asset record, put it into a copy of
 * the project and return that copy as an AssetEdit. The asset's name is derived from the
 * material's name plus a suffix, so the two are set together.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "engine/assets/assetFolders.h"
#include "engine/assets/assetKinds.h"
#include "engine/assets/assetNormalization.h"
#include "shared/utils/id.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <cmath>

namespace zantu {

using namespace detail;

namespace {

constexpr std::string_view kMaterialSuffix = ".physics";

} // namespace

AssetEdit createPhysicsMaterial(const ProjectPtr& project) {
    // The number is one more than the materials present: in a project holding two, the new one is
    // "New Material 3".
    const auto materials = std::count_if(project->assets.begin(), project->assets.end(), [](const AssetPtr& asset) {
        return asset && asset->type == AssetType::PhysicsMaterial;
    });
    auto asset = std::make_shared<AssetData>();
    asset->id = createId("physics_material");
    PhysicsMaterial2D material;
    // Asset and material share one id.
    material.id = asset->id;
    material.name = "New Material " + std::to_string(materials + 1);
    asset->name = material.name + std::string(kMaterialSuffix);
    asset->type = std::string(AssetType::PhysicsMaterial);
    asset->mimeType = std::string(kPhysicsMaterialMimeType);
    asset->physicsMaterial = std::move(material);
    auto next = copyProject(*project);
    next->assets.push_back(asset);
    return {next, "asset:create:" + asset->id, std::nullopt, asset->id};
}

AssetEdit updatePhysicsMaterial(const ProjectPtr& project, std::string_view assetId, const Json& partial) {
    std::string key = "asset:material:" + std::string(assetId);
    const auto index = assetIndex(*project, assetId);
    if (!index || project->assets[*index]->type != AssetType::PhysicsMaterial || !partial.is_object()) {
        return unchanged(project, std::move(key));
    }
    auto asset = std::make_shared<AssetData>(*project->assets[*index]);
    PhysicsMaterial2D material = physicsMaterialOf(*asset);
    const PhysicsMaterial2D before = material;
    const RecordInfo& info = recordInfoOf<PhysicsMaterial2D>();
    // Only these four keys are taken from `partial`; an `id` in it is ignored, so the material's
    // identity can't change here.
    for (const char* name : {"name", "friction", "bounciness", "density"}) {
        if (const auto given = partial.find(name); given != partial.end()) {
            info.find(name)->set(&material, *given); // a value of the wrong type leaves the field as it was
        }
    }
    // A value that is not finite keeps what the material had; everything else is brought into range.
    for (double PhysicsMaterial2D::*field :
         {&PhysicsMaterial2D::friction, &PhysicsMaterial2D::bounciness, &PhysicsMaterial2D::density}) {
        if (!std::isfinite(material.*field)) {
            material.*field = before.*field;
        }
    }
    // Clamping comes after the finite check, so that it works on real numbers.
    material = clampPhysicsMaterial(std::move(material));
    // A blank name gives the asset "Material.physics".
    asset->name =
        (trimText(material.name).empty() ? std::string("Material") : material.name) + std::string(kMaterialSuffix);
    asset->physicsMaterial = std::move(material);
    auto next = copyProject(*project);
    next->assets[*index] = std::move(asset);
    return {next, std::move(key), std::nullopt, std::nullopt};
}

} // namespace zantu
