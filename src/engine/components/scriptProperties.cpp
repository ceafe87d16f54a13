/*
 * Reads the property list of a script asset and uses it to point a script component at another
 * script. withScriptAsset works on a clone and refills the properties from the asset's defaults,
 * so values set for the former script are dropped.
 */
#include "engine/components/scriptProperties.h"

#include "shared/utils/json.h"

namespace zantu {

Json scriptPropertiesOf(const AssetData& asset) {
    // Read by name, so that an asset read by a program that keeps the list as an undeclared key works too.
    if (const FieldInfo* field = recordInfoOf<AssetData>().find("scriptProperties")) {
        return field->get(&asset);
    }
    const Json* kept = asset.unknownKeys.find("scriptProperties");
    return kept != nullptr ? *kept : Json();
}

std::shared_ptr<ScriptComponent> withScriptAsset(const ScriptComponent& script,
                                                 std::optional<std::string> scriptAssetId,
                                                 const std::vector<AssetPtr>& assets) {
    auto copy = std::static_pointer_cast<ScriptComponent>(script.clone());
    copy->scriptAssetId.reset();
    copy->properties.clear();
    if (!scriptAssetId) {
        return copy;
    }
    // The id is kept even when no asset matches it; the properties then stay empty.
    copy->scriptAssetId = *scriptAssetId;
    for (const AssetPtr& asset : assets) {
        if (!asset || asset->id != *scriptAssetId) {
            continue;
        }
        const Json properties = scriptPropertiesOf(*asset);
        if (!properties.is_array()) {
            break;
        }
        for (const Json& property : properties) {
            // A non-object entry takes the end iterator, so the next check skips it just like one
            // without a name.
            const auto name = property.is_object() ? property.find("name") : property.end();
            if (name == property.end() || !name->is_string()) {
                continue;
            }
            const auto defaultValue = property.find("defaultValue");
            // A property without a default is still added, as null.
            copy->properties[name->get<std::string>()] = defaultValue != property.end() ? *defaultValue : Json();
        }
        break;
    }
    return copy;
}

} // namespace zantu
