#pragma once

#include "shared/types/assets.h"
#include "shared/types/components/script.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu {

/// The exposed property descriptions of a script asset as stored (`name`, `label`, `type`,
/// `defaultValue`, optional `min`, `max`, `step`, `options`): a JSON list, or null when the asset has not
/// been compiled.
Json scriptPropertiesOf(const AssetData& asset);

/// A copy of a script pointing at another script asset (or none), whose `properties` are replaced by the
/// chosen asset's property defaults, each deep-copied; a built-in controller or an asset without exposed
/// properties leaves them empty.
std::shared_ptr<ScriptComponent> withScriptAsset(const ScriptComponent& script,
                                                 std::optional<std::string> scriptAssetId,
                                                 const std::vector<AssetPtr>& assets);

} // namespace zantu
