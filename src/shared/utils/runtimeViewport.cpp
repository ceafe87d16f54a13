#include "shared/utils/runtimeViewport.h"

#include "shared/types/components/camera.h"
#include "shared/types/project.h"

#include <cmath>

namespace zantu {

Vector2 runtimeViewport(const ProjectData& project) {
    Vector2 viewport{project.settings.width, project.settings.height};
    const SceneData* scene = project.activeScene();
    if (scene == nullptr) {
        return viewport;
    }
    for (const auto& entity : scene->entities) {
        if (!entity->enabled) {
            continue;
        }
        const auto* camera = entity->component<Camera2DComponent>();
        if (camera == nullptr || !camera->enabled || !camera->primary) {
            continue;
        }
        if (std::isfinite(camera->viewport.x) && camera->viewport.x > 0) {
            viewport.x = camera->viewport.x;
        }
        if (std::isfinite(camera->viewport.y) && camera->viewport.y > 0) {
            viewport.y = camera->viewport.y;
        }
        break;
    }
    return viewport;
}

} // namespace zantu
