#pragma once

#include "shared/types/assets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::scripting {

/// A script asset's name as a module path: backslashes become slashes, empty and "." segments drop out and
/// ".." removes the segment before it.
std::string normalizeScriptPath(std::string_view path);

/// Resolves a relative import from the script asset named `fromName` among the project's assets. Returns the
/// id of the first script asset (in asset order) whose normalised name matches, ignoring case, the joined
/// path itself or the path with ".ts", ".tsx" or "/index.ts" appended. Throws std::runtime_error with the
/// message a script author sees for a bare specifier or a path without a matching script.
std::string resolveScriptImport(const std::vector<AssetPtr>& assets, std::string_view fromName,
                                std::string_view specifier);

/// The address scripts run under, which stacks and error positions name: "zantu://scripts/" and the asset
/// name with URI encoding.
std::string scriptSourceUrl(std::string_view assetName);

/// A position found in a JavaScript stack: the script asset name (decoded) and the generated line and column.
struct StackPosition {
    std::string assetName;
    int line = 1;
    int column = 1;
};

/// The first "zantu://scripts/<name>:<line>:<column>" frame of an engine stack text, if any.
std::optional<StackPosition> firstScriptFrame(std::string_view stack);

} // namespace zantu::scripting
