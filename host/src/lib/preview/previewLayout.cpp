/*
 * Works out the size and title of the Game Preview window straight from the project's JSON. The
 * size starts from a default, is overridden by the settings and then by the active scene's primary
 * camera, and is clamped last. Absent or wrongly typed parts are mostly skipped, so the value of
 * the earlier step stays.
 */
#include "lib/preview/previewLayout.h"

#include <algorithm>
#include <cmath>

namespace zantu::host {
namespace {

/// A document number as a whole pixel count (window sizes are whole pixels).
int pixels(const Json& value) {
    // Clamping comes before rounding so that the result fits an int: 799.5 becomes 800 and 1e12
    // becomes 1000000. NaN and infinity become 0, which the final clamp in previewWindowSize
    // raises to the minimum.
    const double number = value.get<double>();
    return std::isfinite(number) ? static_cast<int>(std::lround(std::clamp(number, -1e6, 1e6))) : 0;
}

// The result points into `project`, so it is valid only while that document lives unchanged. Null
// means there is no scene at all; an active id that matches nothing falls back to the first scene.
const Json* activeOrFirstScene(const Json& project) {
    const auto scenes = project.find("scenes");
    if (scenes == project.end() || !scenes->is_array() || scenes->empty()) {
        return nullptr;
    }
    const auto active = project.find("activeSceneId");
    if (active != project.end()) {
        for (const Json& scene : *scenes) {
            if (scene.is_object() && scene.value("id", Json()) == *active) {
                return &scene;
            }
        }
    }
    return &scenes->front();
}

/// A record counts as disabled only when its `enabled` is the boolean false.
bool disabled(const Json& record) {
    const auto enabled = record.find("enabled");
    return enabled != record.end() && enabled->is_boolean() && !enabled->get<bool>();
}

const Json* primaryCamera(const Json& scene) {
    const auto entities = scene.find("entities");
    if (entities == scene.end() || !entities->is_array()) {
        return nullptr;
    }
    for (const Json& entity : *entities) {
        if (!entity.is_object() || disabled(entity)) {
            continue;
        }
        const auto components = entity.find("components");
        if (components == entity.end() || !components->is_array()) {
            continue;
        }
        for (const Json& component : *components) {
            // The two flags have opposite defaults: a camera without `enabled` counts as enabled,
            // but one without `primary` is not primary.
            if (component.is_object() && component.value("type", Json()) == "Camera2D" && !disabled(component) &&
                component.value("primary", Json()) == true) {
                return &component;
            }
        }
    }
    return nullptr;
}

} // namespace

WindowSize previewWindowSize(const Json& project) {
    WindowSize size{1280, 720};
    if (!project.is_object()) {
        return size;
    }
    if (const auto settings = project.find("settings"); settings != project.end() && settings->is_object()) {
        if (const auto width = settings->find("width"); width != settings->end() && width->is_number()) {
            size.width = pixels(*width);
        }
        if (const auto height = settings->find("height"); height != settings->end() && height->is_number()) {
            size.height = pixels(*height);
        }
    }
    if (const Json* scene = activeOrFirstScene(project)) {
        if (const Json* camera = primaryCamera(*scene)) {
            const auto viewport = camera->find("viewport");
            if (viewport != camera->end() && viewport->is_object()) {
                const Json x = viewport->value("x", Json());
                const Json y = viewport->value("y", Json());
                // The axes are judged separately. With settings of 800 × 600 and a viewport of
                // 1920 × 0, the width becomes 1920 and the height stays 600; the clamp below then
                // gives 1600 × 600.
                if (x.is_number() && x.get<double>() > 0) {
                    size.width = pixels(x);
                }
                if (y.is_number() && y.get<double>() > 0) {
                    size.height = pixels(y);
                }
            }
        }
    }
    size.width = std::clamp(size.width, kPreviewMinimumSize.width, kPreviewMaximumSize.width);
    size.height = std::clamp(size.height, kPreviewMinimumSize.height, kPreviewMaximumSize.height);
    return size;
}

std::string previewWindowTitle(const Json& project) {
    // The object check comes first because value() throws on JSON that is not an object.
    const Json name = project.is_object() ? project.value("name", Json()) : Json();
    return (name.is_string() ? name.get<std::string>() : std::string("Game")) + " — Game Preview";
}

} // namespace zantu::host
