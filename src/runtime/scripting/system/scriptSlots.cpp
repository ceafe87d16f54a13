/*
 * Mirrors entity transforms in an array of doubles shared with scripts, so they can be read and
 * changed as plain numbers. `refreshSlots` and `loadSlot` copy world transforms from the scene
 * into an entity's cells; the flush methods carry the cells marked as changed back into the scene.
 * A second shared array lists the slots to flush, its count first. An epoch in the first cell,
 * stamped into each slot as it is filled, tells fresh values from outdated ones. Growing replaces
 * both arrays, so pointers and script views into them must not be kept across a call that adds a
 * slot.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "engine/live/LiveScene.h"
#include "shared/types/components/transform.h"

#include <algorithm>

namespace zantu::runtime {

namespace {

// Cells of a slot: 0 and 1 position, 2 rotation, 3 and 4 scale, 5 the epoch when filled, 6 the
// changed bits (1 position, 2 rotation, 4 scale), 7 whether the entity has children. Slot 3 starts
// at cell 24.
constexpr std::size_t kSlotSize = 8;
// The first buffer has 256 * 8 = 2048 cells, enough for 255 entities beside the header.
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
        // The 2 counts the header and the slot about to be added: with 254 entities 256 * 8 = 2048
        // still fits, with 255 the buffer doubles first.
        growBuffer();
    }
    Slot added;
    added.entityId = entityId;
    m_slots.push_back(std::move(added));
    // Taken after the push, so slot numbers start at 1 and slot n lives at index n - 1 of
    // `m_slots`.
    const int slot = static_cast<int>(m_slots.size());
    m_slotIndex.emplace(entityId, slot);
    // Marks the cells as not filled yet; `writeCells` puts the current epoch here.
    m_data[slot * kSlotSize + 5] = -1;
    return slot;
}

void ScriptSystem::growBuffer() {
    // Both arrays are allocated before a member changes, so running out of memory leaves the old
    // pair in use.
    const std::size_t capacity = std::max(kInitialSlots * kSlotSize, m_capacity * 2);
    double* data = nullptr;
    js::JsValue buffer = m_context.sharedFloat64Array(capacity, data);
    if (data == nullptr) {
        throw RuntimeError("Out of memory for transform views");
    }
    // One dirty-list cell per slot, after the count.
    double* dirty = nullptr;
    js::JsValue dirtyBuffer = m_context.sharedFloat64Array(capacity / kSlotSize + 1, dirty);
    if (dirty == nullptr) {
        throw RuntimeError("Out of memory for transform views");
    }
    // `m_capacity` still holds the old size here, which is the length to copy. Unflushed writes
    // and their list move along.
    if (m_data != nullptr) {
        std::copy(m_data, m_data + m_capacity, data);
        std::copy(m_dirty, m_dirty + m_capacity / kSlotSize + 1, dirty);
    }
    m_data = data;
    m_capacity = capacity;
    m_buffer = buffer;
    m_dirty = dirty;
    m_dirtyBuffer = dirtyBuffer;
    // Comes last, when the members already describe the new arrays. Writes to the old ones would
    // no longer be seen by a flush.
    if (!m_onBufferReplaced.isEmpty()) {
        m_onBufferReplaced.call(std::array{m_buffer, m_dirtyBuffer});
    }
}

bool ScriptSystem::resolve(Slot& slot) {
    const LiveScene& scene = *m_setup.scene;
    // Entities and components move only through the scene's operations, which its versions count.
    if (slot.version == scene.structureVersion() && slot.composition == scene.compositionVersion()) {
        return slot.transform != nullptr;
    }
    slot.entity.reset();
    slot.transform = nullptr;
    slot.physicsKnown = false;
    // Recorded before the search, so a failed lookup is remembered too and not repeated until the
    // scene changes.
    slot.version = scene.structureVersion();
    slot.composition = scene.compositionVersion();
    const auto index = scene.data().indexOf(slot.entityId);
    if (!index) {
        return false;
    }
    slot.entity = scene.data().entities[*index];
    for (std::size_t i = 0; i < slot.entity->components.size(); ++i) {
        if (componentAs<TransformComponent>(slot.entity->components[i].get()) != nullptr) {
            slot.transform = slot.entity->components[i].get();
            // `flushSlot` needs the position to reach the component through the entity's own list
            // when it asks for write access.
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
    // Drops a change that has not been flushed, so flush before refilling cells.
    cell[6] = 0;
    cell[7] = hasChildren ? 1 : 0;
}

WorldTransform worldOf(const LiveScene& scene, const EntityData& entity, const TransformComponent& transform) {
    // Without a parent, local and world values are the same, and the walk up the hierarchy is
    // spared.
    if (!entity.parentId) {
        return {transform.position, transform.rotation, transform.scale};
    }
    return liveWorldTransform(scene, entity);
}

/// The registered collider types and Rigidbody2D, to recognise components by their type record rather
/// than by name.
struct PhysicsTypes {
    const ComponentType* rigidbody = findComponentType("Rigidbody2D");
    std::vector<const ComponentType*> colliders = [] {
        std::vector<const ComponentType*> types;
        for (const ComponentType* type : componentTypes()) {
            const std::string_view name = type->name;
            // Compares the last ten characters, so "BoxCollider2D" passes. The length test keeps
            // the subtraction from wrapping on shorter names.
            if (name.size() >= 10 && name.substr(name.size() - 10) == "Collider2D") {
                types.push_back(type);
            }
        }
        return types;
    }();
};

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
    // Slot 0 wraps to a huge index here, so `at` throws for the header as well as for numbers past
    // the end.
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

// Requires a slot that `resolve` has just accepted. With children the whole subtree is asked,
// since moving the parent moves their colliders too.
bool ScriptSystem::hasLiveCollider(Slot& slot) const {
    const LiveScene& scene = *m_setup.scene;
    const EntityData& entity = *slot.entity;
    if (!entity.children.empty()) {
        return subtreeHasLiveCollider(scene, entity.id);
    }
    // The physics components of the entity stay where they are until `resolve` finds the entity again; only
    // their enabled flags need reading each time.
    if (!slot.physicsKnown) {
        // Built once, on the first call, so component types must be registered before then.
        static const PhysicsTypes types;
        slot.rigidbody = nullptr;
        slot.colliders.clear();
        for (const ComponentPtr& component : entity.components) {
            const ComponentType* type = &component->componentType();
            if (type == types.rigidbody) {
                slot.rigidbody = component.get();
            } else if (std::find(types.colliders.begin(), types.colliders.end(), type) != types.colliders.end()) {
                slot.colliders.push_back(component.get());
            }
        }
        slot.physicsKnown = true;
    }
    if (!entity.enabled || (slot.rigidbody != nullptr && !slot.rigidbody->enabled)) {
        return false;
    }
    return std::any_of(slot.colliders.begin(), slot.colliders.end(),
                       [](const Component* collider) { return collider->enabled; });
}

void ScriptSystem::flushSlot(int slot) {
    double* cell = m_data + static_cast<std::size_t>(slot) * kSlotSize;
    // Bits are cleared before the work starts, so a write that fails is dropped, not retried. A
    // value of 5 means position and scale.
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
        if (m_setup.structureChanged && hasLiveCollider(entry)) {
            m_setup.structureChanged();
        }
    } else {
        // The cells hold world values while a child's record is relative to its parent, so they go
        // through the view's setters.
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

void ScriptSystem::flushDirtySlots() {
    const std::size_t room = m_capacity / kSlotSize;
    // The count is filled in by the other side of the shared array, so it is limited to the list's
    // room: with 2048 cells, 300 becomes 256.
    const auto count = static_cast<std::size_t>(std::clamp(m_dirty[0], 0.0, static_cast<double>(room)));
    m_dirty[0] = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        const double slot = m_dirty[i];
        // Leaves out the header and numbers not handed out. A slot listed twice is harmless, as
        // the first flush clears its bits.
        if (slot >= 1 && slot <= static_cast<double>(m_slots.size())) {
            writeBack(static_cast<int>(slot));
        }
    }
}

void ScriptSystem::flushAllSlots() {
    // The list can be emptied unread because the loop checks the bits of each slot anyway.
    m_dirty[0] = 0;
    for (std::size_t slot = 1; slot <= m_slots.size(); ++slot) {
        writeBack(static_cast<int>(slot));
    }
}

void ScriptSystem::writeBack(int slot) {
    // Caught per slot, so one failure does not keep the remaining slots from being written.
    try {
        flushSlot(slot);
    } catch (const std::exception&) {
        // An entity that lost its Transform keeps nothing to write back to.
    }
}

} // namespace zantu::runtime
