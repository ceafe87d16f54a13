#pragma once

#include "shared/types/vector2.h"

#include <optional>
#include <string>

namespace zantu {

struct ProjectData;

/// The logical game resolution: the viewport of the first enabled entity (in `entities` order) of the
/// active scene (else the first scene) that has an enabled primary Camera2D, per axis when that axis is a
/// finite number above zero; otherwise the project's `settings.width` and `settings.height`.
Vector2 runtimeViewport(const ProjectData& project);

/// The game resolutions a project, a build and the game's window accept: at least what a project may load with,
/// at most the largest texture a graphics driver is asked to make.
inline constexpr int kMinViewportWidth = 320;
inline constexpr int kMinViewportHeight = 180;
inline constexpr int kMaxViewportSide = 16384;

/// Why a width and height in pixels are no game resolution (not whole numbers, or outside the sizes above), as
/// a sentence; nothing when they are one.
std::optional<std::string> viewportSizeProblem(double width, double height);

} // namespace zantu
