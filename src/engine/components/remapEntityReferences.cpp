/*
 * Rewrites entity ids held in component fields so that copied entities refer to each other's
 * copies. remapEntityReferences reads each field marked as an entity reference into a Json value,
 * lets remapStrings or remapScriptProperties change that value, and writes it back into a clone
 * only when something changed. The functor from scriptPropertyKindsOf tells which script
 * properties hold entities.
 */
#include "engine/components/remapEntityReferences.h"

#include "engine/components/scriptProperties.h"
#include "shared/types/components/script.h"
#include "shared/utils/json.h"

#include <unordered_set>

namespace zantu {

namespace {

// Rewrites every string inside a value that names a copied entity; true when something changed.
bool remapStrings(Json& value, const EntityIdMap& oldToNewIds) {
    if (value.is_string()) {
        const auto mapped = oldToNewIds.find(value.get_ref<const std::string&>());
        if (mapped == oldToNewIds.end()) {
            return false;
        }
        // The new id is not looked up again: with a to b and b to c in the map, "a" becomes "b",
        // not "c".
        value = mapped->second;
        return true;
    }
    bool changed = false;
    if (value.is_array() || value.is_object()) {
        // For an object this visits the values only; its keys are never rewritten.
        for (Json& item : value) {
            // The call stands before `|| changed` on purpose. The other way round, the first
            // change would short-circuit the rest and leave later items with old ids.
            changed = remapStrings(item, oldToNewIds) || changed;
        }
    }
    return changed;
}

// Script property values: only those of kind "entity" (or of unknown kind) are references, and only a
// property's own string value is one: a string inside a vector or list value is data.
bool remapScriptProperties(Json& properties, const ScriptComponent& script, const EntityIdMap& oldToNewIds,
                           const ScriptPropertyKinds& scriptKinds) {
    if (!properties.is_object()) {
        return false;
    }
    const std::string_view assetId = script.scriptAssetId ? std::string_view(*script.scriptAssetId) : "";
    bool changed = false;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.value().is_string()) {
            continue;
        }
        // Calling an empty std::function throws, so a missing lookup is treated as Unknown.
        const ScriptPropertyKind kind = scriptKinds ? scriptKinds(assetId, it.key()) : ScriptPropertyKind::Unknown;
        if (kind != ScriptPropertyKind::Other) {
            changed = remapStrings(it.value(), oldToNewIds) || changed;
        }
    }
    return changed;
}

} // namespace

ScriptPropertyKinds scriptPropertyKindsOf(const std::vector<AssetPtr>& assets) {
    // Script asset id to the names of its entity-kind properties; assets that list no properties are absent.
    using EntityProperties = std::unordered_set<std::string>;
    // The returned functor shares ownership of this table, which keeps it alive after the return
    // and lets copies of the functor use one table. It is a snapshot: later changes to the assets
    // do not reach it.
    auto known = std::make_shared<std::unordered_map<std::string, EntityProperties>>();
    for (const AssetPtr& asset : assets) {
        if (!asset) {
            continue;
        }
        const Json properties = scriptPropertiesOf(*asset);
        if (!properties.is_array()) {
            continue;
        }
        // The table entry is created even if no entity property follows. That makes the script
        // known, so its properties answer Other instead of Unknown and their strings are left
        // alone.
        EntityProperties& entityProperties = (*known)[asset->id];
        for (const Json& property : properties) {
            if (!property.is_object()) {
                continue;
            }
            const auto name = property.find("name");
            const auto type = property.find("type");
            if (name != property.end() && name->is_string() && type != property.end() && type->is_string() &&
                type->get_ref<const std::string&>() == "entity") {
                entityProperties.insert(name->get<std::string>());
            }
        }
    }
    return [known](std::string_view scriptAssetId, std::string_view name) {
        const auto asset = known->find(std::string(scriptAssetId));
        if (asset == known->end()) {
            return ScriptPropertyKind::Unknown;
        }
        return asset->second.contains(std::string(name)) ? ScriptPropertyKind::Entity : ScriptPropertyKind::Other;
    };
}

std::vector<ComponentPtr> remapEntityReferences(const std::vector<ComponentPtr>& components,
                                                const EntityIdMap& oldToNewIds,
                                                const ScriptPropertyKinds& scriptKinds) {
    // Copies the pointers only; a component stays shared with the input until one of its fields
    // changes.
    std::vector<ComponentPtr> result = components;
    if (oldToNewIds.empty()) {
        return result;
    }
    for (ComponentPtr& component : result) {
        if (!component || component->componentType().fields == nullptr) {
            continue;
        }
        const auto* script = componentAs<ScriptComponent>(component.get());
        std::shared_ptr<Component> copy;
        for (const FieldInfo& field : component->componentType().fields->fields) {
            if (!field.meta.entityReference) {
                continue;
            }
            Json value = field.get(component.get());
            const bool changed = script != nullptr && field.name == "properties"
                                     ? remapScriptProperties(value, *script, oldToNewIds, scriptKinds)
                                     : remapStrings(value, oldToNewIds);
            if (!changed) {
                continue;
            }
            // Cloned at the first changed field; later fields of the same component are written
            // into that same clone.
            if (!copy) {
                copy = component->clone();
            }
            field.set(copy.get(), value);
        }
        if (copy) {
            component = std::move(copy);
        }
    }
    return result;
}

} // namespace zantu
