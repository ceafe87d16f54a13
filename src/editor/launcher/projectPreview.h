#pragma once

#include "shared/utils/json.h"

namespace zantu::editor {

/// How many shapes a project preview keeps.
inline constexpr std::size_t kPreviewShapeLimit = 24;

/// Builds the small picture of a project that the recent list stores and the launcher draws: the active (else
/// first) scene's background colour, name and entity count, a view box in world units and at most 24 sprite
/// rectangles (with their image crops when the image is embedded as a data URL). Reads the project document
/// defensively: missing or malformed fields fall back to defaults, never throw. Numbers are rounded to two
/// decimals.
Json buildProjectPreview(const Json& project);

} // namespace zantu::editor
