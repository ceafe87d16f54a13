#pragma once

// Builders for script tests: script assets holding compiled module text, entities carrying Script components,
// and a game that plays them with the real script system and records what was logged.

#include "../../core/runtimeFixtures.h"

#include "runtime/core/GameRuntime.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "shared/types/components/script.h"
#include "shared/utils/json.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zantu::runtime::testing {

/// The text of a file of the compiled script fixtures (tests/runtime/scripting/data).
inline std::string fixtureText(const std::string& name) {
    std::ifstream file(std::string(ZANTU_SCRIPT_FIXTURES) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A compiled script asset. `properties` are (name, kind) pairs of its inspector fields.
inline AssetPtr scriptAsset(std::string id, std::string name, std::optional<std::string> compiled,
                            std::vector<std::pair<std::string, std::string>> properties = {},
                            std::optional<Json> sourceMap = std::nullopt) {
    auto asset = std::make_shared<AssetData>();
    asset->id = std::move(id);
    asset->name = std::move(name);
    asset->type = "script";
    asset->mimeType = "text/typescript";
    if (compiled) {
        asset->compiledSource = SharedText(*compiled);
    }
    asset->diagnostics = std::vector<std::string>{};
    std::vector<ScriptPropertyMetadata> metadata;
    for (auto& [propertyName, kind] : properties) {
        ScriptPropertyMetadata property;
        property.name = propertyName;
        property.label = propertyName;
        property.type = kind;
        metadata.push_back(property);
    }
    asset->scriptProperties = metadata;
    if (sourceMap) {
        asset->sourceMap = std::make_shared<const Json>(*sourceMap);
    }
    return asset;
}

/// A Script component with a fixed id.
inline std::shared_ptr<ScriptComponent> scriptOf(std::string componentId, std::string assetId, bool enabled = true,
                                                 Json properties = Json::object()) {
    auto script = createScript(std::move(assetId));
    script->id = std::move(componentId);
    script->enabled = enabled;
    for (auto& [key, value] : properties.items()) {
        script->properties[key] = value;
    }
    return script;
}

/// A module whose default class extends Script with this class body.
inline std::string scriptModule(const std::string& body, const std::string& className = "Probe") {
    return "\"use strict\";\nObject.defineProperty(exports, \"__esModule\", { value: true });\n"
           "const runtime_1 = require(\"@engine/runtime\");\n"
           "class " +
           className + " extends runtime_1.Script {\n" + body + "\n}\nexports.default = " + className + ";";
}

/// A script that logs "{entity}:{hook}" from every lifecycle hook (update and fixedUpdate only the first time).
inline std::string probeModule() {
    // The name is read at awake: a destroyed entity's view no longer answers.
    std::string body = "    awake() { this.n = this.entity.name; runtime_1.Debug.log(this.n + \":awake\"); }\n";
    for (const char* hook : {"onEnable", "start", "onDisable", "onDestroy"}) {
        body += std::string("    ") + hook + "() { runtime_1.Debug.log(this.n + \":" + hook + "\"); }\n";
    }
    body += "    update() { if (!this.u) { this.u = 1; runtime_1.Debug.log(this.n + \":update\"); } }\n";
    return scriptModule(body);
}

/// Plays a project with the real script system on a fixed 60 Hz clock, collecting log lines as
/// "{level} {message}".
class ScriptGame {
public:
    explicit ScriptGame(ProjectData project, ScriptSystemOptions options = {}, RuntimeSystemFactories systems = {}) {
        GameRuntimeCallbacks callbacks;
        callbacks.onFrame = [](const SceneData&, double) {};
        callbacks.onLog = [this](RuntimeLogLevel level, const std::string& message,
                                 const std::optional<ScriptSourceLocation>& location) {
            lines.push_back(std::string(logLevelName(level)) + " " + message);
            locations.push_back(location);
        };
        GameRuntimeOptions runtimeOptions;
        runtimeOptions.clock = [this] { return m_clock; };
        runtimeOptions.systems = std::move(systems);
        runtimeOptions.systems.scripts = makeScriptSystemFactory(options);
        const std::string sceneId = project.activeSceneId;
        runtime = std::make_unique<GameRuntime>(project, sceneId, std::move(callbacks), std::move(runtimeOptions));
    }

    void start() { runtime->start(); }
    /// Runs frames of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++m_frame;
            m_clock = m_frame * 1000.0 / 60.0;
            runtime->frame(m_clock);
        }
    }
    LiveScene& scene() { return runtime->liveScene(); }
    /// The lines that contain this text, in order.
    std::vector<std::string> linesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    /// Log lines without the runtime's own scene messages.
    std::vector<std::string> scriptLines() const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find("Scene ") == std::string::npos && line.find("Play Mode") == std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    void clear() {
        lines.clear();
        locations.clear();
    }

    std::vector<std::string> lines;
    std::vector<std::optional<ScriptSourceLocation>> locations;
    std::unique_ptr<GameRuntime> runtime;

private:
    double m_clock = 0;
    int m_frame = 0;
};

/// A project of one scene made of these entities and these assets.
inline ProjectData scriptProject(std::vector<std::shared_ptr<EntityData>> entities, std::vector<AssetPtr> assets) {
    ProjectData project = makeProject({makeScene("scene_main", "Main", std::move(entities))});
    project.assets = std::move(assets);
    return project;
}

} // namespace zantu::runtime::testing
