#pragma once

#include "shared/types/components/component.h"
#include "shared/types/record.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>

namespace zantu {

/// The rectangle a camera is kept inside when `enabled`.
struct CameraBounds : RecordBase {
    bool enabled = false;
    Vector2 min{-1000, -600};
    Vector2 max{1000, 600};
};
ZANTU_DECLARE_RECORD(CameraBounds);

/// A view onto the world; the first enabled primary camera gives the game its viewport and view.
struct Camera2DComponent final : ComponentOf<Camera2DComponent> {
    double zoom = 1;
    /// Logical game resolution while this camera is primary.
    Vector2 viewport{1280, 720};
    bool primary = true;
    /// Entity to follow, or none.
    Nullable<std::string> followTargetId;
    /// Follow rate: the camera closes 1 - e^(-smoothing * dt) of the distance each frame.
    double followSmoothing = 8;
    CameraBounds bounds;
};

ZANTU_DECLARE_COMPONENT(Camera2DComponent);

/// A default camera with a viewport.
std::shared_ptr<Camera2DComponent> createCamera2D(Vector2 viewport = {1280, 720});

} // namespace zantu
