#pragma once

#include "shared/types/prefab.h"
#include "shared/types/project.h"

#include <QImage>
#include <QSize>

#include <functional>

namespace zantu::editor {

/// Draws the picture of a prefab's tree for its card. The desktop program may hand in one that draws with the
/// game's renderer; drawPrefabPicture is the one every build has.
using PrefabThumbnailer = std::function<QImage(const ProjectData& project, const PrefabData& prefab, QSize size)>;

/// The prefab's sprites as the launcher draws a scene preview: each sprite a tinted rectangle or its image crop,
/// framed to fit, over the project's background colour.
QImage drawPrefabPicture(const ProjectData& project, const PrefabData& prefab, QSize size);

} // namespace zantu::editor
