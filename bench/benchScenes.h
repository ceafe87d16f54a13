#pragma once

#include "engine/core/Scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zantu::bench {

/// A scene of `count` entities named "Entity {i}" in groups of ten, the first of each group the parent of the
/// next nine, which keeps the hierarchy realistic. `components` gives entity i's components (none without it).
inline Scene groupedScene(std::string name, int count,
                          const std::function<std::vector<ComponentPtr>(int)>& components = {}) {
    Scene scene(Scene::create(std::move(name)));
    std::string parent;
    for (int i = 0; i < count; ++i) {
        const std::optional<std::string> parentId = i % 10 == 0 ? std::nullopt : std::optional<std::string>(parent);
        const auto made = scene.createEntity("Entity " + std::to_string(i), parentId,
                                             components ? components(i) : std::vector<ComponentPtr>{});
        if (i % 10 == 0) {
            parent = made->id;
        }
    }
    return scene;
}

} // namespace zantu::bench
