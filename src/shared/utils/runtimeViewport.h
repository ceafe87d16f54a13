#pragma once

#include "shared/types/vector2.h"

namespace zantu {

struct ProjectData;

/// The logical game resolution: the viewport of the first enabled entity (in `entities` order) of the
/// active scene (else the first scene) that has an enabled primary Camera2D, per axis when that axis is a
/// finite number above zero; otherwise the project's `settings.width` and `settings.height`.
Vector2 runtimeViewport(const ProjectData& project);

} // namespace zantu
