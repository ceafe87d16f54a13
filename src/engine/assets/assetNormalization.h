#pragma once

#include "shared/types/assets.h"

namespace zantu {

/// A frame with the invariants of its record: a rectangle at least one pixel wide and high, a pivot inside
/// the frame (each coordinate 0..1). A number that is not finite takes its default.
SpriteFrameData clampSpriteFrame(SpriteFrameData frame);

/// A material with friction and bounciness in 0..1 and density at least kMinPhysicsMaterialDensity. A number
/// that is not finite takes its default.
PhysicsMaterial2D clampPhysicsMaterial(PhysicsMaterial2D material);

/// The material of a `physics-material` asset, or, when the record has none, the one project loading gives
/// it: the asset's id, the asset name without a final ".physics" (any case), default numbers.
PhysicsMaterial2D physicsMaterialOf(const AssetData& asset);

/// Completes one stored asset the way project loading does: an `image` gets default import settings when it
/// has none, a `sprite-frame` frame is clamped, and a `physics-material` gets its material, clamped. Returns
/// the same record when nothing changes.
AssetPtr normalizeAsset(const AssetPtr& asset);

} // namespace zantu
