#pragma once

#include "shared/utils/json.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zantu::host {

// The outside builder: a script the host runs with Bun or Node.js for the targets it does not build itself.
// It is started as {runtime} {script} {request file} {result file} {runtime template folder}, reads the
// BuildRequest from the request file, writes a BuildResult to the result file and exits with 0; on failure it
// exits with another code and writes a message for the user to its error output.

/// Reads an environment variable: its value when set, else nothing.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// The lookup of the running process's environment.
EnvironmentLookup processEnvironment();

/// The builder script's place in the resource folder.
inline constexpr const char* kBuilderScript = "scripts/run-builder-sidecar.mjs";
/// The runtime template folder's place in the resource folder.
inline constexpr const char* kRuntimeTemplateFolder = "dist-runtime";

/// The script runtime to start: ZANTU_BUN_PATH when set (unaltered, untested); ~/.bun/bin/bun; bun in the PATH
/// folders; ZANTU_NODE_PATH when set; node in the PATH folders; else the bare command "bun". Never fails.
std::string findScriptRuntime(const EnvironmentLookup& variable);

/// The build-service message for a runtime that could not be started, ending with the system's reason.
std::string runtimeStartFailure(const std::string& reason);

/// Runs one outside build: writes the request to builder/request-{T}.json in `localData`, runs the builder
/// script of `resources` with `runtime`, and returns the JSON it wrote to builder/result-{T}.json. Both files
/// are gone afterwards. Throws the text for the user: the builder's trimmed error output when it exits with an
/// error, the build-service message when it cannot be started, a message naming the script when it is missing.
Json runBuilderSidecar(const Json& request, const std::filesystem::path& localData,
                       const std::optional<std::filesystem::path>& resources, const std::string& runtime);

} // namespace zantu::host
