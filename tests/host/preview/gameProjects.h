#pragma once

#include "engine/project/createProject.h"
#include "shared/utils/json.h"

#include <string>

namespace zantu::host::test {

/// A complete playable project document (the empty template) with its name and the viewport of its cameras.
inline Json playableProject(const std::string& name, int cameraWidth = 320, int cameraHeight = 180) {
    Json document = writeProject(*createEmptyProject());
    document["name"] = name;
    for (Json& scene : document["scenes"]) {
        for (Json& entity : scene["entities"]) {
            for (Json& component : entity["components"]) {
                if (component["type"] == "Camera2D") {
                    component["viewport"] = {{"x", cameraWidth}, {"y", cameraHeight}};
                }
            }
        }
    }
    return document;
}

} // namespace zantu::host::test
