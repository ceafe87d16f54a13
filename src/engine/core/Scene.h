#pragma once

#include "shared/types/scene.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// A refused scene edit or an invalid scene; the message is the user-facing text.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The first failure of the scene's hierarchy checks, or nothing when the scene is valid: unique ids,
/// a Transform on every entity, existing parents and children that name their parent back, no parent
/// cycles, and roots without parents.
std::optional<std::string> sceneValidationError(const SceneData& scene);

/// The fields of an entity that updateEntity may change; unset members stay as they are.
struct EntityUpdate {
    std::optional<std::string> name = std::nullopt;
    std::optional<bool> enabled = std::nullopt;
    std::optional<std::vector<std::string>> tags = std::nullopt;
    std::optional<std::string> layer = std::nullopt;
};

/// Edits one scene while keeping its hierarchy valid. Build it from a scene value, apply operations,
/// and take the result with serialize(); an operation that throws leaves the caller's scene value as it
/// was, since values are never changed in place. Unchanged entities stay shared with the input.
class Scene {
public:
    /// Checks the scene (once per scene value) and throws SceneError with the first failure.
    explicit Scene(ScenePtr data);

    /// A new empty scene named `name`, with a fresh id and default ambient settings.
    static ScenePtr create(std::string name = "Untitled Scene");

    /// Appends a new entity with a default Transform followed by the given components, under a parent
    /// or at the top level, and returns it.
    EntityPtr createEntity(std::string name, std::optional<std::string> parentId = std::nullopt,
                           const std::vector<ComponentPtr>& components = {});
    /// Changes name, enabled, tags or layer; `enabled` is given to every descendant as well.
    void updateEntity(std::string_view entityId, const EntityUpdate& update);
    /// Replaces the component of the same type (and, for scripts and colliders, the same id), or appends it.
    void updateComponent(std::string_view entityId, ComponentPtr component);
    /// Removes every component of a type, or only the script or collider with `componentId`.
    void removeComponent(std::string_view entityId, std::string_view type,
                         std::optional<std::string_view> componentId = std::nullopt);
    /// Swaps a script with the previous (-1) or next (1) script of the entity.
    void moveScriptComponent(std::string_view entityId, std::string_view componentId, int direction);
    /// Moves an entity to the end of a new parent's children (or of the roots for no parent).
    void reparent(std::string_view entityId, std::optional<std::string> parentId);
    /// Copies an entity and its subtree with fresh ids next to the original; returns the top copy.
    EntityPtr duplicate(std::string_view entityId);
    /// Removes an entity and all its descendants.
    void deleteEntity(std::string_view entityId);

    /// The edited scene as a new value sharing every unchanged record.
    ScenePtr serialize() const;
    /// The scene as edited so far.
    const SceneData& data() const { return m_data; }

private:
    std::size_t require(std::string_view entityId) const;
    EntityData& edit(std::size_t index);
    std::vector<std::size_t> subtree(std::size_t root) const;
    void detachFromParent(const EntityData& entity);
    void attachToParent(const std::string& entityId, const std::optional<std::string>& parentId);
    void appendEntity(std::shared_ptr<EntityData> entity);
    SceneCache::Index& ownIndex();

    SceneData m_data;
    /// The entity index this Scene made for its own appends; once a scene value shares it, it is copied
    /// before the next change.
    mutable const SceneCache::Index* m_ownedIndex = nullptr;
};

} // namespace zantu
