/*
 * Registers the camera and its nested bounds record, so that a camera's fields include a bounds
 * value with fields of its own. The factory starts from the member defaults and replaces only the
 * viewport.
 */
#include "shared/types/components/camera.h"

#include "shared/types/components/component_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(CameraBounds, "CameraBounds",
                    field("enabled", &CameraBounds::enabled),
                    field("min", &CameraBounds::min),
                    field("max", &CameraBounds::max))

constexpr ComponentOptions kCamera2DOptions{
    .title = "Camera 2D", .category = "Core", .keywords = "core camera 2d viewport"};

// The follow target is a plain id string, and entityReference is what marks it as naming an
// entity. The smoothing value is a rate rather than a fraction: at 8 and a frame of 1/60 s, the
// camera closes about 12% of the distance.
ZANTU_DEFINE_COMPONENT(Camera2DComponent, "Camera2D", kCamera2DOptions,
                       field("zoom", &Camera2DComponent::zoom, {.step = 0.1}),
                       field("viewport", &Camera2DComponent::viewport),
                       field("primary", &Camera2DComponent::primary, {.label = "Primary camera"}),
                       field("followTargetId", &Camera2DComponent::followTargetId,
                             {.label = "Follow", .entityReference = true}),
                       field("followSmoothing", &Camera2DComponent::followSmoothing,
                             {.label = "Smoothing", .step = 0.5}),
                       field("bounds", &Camera2DComponent::bounds, {.label = "Constrain to bounds"}))

std::shared_ptr<Camera2DComponent> createCamera2D(Vector2 viewport) {
    auto camera = std::make_shared<Camera2DComponent>();
    camera->viewport = viewport;
    return camera;
}

} // namespace zantu
