#include "runtime/scripting/system/ScriptSystem_private.h"

#include "engine/live/LiveScene.h"
#include "shared/types/components/transform.h"

#include <algorithm>

namespace zantu::runtime {

namespace {

constexpr std::size_t kSlotSize = 8;
constexpr std::size_t kInitialSlots = 256;

} // namespace

// ---- the shared transform buffer -----------------------------------------------------------------------------

int ScriptSystem::slotOf(const std::string& entityId) {
    const auto found = m_slotIndex.find(entityId);
    if (found != m_slotIndex.end()) {
        return found->second;
    }
    // Slot 0 is the header (the epoch); a slot is never handed to another entity, so a stale view cannot
    // read someone else's transform.
    if ((m_slots.size() + 2) * kSlotSize > m_capacity) {
        growBuffer();
    }
    m_slots.push_back(Slot{entityId, nullptr, nullptr, 0, ~std::uint64_t{0}});
    const int slot = static_cast<int>(m_slots.size());
    m_slotIndex.emplace(entityId, slot);
    m_data[slot * kSlotSize + 5] = -1;
    return slot;
}

void ScriptSystem::growBuffer() {
    const std::size_t capacity = std::max(kInitialSlots * kSlotSize, m_capacity * 2);
    double* data = nullptr;
    js::JsValue buffer = m_context.sharedFloat64Array(capacity, data);
    if (data == nullptr) {
        throw RuntimeError("Out of memory for transform views");
    }
    if (m_data != nullptr) {
        std::copy(m_data, m_data + m_capacity, data);
    }
    m_data = data;
    m_capacity = capacity;
    m_buffer = buffer;
    if (!m_onBufferReplaced.isEmpty()) {
        m_onBufferReplaced.call(std::array{m_buffer});
    }
}

bool ScriptSystem::resolve(Slot& slot) {
    const LiveScene& scene = *m_setup.scene;
    if (slot.version == scene.structureVersion() && slot.entity &&
        slot.transformIndex < slot.entity->components.size() &&
        slot.entity->components[slot.transformIndex].get() == slot.transform) {
        return true;
    }
    slot.entity.reset();
    slot.transform = nullptr;
    slot.version = scene.structureVersion();
    const auto index = scene.data().indexOf(slot.entityId);
    if (!index) {
        return false;
    }
    slot.entity = scene.data().entities[*index];
    for (std::size_t i = 0; i < slot.entity->components.size(); ++i) {
        if (componentAs<TransformComponent>(slot.entity->components[i].get()) != nullptr) {
            slot.transform = slot.entity->components[i].get();
            slot.transformIndex = i;
            return true;
        }
    }
    return false;
}

namespace {

/// Writes an entity's world transform into its slot's cells.
void writeCells(double* cell, const WorldTransform& world, double epoch, bool hasChildren) {
    cell[0] = world.position.x;
    cell[1] = world.position.y;
    cell[2] = world.rotation;
    cell[3] = world.scale.x;
    cell[4] = world.scale.y;
    cell[5] = epoch;
    cell[6] = 0;
    cell[7] = hasChildren ? 1 : 0;
}

WorldTransform worldOf(const LiveScene& scene, const EntityData& entity, const TransformComponent& transform) {
    if (!entity.parentId) {
        return {transform.position, transform.rotation, transform.scale};
    }
    return liveWorldTransform(scene, entity);
}

/// subtreeHasLiveCollider without its subtree walk for the common case of an entity without children.
bool hasLiveCollider(const LiveScene& scene, const EntityData& entity) {
    if (!entity.children.empty()) {
        return subtreeHasLiveCollider(scene, entity.id);
    }
    if (!entity.enabled) {
        return false;
    }
    bool collider = false;
    for (const ComponentPtr& component : entity.components) {
        const std::string_view type = component->type();
        if (type == "Rigidbody2D" && !component->enabled) {
            return false;
        }
        collider =
            collider || (component->enabled && type.size() >= 10 && type.substr(type.size() - 10) == "Collider2D");
    }
    return collider;
}

} // namespace

void ScriptSystem::refreshSlots() {
    const LiveScene& scene = *m_setup.scene;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (!resolve(slot)) {
            continue; // left stale: reading it reports why
        }
        const auto& transform = static_cast<const TransformComponent&>(*slot.transform);
        writeCells(m_data + (i + 1) * kSlotSize, worldOf(scene, *slot.entity, transform), m_data[0],
                   !slot.entity->children.empty());
    }
}

void ScriptSystem::loadSlot(int slot) {
    Slot& entry = m_slots.at(static_cast<std::size_t>(slot) - 1);
    if (!resolve(entry)) {
        // The entity view explains what is missing.
        view(entry.entityId).transform().world();
        throw RuntimeError("Runtime entity " + entry.entityId + " no longer exists");
    }
    const auto& transform = static_cast<const TransformComponent&>(*entry.transform);
    writeCells(m_data + static_cast<std::size_t>(slot) * kSlotSize, worldOf(*m_setup.scene, *entry.entity, transform),
               m_data[0], !entry.entity->children.empty());
}

void ScriptSystem::flushSlot(int slot) {
    double* cell = m_data + static_cast<std::size_t>(slot) * kSlotSize;
    const int dirty = static_cast<int>(cell[6]);
    cell[6] = 0;
    if (dirty == 0) {
        return;
    }
    Slot& entry = m_slots.at(static_cast<std::size_t>(slot) - 1);
    if (!resolve(entry)) {
        return;
    }
    if (!entry.entity->parentId) {
        // A scene root: its world values are its record's values.
        auto& transform = static_cast<TransformComponent&>(
            LiveScene::mutableComponent(entry.entity->components[entry.transformIndex]));
        if ((dirty & 1) != 0) {
            transform.position = {cell[0], cell[1]};
        }
        if ((dirty & 2) != 0) {
            transform.rotation = cell[2];
        }
        if ((dirty & 4) != 0) {
            transform.scale = {cell[3], cell[4]};
        }
        if (m_setup.structureChanged && hasLiveCollider(*m_setup.scene, *entry.entity)) {
            m_setup.structureChanged();
        }
    } else {
        RuntimeTransform transform = view(entry.entityId).transform();
        if ((dirty & 1) != 0) {
            transform.setPosition({cell[0], cell[1]});
        }
        if ((dirty & 2) != 0) {
            transform.setRotation(cell[2]);
        }
        if ((dirty & 4) != 0) {
            transform.setScale({cell[3], cell[4]});
        }
    }
    if (cell[7] != 0) {
        // Children moved with it: every world value read before is out of date.
        m_data[0] += 1;
    }
}

void ScriptSystem::flushAllSlots() {
    for (std::size_t slot = 1; slot <= m_slots.size(); ++slot) {
        try {
            flushSlot(static_cast<int>(slot));
        } catch (const std::exception&) {
            // An entity that lost its Transform keeps nothing to write back to.
        }
    }
}

} // namespace zantu::runtime
