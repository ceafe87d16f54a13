#pragma once

// Tiny helpers to write physics scenes in tests.

#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/transform.h"
#include "shared/types/scene.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zantu::test {

/// An entity with a Transform at a position followed by the given components.
inline EntityData entity(std::string id, Vector2 position, std::initializer_list<ComponentPtr> components,
                         std::optional<std::string> layer = std::nullopt) {
    EntityData e;
    e.id = id;
    e.name = std::move(id);
    e.layer = std::move(layer);
    e.components.push_back(createTransform(position));
    e.components.insert(e.components.end(), components.begin(), components.end());
    return e;
}

/// Makes `child` a child of `parent` (both already built).
inline void adopt(EntityData& parent, EntityData& child) {
    child.parentId = parent.id;
    parent.children.push_back(child.id);
}

/// A scene of these entities; those without a parent are the roots.
inline SceneData scene(std::vector<EntityData> entities) {
    SceneData s;
    s.id = "scene";
    s.name = "Test";
    for (auto& e : entities) {
        if (!e.parentId) {
            s.rootEntityIds.push_back(e.id);
        }
        s.entities.push_back(std::make_shared<EntityData>(std::move(e)));
    }
    return s;
}

inline ComponentPtr body(std::string type = "dynamic", double gravityScale = 1, bool fixedRotation = true) {
    auto b = createRigidbody2D(std::move(type));
    b->gravityScale = gravityScale;
    b->fixedRotation = fixedRotation;
    return b;
}

inline std::shared_ptr<BoxCollider2DComponent> box(Vector2 size, Vector2 offset = {}, std::string id = {}) {
    auto c = createBoxCollider2D(size);
    c->offset = offset;
    if (!id.empty()) {
        c->id = std::move(id);
    }
    return c;
}

inline std::shared_ptr<BoxCollider2DComponent> trigger(Vector2 size, std::string id = {}) {
    auto c = box(size, {}, std::move(id));
    c->isTrigger = true;
    return c;
}

} // namespace zantu::test
