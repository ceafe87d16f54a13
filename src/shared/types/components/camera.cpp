#include "shared/types/components/camera.h"

#include "shared/types/components/component_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(CameraBounds, "CameraBounds",
                    field("enabled", &CameraBounds::enabled),
                    field("min", &CameraBounds::min),
                    field("max", &CameraBounds::max))

ZANTU_DEFINE_COMPONENT(Camera2DComponent, "Camera2D", {},
                       field("zoom", &Camera2DComponent::zoom, {.step = 0.1}),
                       field("viewport", &Camera2DComponent::viewport),
                       field("primary", &Camera2DComponent::primary),
                       field("followTargetId", &Camera2DComponent::followTargetId, {.entityReference = true}),
                       field("followSmoothing", &Camera2DComponent::followSmoothing, {.step = 0.5}),
                       field("bounds", &Camera2DComponent::bounds))

std::shared_ptr<Camera2DComponent> createCamera2D(Vector2 viewport) {
    auto camera = std::make_shared<Camera2DComponent>();
    camera->viewport = viewport;
    return camera;
}

} // namespace zantu
