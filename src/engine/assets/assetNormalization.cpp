/*
 * Brings stored asset records into the state the rest of the engine can rely on, filling in
 * missing parts and forcing numbers into range. The clamp functions work on values and return
 * corrected copies; `normalizeAsset` chooses the repair by asset type and compares the outcome
 * with what was stored. Input records are never changed: a repair yields a new record.
 */
#include "engine/assets/assetNormalization.h"

#include "engine/assets/assetKinds.h"
#include "engine/assets/spriteSlicing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zantu {
namespace {

constexpr std::string_view kMaterialSuffix = ".physics";

// The finite test must come first, because NaN would pass through `std::clamp`. With limits 0 and
// 1 and fallback 0.5, 1.7 gives 1, while infinity gives 0.5 and not the upper limit.
double clampedOr(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

SpriteFrameData clampSpriteFrame(SpriteFrameData frame) {
    // One pixel is both the minimum and the fallback, so 0.25 and NaN both give 1.
    const auto atLeastOne = [](double value) { return std::isfinite(value) ? std::max(1.0, value) : 1.0; };
    frame.rect.width = atLeastOne(frame.rect.width);
    frame.rect.height = atLeastOne(frame.rect.height);
    frame.pivot = {clampedOr(frame.pivot.x, 0, 1, 0.5), clampedOr(frame.pivot.y, 0, 1, 0.5)};
    return frame;
}

PhysicsMaterial2D clampPhysicsMaterial(PhysicsMaterial2D material) {
    const PhysicsMaterial2D defaults;
    material.friction = clampedOr(material.friction, 0, 1, defaults.friction);
    material.bounciness = clampedOr(material.bounciness, 0, 1, defaults.bounciness);
    material.density = std::isfinite(material.density) ? std::max(kMinPhysicsMaterialDensity, material.density)
                                                       : defaults.density;
    return material;
}

PhysicsMaterial2D physicsMaterialOf(const AssetData& asset) {
    // A stored material is returned as it is, without clamping; `normalizeAsset` clamps it
    // afterwards.
    if (asset.physicsMaterial) {
        return *asset.physicsMaterial;
    }
    PhysicsMaterial2D material;
    material.id = asset.id;
    // "Ice.physics" becomes "Ice": 11 characters less the 8 of the suffix.
    material.name = endsWithIgnoringCase(asset.name, kMaterialSuffix)
                        ? asset.name.substr(0, asset.name.size() - kMaterialSuffix.size())
                        : asset.name;
    return material;
}

AssetPtr normalizeAsset(const AssetPtr& asset) {
    if (!asset) {
        return asset;
    }
    // Copy only when something changes: a record holds its content, which may be megabytes of data URL.
    if (asset->type == AssetType::Image && !asset->spriteImport) {
        auto completed = std::make_shared<AssetData>(*asset);
        completed->spriteImport = defaultSpriteImportSettings();
        return completed;
    }
    if (asset->type == AssetType::SpriteFrame && asset->spriteFrame) {
        const SpriteFrameData& frame = *asset->spriteFrame;
        SpriteFrameData clamped = clampSpriteFrame(frame);
        // These are the fields `clampSpriteFrame` can change, so a further clamped field must be
        // compared here too. A stored NaN differs from its replacement and so leads to a copy.
        if (clamped.rect.width == frame.rect.width && clamped.rect.height == frame.rect.height &&
            clamped.pivot == frame.pivot) {
            return asset;
        }
        auto completed = std::make_shared<AssetData>(*asset);
        completed->spriteFrame = std::move(clamped);
        return completed;
    }
    if (asset->type == AssetType::PhysicsMaterial) {
        PhysicsMaterial2D clamped = clampPhysicsMaterial(physicsMaterialOf(*asset));
        // Null marks a record without a material, which needs a new record even though the default
        // numbers may already be in range.
        const PhysicsMaterial2D* stored = asset->physicsMaterial ? &*asset->physicsMaterial : nullptr;
        if (stored != nullptr && clamped.friction == stored->friction && clamped.bounciness == stored->bounciness &&
            clamped.density == stored->density) {
            return asset;
        }
        auto completed = std::make_shared<AssetData>(*asset);
        completed->physicsMaterial = std::move(clamped);
        return completed;
    }
    // Reached by the remaining types, by images that already have settings, and by sprite frames
    // without frame data.
    return asset;
}

} // namespace zantu
