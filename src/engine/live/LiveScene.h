#pragma once

#include "shared/types/scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu {

/// A scene being played: a private copy of an authored scene whose entity and component records are
/// changed in place by scripts, physics and animation.
///
/// The document's records are immutable and shared; a live scene copies every entity and component record
/// once, when it is made, so nothing it changes can reach the editor's document. From then on the records
/// are owned by this scene alone and are edited through the mutable accessors below, with no copying per
/// change. Entity lookups by id are constant time.
///
/// `data()` is the scene as a document value whose entity list points at the live records: the renderer
/// and the host read it, and it follows every in-place change. Structural changes (adding or removing
/// entities) keep it current too; `structureVersion()` counts them.
class LiveScene {
public:
    /// Copies every entity and component record of the authored scene.
    explicit LiveScene(const SceneData& authored);
    LiveScene(const LiveScene&) = delete;
    LiveScene& operator=(const LiveScene&) = delete;

    /// The scene as a document value sharing the live records. Its entity index is kept current.
    const SceneData& data() const { return m_scene; }
    /// A copy of the scene value to hand to another owner (cheap: the entity list is shared by chunks).
    /// The copy's records are the live ones, so it follows in-place changes but not structural ones.
    ScenePtr snapshot() const;

    const std::string& id() const { return m_scene.id; }
    const std::string& name() const { return m_scene.name; }
    std::size_t size() const { return m_scene.entities.size(); }

    /// The entity with this id, or null; the record may be changed in place.
    EntityData* find(std::string_view id);
    const EntityData* find(std::string_view id) const;
    /// The entity at a position of the entity list.
    EntityData& at(std::size_t index);
    const EntityData& at(std::size_t index) const;
    bool contains(std::string_view id) const { return m_scene.indexOf(id).has_value(); }

    /// The first component of type T on an entity, changeable in place, or null.
    template <class T> static T* component(EntityData& entity) {
        for (auto& c : entity.components) {
            if (const T* typed = componentAs<T>(c.get())) {
                return const_cast<T*>(typed);
            }
        }
        return nullptr;
    }
    /// Every component of an entity, changeable in place.
    static Component& mutableComponent(const ComponentPtr& component) { return const_cast<Component&>(*component); }

    /// Appends an entity record to the entity list (its components are copied so this scene owns them).
    /// Hierarchy links (`parentId`, the parent's `children`, `rootEntityIds`) are the caller's business.
    /// An entity whose id is already present is refused with an exception.
    EntityData& append(EntityData entity);
    /// Adds a component to an entity, copying it so this scene owns the record; returns the live record.
    Component& addComponent(EntityData& entity, const Component& component);
    /// Removes the components of an entity for which `doomed` is true; returns how many went.
    std::size_t removeComponents(EntityData& entity, const std::function<bool(const Component&)>& doomed);
    /// Removes the entities with these ids from the entity list (the hierarchy links are the caller's).
    void remove(const std::unordered_set<std::string>& ids);
    /// The ids of the top-level entities, in hierarchy order; changeable in place.
    PersistentVector<std::string>& rootEntityIds() { return m_scene.rootEntityIds; }

    /// Grows by one on every append or removal of entities.
    std::uint64_t structureVersion() const { return m_structureVersion; }
    /// Grows by one whenever an entity gains or loses components through `addComponent` or
    /// `removeComponents`. Changes to fields of existing components do not count.
    std::uint64_t compositionVersion() const { return m_compositionVersion; }

private:
    void rebuildIndex();

    SceneData m_scene;
    /// The id index, shared with `m_scene`'s cache so the document view's lookups use it too.
    std::shared_ptr<SceneCache::Index> m_index;
    std::uint64_t m_structureVersion = 0;
    std::uint64_t m_compositionVersion = 0;
};

/// A copy of an entity record whose components are fresh copies too: changing either side's records in
/// place cannot reach the other.
EntityData deepCopyEntity(const EntityData& entity);

} // namespace zantu
