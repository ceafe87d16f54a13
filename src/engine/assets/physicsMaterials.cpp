#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "engine/assets/assetFolders.h"
#include "engine/assets/assetKinds.h"
#include "shared/utils/id.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <cmath>

namespace zantu {

using namespace detail;

namespace {

constexpr std::string_view kMaterialSuffix = ".physics";

// The material a material asset stands for when its record lacks one (as project loading completes it).
PhysicsMaterial2D materialOf(const AssetData& asset) {
    if (asset.physicsMaterial) {
        return *asset.physicsMaterial;
    }
    PhysicsMaterial2D material;
    material.id = asset.id;
    material.name = endsWithIgnoringCase(asset.name, kMaterialSuffix)
                        ? asset.name.substr(0, asset.name.size() - kMaterialSuffix.size())
                        : asset.name;
    return material;
}

double clampedOr(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

AssetEdit createPhysicsMaterial(const ProjectPtr& project) {
    const auto materials = std::count_if(project->assets.begin(), project->assets.end(), [](const AssetPtr& asset) {
        return asset && asset->type == AssetType::PhysicsMaterial;
    });
    auto asset = std::make_shared<AssetData>();
    asset->id = createId("physics_material");
    PhysicsMaterial2D material;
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
    PhysicsMaterial2D material = materialOf(*asset);
    const PhysicsMaterial2D before = material;
    const RecordInfo& info = recordInfoOf<PhysicsMaterial2D>();
    for (const char* name : {"name", "friction", "bounciness", "density"}) {
        if (const auto given = partial.find(name); given != partial.end()) {
            info.find(name)->set(&material, *given); // a value of the wrong type leaves the field as it was
        }
    }
    material.friction = clampedOr(material.friction, 0, 1, before.friction);
    material.bounciness = clampedOr(material.bounciness, 0, 1, before.bounciness);
    material.density =
        std::isfinite(material.density) ? std::max(kMinPhysicsMaterialDensity, material.density) : before.density;
    asset->name =
        (trimText(material.name).empty() ? std::string("Material") : material.name) + std::string(kMaterialSuffix);
    asset->physicsMaterial = std::move(material);
    auto next = copyProject(*project);
    next->assets[*index] = std::move(asset);
    return {next, std::move(key), std::nullopt, std::nullopt};
}

} // namespace zantu
