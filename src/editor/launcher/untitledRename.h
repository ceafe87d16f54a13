#pragma once

#include "shared/utils/json.h"

#include <string>
#include <string_view>

namespace zantu::editor {

/// The name a project takes when it is opened from a path. A project still called "Untitled Game" or "Untitled
/// Project" (any case, surrounding spaces ignored) takes the file's name without its ".zantu", ".zantu.json" or
/// ".json" ending, so "Space Run.zantu" opens as "Space Run". Any other name, or a file whose name has no such
/// ending (or nothing left without it), keeps the project's name.
std::string untitledRenamedName(std::string_view name, std::string_view path);

/// The same applied to a project document: returns it with the new name (unchanged when the rule does not apply).
Json withUntitledRename(Json project, std::string_view path);

} // namespace zantu::editor
