#pragma once

#include "engine/components/remapEntityReferences.h"
#include "runtime/animation/AnimationSystem.h"
#include "runtime/core/RuntimeTransform.h"
#include "shared/types/vector2.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zantu {
class LiveScene;
struct Component;
struct EntityData;
struct PrefabData;
} // namespace zantu

namespace zantu::runtime {

/// An error thrown to the calling script by a runtime view (bad parenting, a duplicate component, use of a
/// removed entity...). Its text is the message the script's author sees.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The services an entity view calls. Every member may be empty; the view then does nothing (or, for
/// `teleport`, falls back to moving the Transform).
struct RuntimeEntityHooks {
    /// The scene's structure changed: bodies are rebuilt at the start of the next frame.
    std::function<void()> onStructureChanged;
    /// Moves the entity's physics body; false when no movable body took the move.
    std::function<bool(const std::string& entityId, zantu::Vector2 worldPosition)> teleport;
    std::function<void(const std::string& entityId, zantu::Vector2 velocity)> setVelocity;
    std::function<zantu::Vector2(const std::string& entityId)> getVelocity;
    std::function<void(const std::string& entityId)> playAudio;
    std::function<void(const std::string& entityId, const std::string& clip)> playAnimation;
    std::function<void(const std::string& entityId)> stopAnimation;
    /// The script view of an entity's Animator, or none when the scene has no animation playback.
    std::function<std::optional<RuntimeAnimator>(const std::string& entityId)> animator;
    /// These entities were removed from the scene.
    std::function<void(const std::unordered_set<std::string>& entityIds)> onEntitiesDestroyed;
    /// These entities joined the scene (a clone or an instance, every entity of its subtree).
    std::function<void(const std::vector<std::string>& entityIds)> onEntitiesCreated;
    /// Which script properties hold entity ids, so references follow copies made by `clone` and
    /// `instantiate`.
    ScriptPropertyKinds scriptKinds;
};

class RuntimeEntity;

/// Where and under what an instantiated template is placed.
struct InstantiateOptions {
    std::optional<zantu::Vector2> position;
    /// Local rotation in degrees.
    std::optional<double> rotation;
    /// Pointer so the options can name a parent without copying a view; must outlive the call.
    const RuntimeEntity* parent = nullptr;
};

/// A script's view of one entity of the live scene.
///
/// Holds only the scene, the id and the hooks, and looks the record up again on every access, so two
/// views of one entity are interchangeable. Any use of a view whose entity was removed throws
/// "Runtime entity {id} no longer exists" (except `exists` and `id`).
class RuntimeEntity {
public:
    /// `ownerId` is the Script component the view acts for (listeners and callbacks it adds are that
    /// script's).
    RuntimeEntity(std::shared_ptr<LiveScene> scene, std::string id, std::shared_ptr<const RuntimeEntityHooks> hooks,
                  std::optional<std::string> ownerId = std::nullopt);

    const std::string& id() const { return m_id; }
    const std::optional<std::string>& ownerId() const { return m_ownerId; }
    const std::string& name() const;
    bool enabled() const;
    bool active() const { return enabled(); }
    /// Writes the record's `enabled` flag; a structure change.
    void setActive(bool active);
    /// The parent's view, or none for a scene root.
    std::optional<RuntimeEntity> parent() const;
    /// Views of the children in the record's order (children that no longer exist are left out).
    std::vector<RuntimeEntity> children() const;
    /// The record's layer, "Default" when absent.
    std::string layer() const;
    /// Trims the value and stores "Default" for an empty result; a structure change.
    void setLayer(std::string_view layer);
    std::vector<std::string> tags() const;
    /// Whether an entity with this id is still in the scene.
    bool exists() const;
    RuntimeTransform transform() const;

    /// The first component of the type, live and changeable, or null. Scripts asking for "Animator" get
    /// `animator()` instead.
    Component* getComponent(std::string_view type) const;
    /// The Animator's script view: none unless the entity has an Animator component and the scene plays
    /// animation.
    std::optional<RuntimeAnimator> animator() const;
    /// Every component of the type, or every component when no type is given.
    std::vector<Component*> getComponents(std::optional<std::string_view> type = std::nullopt) const;
    bool hasComponent(std::string_view type) const;
    /// Sets the text of the first TextRenderer.
    void setText(const std::string& value);
    /// Appends a copy of the record and returns the live copy. Throws "{name} already has component {type}"
    /// for a second component of a type an entity holds once.
    Component& addComponent(const Component& component);
    /// Removes every component of the type, or with an id and a script or collider type only that one.
    void removeComponent(std::string_view type, std::optional<std::string_view> componentId = std::nullopt);

    /// Moves the entity under a parent (none: to the scene roots), keeping its local transform.
    void setParent(const RuntimeEntity* parent);
    void addChild(const RuntimeEntity& child);
    /// Makes the child a root, only if this entity is its parent.
    void removeChild(const RuntimeEntity& child);

    void addTag(std::string_view tag);
    void removeTag(std::string_view tag);
    bool hasTag(std::string_view tag) const;

    /// Removes this entity and its whole subtree.
    void destroy();
    /// Copies the subtree beside the original ("{name} Copy" at every level) and returns the new root.
    RuntimeEntity clone();
    /// Adds one entity made from a record (without its children), named "{name} Instance", as a root.
    RuntimeEntity instantiate(const EntityData& entity, const InstantiateOptions& options = {});
    RuntimeEntity instantiate(const EntityData& entity, zantu::Vector2 position);
    /// Adds a copy of a prefab's tree (fresh ids, linked to the prefab) and returns its root.
    RuntimeEntity instantiate(const PrefabData& prefab, const InstantiateOptions& options = {});
    RuntimeEntity instantiate(const PrefabData& prefab, zantu::Vector2 position);

    void setVelocity(double x, double y);
    zantu::Vector2 getVelocity() const;
    /// Moves the physics body to a world point, or the Transform when no movable body takes it.
    void teleport(double x, double y);
    void playAudio();
    void playAnimation(const std::string& clip);
    void stopAnimation();

    friend bool operator==(const RuntimeEntity& a, const RuntimeEntity& b) {
        return a.m_scene == b.m_scene && a.m_id == b.m_id;
    }

private:
    EntityData& record() const;
    RuntimeEntity view(std::string id) const;
    void structureChanged() const;

    std::shared_ptr<LiveScene> m_scene;
    std::string m_id;
    std::shared_ptr<const RuntimeEntityHooks> m_hooks;
    std::optional<std::string> m_ownerId;
};

/// Whether moving this entity's Transform must move physics bodies: its subtree holds an enabled entity
/// with an enabled collider and no disabled Rigidbody2D.
bool subtreeHasLiveCollider(const LiveScene& scene, const std::string& entityId);

/// Every entity of a subtree, the root first, following `children` (ids that no longer exist and repeated
/// ids are skipped, so a damaged hierarchy cannot loop).
std::vector<std::string> collectSubtree(const LiveScene& scene, const std::string& rootId);

} // namespace zantu::runtime
