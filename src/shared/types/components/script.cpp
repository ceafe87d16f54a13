#include "shared/types/components/script.h"

#include "shared/types/components/component_io.h"

namespace zantu {

// Scripts are added with the inspector's "Add Script" button, not through the Add Component browser.
constexpr ComponentOptions kScriptOptions{.idPrefix = "script", .title = "Script"};

ZANTU_DEFINE_COMPONENT(ScriptComponent, "Script", kScriptOptions,
                       field("scriptAssetId", &ScriptComponent::scriptAssetId, {.label = "Script"}),
                       // Entity-kind values follow a copied subtree; which values those are depends on the
                       // script asset's property kinds (see remapEntityReferences).
                       field("properties", &ScriptComponent::properties, {.entityReference = true}))

std::shared_ptr<ScriptComponent> createScript(std::optional<std::string> scriptAssetId) {
    auto script = std::static_pointer_cast<ScriptComponent>(componentTypeOf<ScriptComponent>().create());
    if (scriptAssetId) {
        script->scriptAssetId = std::move(*scriptAssetId);
    }
    return script;
}

} // namespace zantu
