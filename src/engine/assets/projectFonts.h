#pragma once

#include "shared/types/assets.h"

#include <string>

namespace zantu {

/// The font family under which a `font` asset is offered to text: "ZantuFont_" followed by the asset id
/// with every character other than ASCII letters, digits, "_" and "-" replaced by "_".
std::string projectFontFamily(const AssetData& fontAsset);

/// The label of a project font: the asset name without a final .otf, .ttf, .woff or .woff2 (any case).
std::string projectFontLabel(const AssetData& fontAsset);

} // namespace zantu
