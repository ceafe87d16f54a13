/*
 * Works out a project's viewport size, and separately checks whether a width and height are
 * acceptable as a game resolution. The size starts from the project settings, and a camera in the
 * active scene may override it. The check returns a message only when there is a problem.
 */
#include "shared/utils/runtimeViewport.h"

#include "shared/types/components/camera.h"
#include "shared/types/project.h"

#include <cmath>
#include <cstdio>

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
        // Each side is overridden on its own: a camera of 800 × 0 in a 1280 × 720 project gives
        // 800 × 720.
        if (std::isfinite(camera->viewport.x) && camera->viewport.x > 0) {
            viewport.x = camera->viewport.x;
        }
        if (std::isfinite(camera->viewport.y) && camera->viewport.y > 0) {
            viewport.y = camera->viewport.y;
        }
        // The first enabled primary camera on an enabled entity decides, even when neither of its
        // sides was usable.
        break;
    }
    return viewport;
}

std::optional<std::string> viewportSizeProblem(double width, double height) {
    const auto fits = [](double side, int minimum) {
        return std::isfinite(side) && std::floor(side) == side && side >= minimum && side <= kMaxViewportSide;
    };
    if (fits(width, kMinViewportWidth) && fits(height, kMinViewportHeight)) {
        return std::nullopt;
    }
    const auto text = [](double side) {
        // The bound keeps the cast within the range of long long. Other values go through %g, so
        // 800.5 stays "800.5" and NaN or infinity can still be printed.
        if (std::isfinite(side) && std::abs(side) < 1e15 && std::floor(side) == side) {
            return std::to_string(static_cast<long long>(side));
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", side);
        return std::string(buffer);
    };
    return "The game resolution must be whole pixels from " + std::to_string(kMinViewportWidth) + " × " +
           std::to_string(kMinViewportHeight) + " to " + std::to_string(kMaxViewportSide) + " × " +
           std::to_string(kMaxViewportSide) + ", not " + text(width) + " × " + text(height) + ".";
}

} // namespace zantu
