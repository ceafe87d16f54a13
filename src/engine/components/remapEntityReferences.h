#pragma once

#include "shared/types/assets.h"
#include "shared/types/components/component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zantu {

/// Old entity id to the id of its copy, for every entity of a copied subtree.
using EntityIdMap = std::unordered_map<std::string, std::string>;

/// What a script property holds, as far as the caller knows.
enum class ScriptPropertyKind { Unknown, Entity, Other };

/// Tells, for a script asset id and a property name, whether the property is of kind "entity". Callers
/// that know the project's script assets answer from their `scriptProperties`; without an answer
/// (Unknown), a string value that names an entity inside the copied subtree is taken for a reference.
using ScriptPropertyKinds = std::function<ScriptPropertyKind(std::string_view scriptAssetId, std::string_view name)>;

/// The property kinds given by the `scriptProperties` of a project's script assets. A script asset that
/// has not been compiled (no `scriptProperties`) answers Unknown.
ScriptPropertyKinds scriptPropertyKindsOf(const std::vector<AssetPtr>& assets);

/// Points the entity references held by components at the copies of a copied subtree. Every field that its
/// component type declares with `FieldMeta::entityReference` (camera follow targets, dialogue entities,
/// button navigation, script properties of kind "entity") is rewritten where it names an entity of the
/// subtree; references to entities outside the subtree stay as they are. Components without such
/// references are returned shared, unchanged.
///
/// Used by every operation that copies entities: Scene duplicate, prefab instantiation, run-time clone.
std::vector<ComponentPtr> remapEntityReferences(const std::vector<ComponentPtr>& components,
                                                const EntityIdMap& oldToNewIds,
                                                const ScriptPropertyKinds& scriptKinds = {});

} // namespace zantu
