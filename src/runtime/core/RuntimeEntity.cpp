/*
 * Carries out what a script asks of one entity in the live scene: reading it, editing its
 * components and tags, moving it in the hierarchy, copying it and destroying it. A view stores
 * only an id, so the methods fetch the record afresh through `record()`, which throws once the
 * entity is gone. The hierarchy is held in two places, `parentId` on the child and a list on the
 * parent or the scene, and `detach` followed by `attach` keeps both in step. Structural edits
 * change the scene first and then report through optional hooks. Physics, audio and animation
 * requests are passed to hooks by entity id.
 */
#include "runtime/core/RuntimeEntity.h"

#include "engine/live/LiveScene.h"
#include "engine/prefabs/Prefab.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/text.h"
#include "shared/types/components/transform.h"
#include "shared/utils/id.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <array>

namespace zantu::runtime {

namespace {

// Used for the ids made here by `clone` and by `instantiate` from a record; prefab copies arrive
// with ids already set by `instantiatePrefab`.
constexpr std::string_view kRuntimeEntityPrefix = "runtime_entity";

// Exact, case-sensitive type names. A collider type left out would be limited to one per entity by
// `addComponent` and ignored by `subtreeHasLiveCollider`. The size is spelled out, so change it
// with the list: extra names fail to compile, while missing ones leave empty entries at the end.
constexpr std::array<std::string_view, 7> kColliderTypes = {
    "BoxCollider2D",  "CircleCollider2D",    "CapsuleCollider2D", "PolygonCollider2D",
    "EdgeCollider2D", "CompositeCollider2D", "TilemapCollider2D",
};

bool isColliderType(std::string_view type) {
    return std::find(kColliderTypes.begin(), kColliderTypes.end(), type) != kColliderTypes.end();
}

/// Types an entity may hold several of, told apart by component id.
bool isMultipleType(std::string_view type) {
    // Decides two things: whether `addComponent` accepts a second one, and whether
    // `removeComponent` pays attention to a component id.
    return type == "Script" || isColliderType(type);
}

/// Takes an id out of its parent's `children`, or out of the scene roots.
void detach(LiveScene& scene, const EntityData& entity) {
    // A `parentId` whose entity is gone is handled as a root, matching `attach`, which lists such
    // an entity among the roots. The entity's own `parentId` is left as it was; `attach`
    // overwrites it.
    EntityData* parent = entity.parentId ? scene.find(*entity.parentId) : nullptr;
    if (parent != nullptr) {
        std::erase(parent->children, entity.id);
    } else {
        scene.rootEntityIds().eraseIf([&](const std::string& id) { return id == entity.id; });
    }
}

/// Lists an id under a parent (none: among the scene roots) and points the entity at it.
void attach(LiveScene& scene, EntityData& entity, const std::string* parentId) {
    // The parent is looked up before the reset and only `parent->id` is read afterwards, so a
    // `parentId` pointing at the entity's own field would still work. When no parent is found the
    // entity becomes a root with no `parentId`. An existing listing is not checked for, so an
    // entity already in the hierarchy must be detached first or it would be listed twice.
    EntityData* parent = parentId ? scene.find(*parentId) : nullptr;
    entity.parentId.reset();
    if (parent != nullptr) {
        entity.parentId = parent->id;
        parent->children.push_back(entity.id);
    } else {
        scene.rootEntityIds().push_back(entity.id);
    }
}

} // namespace

// Walks depth first with an explicit stack, so a deep hierarchy does not deepen the call stack.
// For A with children B and C, and D under B, it pushes C then B, and the result is A, B, D, C.
std::vector<std::string> collectSubtree(const LiveScene& scene, const std::string& rootId) {
    std::vector<std::string> ids;
    // Holds views into the records' own ids, so the scene must not change during the walk.
    std::unordered_set<std::string_view> seen;
    std::vector<const EntityData*> pending;
    if (const EntityData* root = scene.find(rootId)) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const EntityData* entity = pending.back();
        pending.pop_back();
        // Checked when an entry is popped, not when it is pushed: an id listed twice may wait on
        // the stack twice, but only its first visit counts.
        if (!seen.insert(entity->id).second) {
            continue;
        }
        ids.push_back(entity->id);
        // Reversed so the walk visits children in their listed order.
        for (auto it = entity->children.rbegin(); it != entity->children.rend(); ++it) {
            if (const EntityData* child = scene.find(*it)) {
                pending.push_back(child);
            }
        }
    }
    return ids;
}

bool subtreeHasLiveCollider(const LiveScene& scene, const std::string& entityId) {
    for (const std::string& id : collectSubtree(scene, entityId)) {
        // The dereference relies on `collectSubtree` returning only ids it found in the scene,
        // with nothing removed since.
        const EntityData& entity = *scene.find(id);
        // Skips this entity alone. Its children are still examined, so a disabled parent with an
        // enabled child holding an enabled BoxCollider2D gives true.
        if (!entity.enabled) {
            continue;
        }
        const auto* body = entity.component<Rigidbody2DComponent>();
        // Having no Rigidbody2D does not rule the entity out; only a disabled one does.
        if (body != nullptr && !body->enabled) {
            continue;
        }
        const bool hasCollider =
            std::any_of(entity.components.begin(), entity.components.end(),
                        [](const ComponentPtr& c) { return c->enabled && isColliderType(c->type()); });
        if (hasCollider) {
            return true;
        }
    }
    return false;
}

RuntimeEntity::RuntimeEntity(std::shared_ptr<LiveScene> scene, std::string id,
                             std::shared_ptr<const RuntimeEntityHooks> hooks, std::optional<std::string> ownerId)
    : m_scene(std::move(scene)), m_id(std::move(id)), m_hooks(std::move(hooks)), m_ownerId(std::move(ownerId)) {
    // With an empty set of hooks in place of null, the other methods can test single members
    // without testing `m_hooks` first.
    if (!m_hooks) {
        m_hooks = std::make_shared<const RuntimeEntityHooks>();
    }
}

// Const protects the view, not the scene it points to, so const methods can still obtain a
// changeable record.
EntityData& RuntimeEntity::record() const {
    EntityData* entity = m_scene->find(m_id);
    if (entity == nullptr) {
        throw RuntimeError("Runtime entity " + m_id + " no longer exists");
    }
    return *entity;
}

RuntimeEntity RuntimeEntity::view(std::string id) const {
    // The owner is passed on, so views reached from this one, such as a parent, a child or a
    // clone, act for the same script.
    return RuntimeEntity(m_scene, std::move(id), m_hooks, m_ownerId);
}

void RuntimeEntity::structureChanged() const {
    if (m_hooks->onStructureChanged) {
        m_hooks->onStructureChanged();
    }
}

const std::string& RuntimeEntity::name() const {
    return record().name;
}

bool RuntimeEntity::enabled() const {
    return record().enabled;
}

void RuntimeEntity::setActive(bool active) {
    // Only this entity's flag is written; descendants keep their own. The change is reported even
    // if the flag already had this value.
    record().enabled = active;
    structureChanged();
}

std::optional<RuntimeEntity> RuntimeEntity::parent() const {
    const EntityData& self = record();
    // A parent id that no longer resolves counts as no parent, as it does in `detach`.
    if (!self.parentId || !m_scene->contains(*self.parentId)) {
        return std::nullopt;
    }
    return view(*self.parentId);
}

std::vector<RuntimeEntity> RuntimeEntity::children() const {
    std::vector<RuntimeEntity> views;
    for (const std::string& childId : record().children) {
        if (m_scene->contains(childId)) {
            views.push_back(view(childId));
        }
    }
    return views;
}

std::string RuntimeEntity::layer() const {
    const EntityData& self = record();
    return self.layer ? *self.layer : "Default";
}

void RuntimeEntity::setLayer(std::string_view layer) {
    std::string value = trimText(layer);
    record().layer = value.empty() ? "Default" : std::move(value);
    structureChanged();
}

std::vector<std::string> RuntimeEntity::tags() const {
    const EntityData& self = record();
    return self.tags ? *self.tags : std::vector<std::string>{};
}

bool RuntimeEntity::exists() const {
    return m_scene->contains(m_id);
}

RuntimeTransform RuntimeEntity::transform() const {
    // Called only for its check, so a removed entity throws here and not later inside the
    // transform.
    record();
    // A script moving an entity with live colliders must move their bodies, and bodies are only made by a
    // rebuild; entities without colliders move freely without one.
    auto scene = m_scene;
    // The callback captures copies instead of `this`, because the returned transform may outlive
    // this view.
    auto hooks = m_hooks;
    std::string id = m_id;
    return RuntimeTransform(m_scene, m_id, [scene, hooks, id] {
        // The hook is tested first, which avoids walking the subtree when nobody listens.
        if (hooks->onStructureChanged && subtreeHasLiveCollider(*scene, id)) {
            hooks->onStructureChanged();
        }
    });
}

Component* RuntimeEntity::getComponent(std::string_view type) const {
    for (const ComponentPtr& component : record().components) {
        if (component->type() == type) {
            // Edits made through this pointer are not reported as a structure change by this
            // method.
            return &LiveScene::mutableComponent(component);
        }
    }
    return nullptr;
}

std::optional<RuntimeAnimator> RuntimeEntity::animator() const {
    if (!record().hasComponent("Animator") || !m_hooks->animator) {
        return std::nullopt;
    }
    return m_hooks->animator(m_id);
}

std::vector<Component*> RuntimeEntity::getComponents(std::optional<std::string_view> type) const {
    std::vector<Component*> found;
    for (const ComponentPtr& component : record().components) {
        if (!type || component->type() == *type) {
            found.push_back(&LiveScene::mutableComponent(component));
        }
    }
    return found;
}

bool RuntimeEntity::hasComponent(std::string_view type) const {
    return record().hasComponent(type);
}

void RuntimeEntity::setText(const std::string& value) {
    EntityData& self = record();
    auto* text = LiveScene::component<TextRendererComponent>(self);
    if (text == nullptr) {
        throw RuntimeError(self.name + " does not have a TextRenderer component");
    }
    // Text is not part of the structure, so no change is reported.
    text->text = value;
}

Component& RuntimeEntity::addComponent(const Component& component) {
    EntityData& self = record();
    const std::string_view type = component.type();
    // Checked before the scene is touched, so a throw leaves the entity as it was. A second
    // BoxCollider2D passes, a second Animator throws.
    if (!isMultipleType(type) && self.hasComponent(type)) {
        throw RuntimeError(self.name + " already has component " + std::string(type));
    }
    Component& live = m_scene->addComponent(self, component);
    structureChanged();
    return live;
}

void RuntimeEntity::removeComponent(std::string_view type, std::optional<std::string_view> componentId) {
    if (type == "Transform") {
        throw RuntimeError("Transform is required and cannot be removed");
    }
    EntityData& self = record();
    // For a type held once the id is ignored: removing "Animator" with some id removes the
    // Animator whatever its own id is.
    const bool byId = componentId.has_value() && isMultipleType(type);
    m_scene->removeComponents(self, [&](const Component& component) {
        return component.type() == type && (!byId || component.id == *componentId);
    });
    // Reported even when no component matched.
    structureChanged();
}

void RuntimeEntity::setParent(const RuntimeEntity* parent) {
    EntityData& self = record();
    if (parent != nullptr) {
        // Walk up from the new parent: meeting this entity means the move would make a cycle.
        const EntityData* current = &parent->record();
        // With A over B over C, parenting A to C visits C, B, then A, and throws before anything
        // has moved. The step limit ends the walk if the stored chain already loops without
        // passing through this entity; a scene of 3 entities allows 4 steps.
        for (std::size_t steps = 0; current != nullptr && steps <= m_scene->size(); ++steps) {
            if (current->id == m_id) {
                throw RuntimeError("An entity cannot be parented to itself or its descendants");
            }
            current = current->parentId ? m_scene->find(*current->parentId) : nullptr;
        }
    }
    // This order matters: `detach` finds the old list through the `parentId` that `attach` then
    // replaces. Setting the same parent again moves the entity to the end of its children.
    detach(*m_scene, self);
    attach(*m_scene, self, parent ? &parent->m_id : nullptr);
    structureChanged();
}

void RuntimeEntity::addChild(const RuntimeEntity& child) {
    record();
    // `setParent` is not const, so it runs on a copy of the view, which reaches the same record by
    // id.
    RuntimeEntity(child).setParent(this);
}

void RuntimeEntity::removeChild(const RuntimeEntity& child) {
    record();
    const EntityData& childRecord = child.record();
    // For an entity that is not a child of this one nothing changes and nothing is reported.
    if (childRecord.parentId && *childRecord.parentId == m_id) {
        RuntimeEntity(child).setParent(nullptr);
    }
}

void RuntimeEntity::addTag(std::string_view tag) {
    EntityData& self = record();
    std::string value = trimText(tag);
    if (value.empty()) {
        return;
    }
    // The list is created on the first real tag, so a blank tag leaves an untagged record
    // unchanged. Unlike a layer change, tag edits report no structure change.
    if (!self.tags) {
        self.tags.emplace();
    }
    if (std::find(self.tags->begin(), self.tags->end(), value) == self.tags->end()) {
        self.tags->push_back(std::move(value));
    }
}

void RuntimeEntity::removeTag(std::string_view tag) {
    EntityData& self = record();
    if (self.tags) {
        // The comparison is exact, and the list stays present even when its last tag is erased.
        std::erase(*self.tags, tag);
    }
}

bool RuntimeEntity::hasTag(std::string_view tag) const {
    const EntityData& self = record();
    return self.tags && std::find(self.tags->begin(), self.tags->end(), tag) != self.tags->end();
}

void RuntimeEntity::destroy() {
    const EntityData& self = record();
    // The subtree must be listed and its root detached while the records exist, since both steps
    // read them. Only the root needs detaching, as the lists holding its descendants are removed
    // with it. `self` must not be used after `remove`.
    const std::vector<std::string> ids = collectSubtree(*m_scene, m_id);
    std::unordered_set<std::string> doomed(ids.begin(), ids.end());
    detach(*m_scene, self);
    m_scene->remove(doomed);
    if (m_hooks->onEntitiesDestroyed) {
        m_hooks->onEntitiesDestroyed(doomed);
    }
    structureChanged();
}

RuntimeEntity RuntimeEntity::clone() {
    const EntityData& self = record();
    const std::vector<std::string> sources = collectSubtree(*m_scene, m_id);
    // Every copy gets its id before any entity is copied, so a reference can be remapped to an
    // entity copied later. If a script on A refers to its child B, A is copied first but B's new
    // id is already in the map.
    EntityIdMap copyIds;
    copyIds.reserve(sources.size());
    for (const std::string& id : sources) {
        copyIds.emplace(id, createId(kRuntimeEntityPrefix));
    }
    const ScriptPropertyKinds& kinds = m_hooks->scriptKinds;

    // Depth first, each copy placed under its parent's copy before its own children are copied, so the
    // entity list holds every copy right after its parent's.
    struct Pending {
        std::string sourceId;
        // The parent of the copy, not of the source: the original's own parent for the top entity,
        // and the id of a fresh copy for those below.
        std::optional<std::string> parentId;
    };
    std::vector<Pending> pending;
    pending.push_back({m_id, self.parentId ? std::optional<std::string>(*self.parentId) : std::nullopt});
    std::unordered_set<std::string> done;
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        const EntityData* source = m_scene->find(next.sourceId);
        if (source == nullptr || !done.insert(next.sourceId).second) {
            continue;
        }
        EntityData copy = *source;
        copy.id = copyIds.at(source->id);
        copy.name = source->name + " Copy";
        // Emptied so that `attach` can fill it with the copies' ids; otherwise the copy would also
        // list the source's children.
        copy.children.clear();
        copy.components = remapEntityReferences(source->components, copyIds, kinds);
        // Taken before `append`, so the loop below does not depend on `source` once the scene has
        // grown.
        const std::vector<std::string> sourceChildren = source->children;
        EntityData& live = m_scene->append(std::move(copy));
        attach(*m_scene, live, next.parentId ? &*next.parentId : nullptr);
        for (auto it = sourceChildren.rbegin(); it != sourceChildren.rend(); ++it) {
            // Child ids that no longer exist were not collected and have no new id, so
            // `copyIds.at` would throw for them.
            if (copyIds.contains(*it)) {
                pending.push_back({*it, live.id});
            }
        }
    }
    structureChanged();
    if (m_hooks->onEntitiesCreated) {
        std::vector<std::string> created;
        created.reserve(sources.size());
        for (const std::string& id : sources) {
            // Follows the order of `collectSubtree`, so the new root's id comes first.
            created.push_back(copyIds.at(id));
        }
        m_hooks->onEntitiesCreated(created);
    }
    return view(copyIds.at(m_id));
}

RuntimeEntity RuntimeEntity::instantiate(const EntityData& entity, const InstantiateOptions& options) {
    // This entity only has to exist; it does not become the parent of the instance unless the
    // options name it.
    record();
    EntityData copy = entity;
    copy.id = createId(kRuntimeEntityPrefix);
    copy.parentId.reset();
    copy.children.clear();
    copy.name = entity.name + " Instance";
    EntityData& live = m_scene->append(std::move(copy));
    // Without a Transform the position and rotation options have no effect.
    if (auto* transform = LiveScene::component<TransformComponent>(live)) {
        if (options.position) {
            transform->position = *options.position;
        }
        if (options.rotation) {
            transform->rotation = *options.rotation;
        }
    }
    m_scene->rootEntityIds().push_back(live.id);
    structureChanged();
    if (m_hooks->onEntitiesCreated) {
        m_hooks->onEntitiesCreated({live.id});
    }
    RuntimeEntity instance = view(live.id);
    // The instance is already a listed root and has been announced by now, so `setParent` can move
    // it like any other entity and reports a second structure change. The position is not
    // converted: {3, 0} is stored as the local position under the parent.
    if (options.parent != nullptr) {
        instance.setParent(options.parent);
    }
    return instance;
}

RuntimeEntity RuntimeEntity::instantiate(const EntityData& entity, zantu::Vector2 position) {
    return instantiate(entity, InstantiateOptions{.position = position, .rotation = std::nullopt, .parent = nullptr});
}

RuntimeEntity RuntimeEntity::instantiate(const PrefabData& prefab, const InstantiateOptions& options) {
    record();
    // The prefab helper builds the copies in a scratch scene value; they then join the live scene.
    SceneData scratch;
    const std::string rootId = instantiatePrefab(scratch, prefab, options.position, m_hooks->scriptKinds);
    // Tested while the copies exist only in the scratch scene, so a throw leaves the live scene
    // unchanged.
    if (rootId.empty()) {
        throw RuntimeError("Prefab " + prefab.name + " has no entities");
    }
    for (const EntityPtr& entity : scratch.entities) {
        m_scene->append(*entity);
    }
    for (const std::string& id : scratch.rootEntityIds) {
        m_scene->rootEntityIds().push_back(id);
    }
    if (options.rotation) {
        // The root was appended just above, which is what the dereference relies on. Position was
        // already handled by the prefab helper; only rotation is left to apply.
        if (auto* transform = LiveScene::component<TransformComponent>(*m_scene->find(rootId))) {
            transform->rotation = *options.rotation;
        }
    }
    structureChanged();
    if (m_hooks->onEntitiesCreated) {
        std::vector<std::string> created;
        created.reserve(scratch.entities.size());
        for (const EntityPtr& entity : scratch.entities) {
            created.push_back(entity->id);
        }
        m_hooks->onEntitiesCreated(created);
    }
    RuntimeEntity root = view(rootId);
    if (options.parent != nullptr) {
        root.setParent(options.parent);
    }
    return root;
}

RuntimeEntity RuntimeEntity::instantiate(const PrefabData& prefab, zantu::Vector2 position) {
    return instantiate(prefab, InstantiateOptions{.position = position, .rotation = std::nullopt, .parent = nullptr});
}

void RuntimeEntity::setVelocity(double x, double y) {
    // The check comes before the hook test, so a removed entity throws even when no physics is
    // connected.
    record();
    if (m_hooks->setVelocity) {
        m_hooks->setVelocity(m_id, {x, y});
    }
}

zantu::Vector2 RuntimeEntity::getVelocity() const {
    record();
    return m_hooks->getVelocity ? m_hooks->getVelocity(m_id) : zantu::Vector2{};
}

void RuntimeEntity::teleport(double x, double y) {
    record();
    if (m_hooks->teleport && m_hooks->teleport(m_id, {x, y})) {
        return;
    }
    // Reached when there is no hook or it returns false. Going through `transform()` brings its
    // callback along, which can request a rebuild if the subtree has live colliders.
    transform().setPosition({x, y});
}

void RuntimeEntity::playAudio() {
    record();
    if (m_hooks->playAudio) {
        m_hooks->playAudio(m_id);
    }
}

void RuntimeEntity::playAnimation(const std::string& clip) {
    record();
    if (m_hooks->playAnimation) {
        m_hooks->playAnimation(m_id, clip);
    }
}

void RuntimeEntity::stopAnimation() {
    record();
    if (m_hooks->stopAnimation) {
        m_hooks->stopAnimation(m_id);
    }
}

} // namespace zantu::runtime
