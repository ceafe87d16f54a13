/*
 * Checks a scene's entity hierarchy and applies edits to a private copy of it, so the scene value
 * it was built from stays as it was. Entity records are shared pointers: edit() clones a record
 * and puts the clone in its slot before a field changes, and new records enter through
 * appendEntity(). Edits resolve ids to positions with require(), which throws on an unknown id
 * before anything has changed. The id index is shared with scene values too, so ownIndex() copies
 * it before an append, and serialize() gives up ownership of that copy along with the result.
 */
#include "engine/core/Scene.h"

#include "engine/components/remapEntityReferences.h"
#include "shared/types/components/transform.h"
#include "shared/utils/id.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zantu {

namespace {

std::string notFound(std::string_view id) {
    return "Entity " + std::string(id) + " was not found";
}

} // namespace

std::optional<std::string> sceneValidationError(const SceneData& scene) {
    const auto& entities = scene.entities;
    // The keys view the entities' own id strings, so the map is valid only while the scene's
    // records live.
    std::unordered_map<std::string_view, const EntityData*> byId;
    byId.reserve(entities.size());
    for (const auto& entity : entities) {
        if (!byId.emplace(entity->id, entity.get()).second) {
            return "Scene contains duplicate entity IDs";
        }
    }

    // Entities whose parent chain is known to end; each chain is walked once, so the check is linear.
    std::unordered_set<const EntityData*> chainEnds;
    // Holds the chain being walked. With C under B under A, starting at C collects C, B and A and
    // then marks all three, so the later turns of B and A stop at once. With A under B and B under
    // A, the second visit to A fails the insert and reports the cycle.
    std::unordered_set<const EntityData*> walk;
    for (const auto& entity : entities) {
        const std::string& id = entity->id;
        if (entity->transform() == nullptr) {
            return "Entity " + id + " is missing Transform";
        }
        if (entity->parentId && !byId.contains(*entity->parentId)) {
            return "Entity " + id + " references a missing parent";
        }
        for (const auto& childId : entity->children) {
            const auto child = byId.find(childId);
            if (child == byId.end()) {
                return "Entity " + id + " references a missing child";
            }
            if (!child->second->parentId || *child->second->parentId != id) {
                return "Entity " + childId + " has an inconsistent parent relationship";
            }
        }
        walk.clear();
        for (const EntityData* current = entity.get(); current != nullptr && !chainEnds.contains(current);) {
            if (!walk.insert(current).second) {
                return "Entity " + id + " contains a parent cycle";
            }
            // An ancestor reached here may not have had its own parent checked yet. A parent that
            // is not found just ends the walk, and the missing parent is reported when that
            // ancestor's turn comes.
            const auto parent = current->parentId ? byId.find(*current->parentId) : byId.end();
            current = parent == byId.end() ? nullptr : parent->second;
        }
        chainEnds.insert(walk.begin(), walk.end());
    }

    for (const auto& rootId : scene.rootEntityIds) {
        const auto root = byId.find(rootId);
        if (root == byId.end() || root->second->parentId) {
            return "Scene contains an invalid root entity " + rootId;
        }
    }
    return std::nullopt;
}

Scene::Scene(ScenePtr data) {
    if (!data) {
        throw SceneError("Scene data is missing");
    }
    // The validated mark sits on the scene value, so building several Scenes from one value pays
    // for the checks once.
    if (!data->cache.validated()) {
        if (auto error = sceneValidationError(*data)) {
            throw SceneError(*error);
        }
        data->cache.setValidated();
    }
    m_data = *data;
    // The index is shared, not copied. m_ownedIndex is still null, which makes the first append
    // take its own copy.
    m_data.cache.setIndex(data->cache.index());
}

ScenePtr Scene::create(std::string name) {
    auto scene = std::make_shared<SceneData>();
    scene->schemaVersion = 1;
    scene->id = createId("scene");
    scene->name = std::move(name);
    scene->settings = SceneSettings{};
    // With no entities and no roots there is nothing the checks could refuse.
    scene->cache.setValidated();
    return scene;
}

// Turns an id into a position in the entity list or throws. A position stays valid through edits
// and appends, which keep the order, but not through deleteEntity, which shifts later entities.
std::size_t Scene::require(std::string_view entityId) const {
    const auto index = m_data.indexOf(entityId);
    if (!index) {
        throw SceneError(notFound(entityId));
    }
    return *index;
}

// Returns a reference into the fresh clone. A second edit() of the same index replaces that clone,
// so a reference kept from the first call no longer reaches the scene.
EntityData& Scene::edit(std::size_t index) {
    // Records are shared with earlier scene values (undo history, other holders): edit a copy.
    auto copy = std::make_shared<EntityData>(*m_data.entities[index]);
    EntityData& result = *copy;
    m_data.entities.set(index, std::move(copy));
    return result;
}

// Breadth-first: the result list is also the queue, so the root comes first and each parent
// precedes its children. Root 0 with children 1 and 2, where 1 has child 3, gives 0, 1, 2, 3.
// duplicate() relies on the root being first.
std::vector<std::size_t> Scene::subtree(std::size_t root) const {
    std::vector<std::size_t> order{root};
    std::unordered_set<std::size_t> seen{root};
    for (std::size_t next = 0; next < order.size(); ++next) {
        for (const auto& childId : m_data.entities[order[next]]->children) {
            const auto child = m_data.indexOf(childId);
            if (child && seen.insert(*child).second) {
                order.push_back(*child);
            }
        }
    }
    return order;
}

// Changes only the list that names the entity, either its parent's children or the scene's roots.
// The entity's own parentId is left for the caller to update.
void Scene::detachFromParent(const EntityData& entity) {
    const std::string id = entity.id;
    if (entity.parentId) {
        if (const auto parent = m_data.indexOf(*entity.parentId)) {
            auto& children = edit(*parent).children;
            children.erase(std::remove(children.begin(), children.end(), id), children.end());
        }
    } else {
        m_data.rootEntityIds.eraseIf([&](const std::string& rootId) { return rootId == id; });
    }
}

// The counterpart of detachFromParent: it appends to the end of the list, and the caller must have
// set the entity's parentId to match.
void Scene::attachToParent(const std::string& entityId, const std::optional<std::string>& parentId) {
    if (parentId) {
        edit(require(*parentId)).children.push_back(entityId);
    } else {
        m_data.rootEntityIds.push_back(entityId);
    }
}

SceneCache::Index& Scene::ownIndex() {
    auto current = m_data.cache.index();
    // m_ownedIndex only identifies the index and does not keep it alive; the cache does. The
    // const_cast is allowed because the index was created as a non-const object below.
    if (current && current.get() == m_ownedIndex) {
        // Made by this Scene and not handed to a scene value yet.
        return const_cast<SceneCache::Index&>(*current);
    }
    if (!current) {
        m_data.indexOf({}); // builds the index
        current = m_data.cache.index();
    }
    auto copy = std::make_shared<SceneCache::Index>(*current);
    m_ownedIndex = copy.get();
    m_data.cache.setIndex(copy);
    return *copy;
}

void Scene::appendEntity(std::shared_ptr<EntityData> entity) {
    // The new position is the size before the push, so the index entry goes in first: with 3
    // entities present, the new one is recorded at position 3.
    ownIndex().emplace(entity->id, m_data.entities.size());
    m_data.entities.push_back(std::move(entity));
}

EntityPtr Scene::createEntity(std::string name, std::optional<std::string> parentId,
                              const std::vector<ComponentPtr>& components) {
    // Checked before anything is built, so an unknown parent leaves the scene without a
    // half-attached entity.
    if (parentId) {
        require(*parentId);
    }
    auto entity = std::make_shared<EntityData>();
    entity->id = createId("entity");
    entity->name = std::move(name);
    entity->enabled = true;
    if (parentId) {
        entity->parentId = *parentId;
    }
    entity->tags = std::vector<std::string>{};
    entity->layer = "Default";
    entity->components.reserve(components.size() + 1);
    entity->components.push_back(createTransform());
    // Components are taken by pointer, not cloned, and null entries are skipped.
    for (const auto& component : components) {
        if (component) {
            entity->components.push_back(component);
        }
    }
    const std::string id = entity->id;
    appendEntity(entity);
    attachToParent(id, parentId);
    return m_data.entities[require(id)];
}

void Scene::updateEntity(std::string_view entityId, const EntityUpdate& update) {
    const std::size_t index = require(entityId);
    EntityData& entity = edit(index);
    if (update.name) {
        entity.name = *update.name;
    }
    if (update.tags) {
        entity.tags = *update.tags;
    }
    if (update.layer) {
        entity.layer = *update.layer;
    }
    if (update.enabled) {
        const bool enabled = *update.enabled;
        // The subtree includes the entity itself, so its own flag is set here too. That clones it
        // again, and `entity` must not be used after this loop. Members that already have the
        // wanted value stay shared.
        for (std::size_t member : subtree(index)) {
            if (m_data.entities[member]->enabled != enabled) {
                edit(member).enabled = enabled;
            }
        }
    }
}

void Scene::updateComponent(std::string_view entityId, ComponentPtr component) {
    if (!component) {
        return;
    }
    EntityData& entity = edit(require(entityId));
    // Types that allow several components per entity are matched by id as well. For the others the
    // type alone decides, so a component with a different id still replaces the existing one.
    const bool byId = component->componentType().multiple;
    for (auto& existing : entity.components) {
        if (existing->type() == component->type() && (!byId || existing->id == component->id)) {
            existing = std::move(component);
            return;
        }
    }
    entity.components.push_back(std::move(component));
}

void Scene::removeComponent(std::string_view entityId, std::string_view type,
                            std::optional<std::string_view> componentId) {
    const std::size_t index = require(entityId);
    if (type == "Transform") {
        throw SceneError("Transform is required and cannot be removed");
    }
    const ComponentType* known = findComponentType(type);
    // The id narrows the removal only for types that allow several components; for any other type
    // it is ignored and the whole type goes.
    const bool onlyOne = componentId && known != nullptr && known->multiple;
    const auto doomed = [&](const ComponentPtr& c) {
        return c->type() == type && (!onlyOne || c->id == *componentId);
    };
    const auto& current = m_data.entities[index]->components;
    // Tested on the shared record first, so a removal that matches nothing does not clone it.
    if (std::none_of(current.begin(), current.end(), doomed)) {
        return;
    }
    auto& components = edit(index).components;
    components.erase(std::remove_if(components.begin(), components.end(), doomed), components.end());
}

void Scene::moveScriptComponent(std::string_view entityId, std::string_view componentId, int direction) {
    const std::size_t index = require(entityId);
    if (direction != -1 && direction != 1) {
        return;
    }
    const auto& current = m_data.entities[index]->components;
    // Positions of the scripts within the full component list. For Transform, Script a, Collider,
    // Script b this is {1, 3}; moving b by -1 swaps components 3 and 1, and the Collider keeps its
    // place.
    std::vector<std::size_t> scripts;
    std::optional<std::size_t> position;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i]->type() == "Script") {
            if (current[i]->id == componentId) {
                position = scripts.size();
            }
            scripts.push_back(i);
        }
    }
    if (!position) {
        return;
    }
    // Signed arithmetic, so moving the first script up gives -1 and is turned away below instead
    // of wrapping round.
    const auto target = static_cast<std::ptrdiff_t>(*position) + direction;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(scripts.size())) {
        return;
    }
    auto& components = edit(index).components;
    std::swap(components[scripts[*position]], components[scripts[static_cast<std::size_t>(target)]]);
}

void Scene::reparent(std::string_view entityId, std::optional<std::string> parentId) {
    const std::size_t index = require(entityId);
    // With A over B over C, moving A under C walks C, B, A and is refused. The step limit ends the
    // walk whatever the parent links hold.
    if (parentId) {
        std::size_t current = require(*parentId);
        // Walk up from the new parent: meeting the entity means the parent is the entity or below it.
        for (std::size_t steps = 0; steps <= m_data.entities.size(); ++steps) {
            if (current == index) {
                throw SceneError("An entity cannot be parented to itself or its descendants");
            }
            const auto& parentOfCurrent = m_data.entities[current]->parentId;
            const auto next = parentOfCurrent ? m_data.indexOf(*parentOfCurrent) : std::nullopt;
            if (!next) {
                break;
            }
            current = *next;
        }
    }
    // Copied because entityId may view a string inside a record that the edits below replace.
    const std::string id(entityId);
    // Detaching reads the old parentId, so it must come before the new one is written. Choosing
    // the current parent again moves the entity to the end of its children.
    detachFromParent(*m_data.entities[index]);
    EntityData& entity = edit(index);
    entity.parentId.reset();
    if (parentId) {
        entity.parentId = *parentId;
    }
    attachToParent(id, parentId);
}

EntityPtr Scene::duplicate(std::string_view entityId) {
    const std::size_t top = require(entityId);
    const std::vector<std::size_t> sources = subtree(top);
    // Every new id is made before any copy, so links to entities that come later in the order can
    // already be translated.
    EntityIdMap copyIds;
    copyIds.reserve(sources.size());
    for (std::size_t source : sources) {
        copyIds.emplace(m_data.entities[source]->id, createId("entity"));
    }

    std::vector<std::shared_ptr<EntityData>> copies;
    copies.reserve(sources.size());
    for (std::size_t source : sources) {
        const EntityData& original = *m_data.entities[source];
        auto copy = std::make_shared<EntityData>(original);
        copy->id = copyIds.at(original.id);
        copy->name = original.name + " Copy";
        // The top copy keeps the original's parentId and so becomes its sibling. Below it, at()
        // finds the parent because a valid child names the entity that lists it, which is in the
        // subtree.
        if (source != top && original.parentId) {
            copy->parentId = copyIds.at(*original.parentId);
        }
        copy->children.clear();
        std::unordered_set<std::string_view> listed;
        for (const auto& childId : original.children) {
            const auto mapped = copyIds.find(childId);
            if (mapped != copyIds.end() && listed.insert(childId).second) {
                copy->children.push_back(mapped->second);
            }
        }
        // A copy that refers to an entity of the copied subtree (a camera following the rig's own child,
        // a dialogue box's text entity) refers to that entity's copy; references outside stay.
        copy->components = remapEntityReferences(copy->components, copyIds);
        copies.push_back(std::move(copy));
    }

    // Read before the loop below moves the copies away. The first copy is the top one, and only it
    // needs attaching, since the inner links were set while copying.
    const std::string topId = copies.front()->id;
    const auto topParent = copies.front()->parentId;
    for (auto& copy : copies) {
        appendEntity(std::move(copy));
    }
    attachToParent(topId, topParent ? std::optional<std::string>(*topParent) : std::nullopt);
    return m_data.entities[require(topId)];
}

void Scene::deleteEntity(std::string_view entityId) {
    const std::size_t index = require(entityId);
    const std::vector<std::size_t> doomedIndexes = subtree(index);
    // Records are matched by address because the erase sees records, not positions. Detaching
    // first replaces only the parent's record, which lies outside the subtree, so these addresses
    // still match.
    std::unordered_set<const EntityData*> doomed;
    for (std::size_t member : doomedIndexes) {
        doomed.insert(m_data.entities[member].get());
    }
    detachFromParent(*m_data.entities[index]);
    m_data.entities.eraseIf([&](const EntityPtr& entity) { return doomed.contains(entity.get()); });
    // Erasing shifts the later positions, so the old index cannot be kept. The raw pointer is
    // cleared with it, or it could match an unrelated index later placed at the same address.
    m_data.cache.reset();
    m_ownedIndex = nullptr;
}

ScenePtr Scene::serialize() const {
    auto result = std::make_shared<SceneData>(m_data);
    result->cache.setIndex(m_data.cache.index());
    m_ownedIndex = nullptr; // shared with the result from now on
    // The edits keep the hierarchy valid, so a Scene built from this result skips the checks.
    result->cache.setValidated();
    return result;
}

} // namespace zantu
