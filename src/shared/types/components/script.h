#pragma once

#include "shared/types/components/component.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zantu {

/// A script attached to an entity; an entity may hold several, run in component order.
struct ScriptComponent final : ComponentOf<ScriptComponent> {
    /// A `script` asset, or a built-in controller (`builtin:platformer-controller`,
    /// `builtin:top-down-controller`); none is an unassigned script.
    Nullable<std::string> scriptAssetId;
    /// Values of the script's exposed properties by name; a missing entry means the property's default.
    /// Values of kind "entity" are entity ids of the same scene. (Code that creates or copies a
    /// ScriptComponent needs the complete JSON type: include "shared/utils/json.h".)
    std::map<std::string, Json, std::less<>> properties;
};

ZANTU_DECLARE_COMPONENT(ScriptComponent);

/// A script with a fresh id, the given script asset (or none) and no property values.
std::shared_ptr<ScriptComponent> createScript(std::optional<std::string> scriptAssetId = std::nullopt);

} // namespace zantu
