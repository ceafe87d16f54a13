#pragma once

#include "shared/types/components/component.h"
#include "shared/types/record.h"
#include "shared/utils/persistent_vector.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zantu {

struct TransformComponent;

/// Marks an entity created from a prefab: which prefab, and which entity of it this one copies.
struct PrefabLink : RecordBase {
    std::string prefabId;
    std::string sourceEntityId;
    friend bool operator==(const PrefabLink&, const PrefabLink&) = default;
};
ZANTU_DECLARE_RECORD(PrefabLink);

/// One entity of a scene (or prefab): a name, a place in the hierarchy and an ordered list of components.
struct EntityData : RecordBase {
    std::string id;
    std::string name;
    bool enabled = true;
    Nullable<std::string> parentId;
    std::vector<std::string> children;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> layer;
    std::vector<ComponentPtr> components;
    std::optional<PrefabLink> prefab;

    /// The first component of type T, or null.
    template <class T>
    const T* component() const {
        for (const auto& c : components) {
            if (const T* typed = componentAs<T>(c.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    /// The first enabled component of type T, or null.
    template <class T>
    const T* enabledComponent() const {
        for (const auto& c : components) {
            if (const T* typed = componentAs<T>(c.get()); typed && typed->enabled) {
                return typed;
            }
        }
        return nullptr;
    }
    /// The entity's Transform, or null when a malformed document has none.
    const TransformComponent* transform() const;
    /// Whether the entity carries a component with this type name.
    bool hasComponent(std::string_view type) const;
};
ZANTU_DECLARE_RECORD(EntityData);

using EntityPtr = std::shared_ptr<const EntityData>;

/// A scene's ambient light.
struct SceneSettings : RecordBase {
    std::string ambientColor = "#000000";
    double ambientIntensity = 0;
};
ZANTU_DECLARE_RECORD(SceneSettings);

/// Caches derived from a scene's entities. A copy starts empty, so an edited copy never reads a stale
/// cache; an edit that keeps every entity id at its index hands the index over explicitly.
class SceneCache {
public:
    using Index = std::unordered_map<std::string, std::size_t>;

    SceneCache() = default;
    SceneCache(const SceneCache&) {}
    SceneCache& operator=(const SceneCache&) {
        reset();
        return *this;
    }

    std::shared_ptr<const Index> index() const { return m_index.load(std::memory_order_acquire); }
    void setIndex(std::shared_ptr<const Index> index) const { m_index.store(std::move(index), std::memory_order_release); }
    bool validated() const { return m_validated.load(std::memory_order_acquire); }
    void setValidated() const { m_validated.store(true, std::memory_order_release); }
    void reset() {
        m_index.store(nullptr);
        m_validated.store(false);
    }

private:
    mutable std::atomic<std::shared_ptr<const Index>> m_index;
    mutable std::atomic<bool> m_validated{false};
};

/// One scene: a flat list of entities and the ids of the top-level ones in hierarchy order.
struct SceneData : RecordBase {
    double schemaVersion = 1;
    std::string id;
    std::string name;
    PersistentVector<EntityPtr> entities;
    PersistentVector<std::string> rootEntityIds;
    std::optional<SceneSettings> settings;

    /// The position of an entity in `entities`, found in constant time (the index is built once per
    /// scene value and shared by edits that keep the entity order).
    std::optional<std::size_t> indexOf(std::string_view entityId) const;
    /// The entity with this id, or null.
    const EntityData* findEntity(std::string_view entityId) const;

    /// Derived data; never part of the document.
    SceneCache cache;
};
ZANTU_DECLARE_RECORD(SceneData);

using ScenePtr = std::shared_ptr<const SceneData>;

} // namespace zantu
