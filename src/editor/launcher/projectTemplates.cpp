/*
 * Turns a project template into a project whose behaviour comes from editable TypeScript. The work
 * is done on a JSON copy of the project: the starter scripts are generated and compiled, built-in
 * script components are removed from the first scene, the new ones are attached to entities found
 * by name, and the assets are appended. The copy is then parsed back into a project. A failure at
 * any step throws and leaves the project passed in unchanged.
 */
#include "editor/launcher/projectTemplates.h"

#include "engine/assets/scriptDataUrl.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "scripts/compiler/scriptAssets.h"
#include "scripts/compiler/scriptNaming.h"
#include "scripts/compiler/scriptTemplates.h"
#include "shared/types/components/script.h"
#include "shared/utils/id.h"
#include "shared/utils/text.h"

#include <stdexcept>
#include <vector>

namespace zantu::editor {

namespace {

/// A script the template attaches to one of its entities.
struct StarterScript {
    // Must equal an entity's name in the first scene exactly, or attaching throws.
    std::string entityName;
    std::string assetName;
    // Selects the script's source template, not the project template.
    std::string templateId;
    Json properties;
};

// The player's id goes into the camera script's target, so it has to be known before this list is
// built. Other template ids give an empty list.
std::vector<StarterScript> starterScripts(std::string_view templateId, const std::string& playerId) {
    if (templateId == "platformer") {
        return {{"Player", "PlatformerController.ts", "platformer-controller", Json::object()},
                {"Main Camera",
                 "CameraFollow.ts",
                 "camera-follow",
                 {{"target", playerId}, {"smoothness", 8}, {"followSpeed", 1000}}}};
    }
    if (templateId == "topdown") {
        return {{"Player", "TopDownController.ts", "top-down-controller", Json::object()},
                {"Main Camera",
                 "CameraFollow.ts",
                 "camera-follow",
                 {{"target", playerId},
                  {"smoothness", 9},
                  {"followSpeed", 1000},
                  {"useBounds", true},
                  {"boundsMin", {{"x", -250}, {"y", -120}}},
                  {"boundsMax", {{"x", 250}, {"y", 120}}}}}};
    }
    return {};
}

// Gives the first entity with that name. The pointer leads into the scene's array, so it holds
// only until entities are added or removed there.
Json* entityNamed(Json& scene, std::string_view name) {
    for (Json& entity : scene["entities"]) {
        if (entity.value("name", std::string()) == name) {
            return &entity;
        }
    }
    return nullptr;
}

// Generates the source with a class name derived from the file name, compiles it, and returns the
// asset as JSON with source and compile result together.
Json compiledScriptAsset(const StarterScript& starter, const StarterScriptCompiler& compile) {
    const std::string source =
        scripts::scriptTemplate(starter.templateId).generate(scripts::scriptClassName(starter.assetName));
    // The new id is used for both the compile input and the stored asset, so the result and the
    // asset refer to the same script.
    const scripts::ScriptCompileInput input{createId("asset_script"), starter.assetName, source};
    const scripts::ScriptCompileResult result = compile(input);
    // One diagnostic is enough to fail, even when compiled source was produced. The message starts
    // with the asset name, for instance "CameraFollow.ts starter script failed to compile: ".
    if (!result.compiledSource || !result.diagnostics.empty()) {
        const std::string details = result.diagnostics.empty() ? "Unknown error" : joinText(result.diagnostics, "\n");
        throw std::runtime_error(starter.assetName + " starter script failed to compile: " + details);
    }
    const Json stored = {{"id", input.assetId},           {"name", input.name},           {"type", "script"},
                         {"mimeType", "text/typescript"}, {"src", scriptDataUrl(source)}, {"size", source.size()},
                         {"sourceText", source}};
    AssetData asset;
    readJson(stored, asset);
    return toJson(*scripts::withCompileResult(asset, result));
}

} // namespace

ProjectPtr addStarterScripts(const ProjectData& project, std::string_view templateId,
                             const StarterScriptCompiler& compile) {
    Json document = writeProject(project);
    // Other templates have no starter scripts, so they keep their name, components and assets.
    if (templateId != "platformer" && templateId != "topdown") {
        return ProjectStorage::parseDocument(std::move(document));
    }
    document["name"] = templateId == "platformer" ? "Platformer Game" : "Top-Down Game";
    Json& scenes = document["scenes"];
    if (!scenes.is_array() || scenes.empty()) {
        throw std::runtime_error("Starter project entity Player was not found");
    }
    Json& scene = scenes.front();
    const Json* player = entityNamed(scene, "Player");
    // A missing Player gives an empty id here and no error yet; the attaching loop below throws
    // for it, as both script lists begin with Player.
    const std::string playerId = player != nullptr ? player->value("id", std::string()) : std::string();

    const std::vector<StarterScript> starters = starterScripts(templateId, playerId);
    // Kept in step with starters: assets[i] is the compiled form of starters[i], which the
    // attaching loop relies on.
    std::vector<Json> assets;
    for (const StarterScript& starter : starters) {
        assets.push_back(compiledScriptAsset(starter, compile));
    }

    // The template's built-in controllers give way to the scripts a user can read and change.
    for (Json& entity : scene["entities"]) {
        Json& components = entity["components"];
        Json kept = Json::array();
        for (Json& component : components) {
            // The checks read the component before it is moved into kept. Only a Script whose
            // asset id starts with "builtin:" is left out; other components keep their order.
            const Json* asset = component.contains("scriptAssetId") ? &component["scriptAssetId"] : nullptr;
            const bool builtin = component.value("type", std::string()) == "Script" && asset != nullptr &&
                                 asset->is_string() && asset->get<std::string>().starts_with("builtin:");
            if (!builtin) {
                kept.push_back(std::move(component));
            }
        }
        // The old array now holds moved-from values, so it is replaced as a whole.
        components = std::move(kept);
    }

    for (std::size_t i = 0; i < starters.size(); ++i) {
        Json* entity = entityNamed(scene, starters[i].entityName);
        if (entity == nullptr) {
            throw std::runtime_error("Starter project entity " + starters[i].entityName + " was not found");
        }
        auto script = createScript(assets[i]["id"].get<std::string>());
        // Properties are laid over the new component one key at a time, so any it already has
        // under other keys stay.
        for (const auto& [key, value] : starters[i].properties.items()) {
            script->properties[key] = value;
        }
        Json& components = (*entity)["components"];
        components.push_back(writeComponent(*script));
        // Clears the camera's own follow target on an entity that gets a script, leaving the
        // following to CameraFollow. An entity without a Camera2D is unaffected.
        for (Json& component : components) {
            if (component.value("type", std::string()) == "Camera2D") {
                component["followTargetId"] = nullptr;
            }
        }
    }
    // Must come after the attaching loop, which still reads each asset's id; here the assets are
    // moved out.
    for (Json& asset : assets) {
        document["assets"].push_back(std::move(asset));
    }
    return ProjectStorage::parseDocument(std::move(document));
}

// Compiles on the calling thread and returns only when all scripts are done, so a caller with a
// user interface should run it on a worker.
ProjectPtr createTemplateProject(std::string_view templateId, const StarterScriptCompiler& compile) {
    return addStarterScripts(*createProjectFromTemplate(templateId), templateId, compile);
}

} // namespace zantu::editor
