#pragma once

// Runs a command-line subcommand in-process and keeps what it printed; pieces of the projects the tests write.

#include "shared/types/vector2.h"
#include "shared/utils/json.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zantu::cli {

struct Output {
    int status;
    std::string out;
    std::string err;
};

/// Runs a subcommand's entry point (`runRenderCommand`, `runCompileCommand`, ...) with these arguments.
template <class Arguments>
Output call(int (*command)(Arguments, std::ostream&, std::ostream&), const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, out, err);
    return {status, out.str(), err.str()};
}

/// A script asset as a project file holds it: its source text, and compiled code when given.
inline Json scriptAsset(const std::string& id, const std::string& name, const std::optional<std::string>& source,
                        const std::optional<std::string>& compiled = std::nullopt) {
    Json asset = {{"id", id},  {"name", name}, {"type", "script"}, {"mimeType", "text/typescript"},
                  {"src", ""}, {"size", 0}};
    if (source) {
        asset["sourceText"] = *source;
    }
    if (compiled) {
        asset["compiledSource"] = *compiled;
        asset["diagnostics"] = Json::array();
    }
    return asset;
}

/// An entity at `position` whose only behaviour is the script asset `assetId`.
inline Json scriptedEntity(const std::string& name, const std::string& assetId, Vector2 position) {
    return {{"id", "entity_" + name},
            {"name", name},
            {"parentId", nullptr},
            {"children", Json::array()},
            {"enabled", true},
            {"layer", "Default"},
            {"tags", Json::array()},
            {"components", Json::array({{{"type", "Transform"},
                                         {"enabled", true},
                                         {"position", {{"x", position.x}, {"y", position.y}}},
                                         {"rotation", 0},
                                         {"scale", {{"x", 1}, {"y", 1}}}},
                                        {{"type", "Script"},
                                         {"id", "script_" + name},
                                         {"enabled", true},
                                         {"scriptAssetId", assetId},
                                         {"properties", Json::object()}}})}};
}

} // namespace zantu::cli
