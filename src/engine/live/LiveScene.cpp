#include "engine/live/LiveScene.h"

#include <stdexcept>

namespace zantu {

EntityData deepCopyEntity(const EntityData& entity) {
    EntityData copy = entity;
    for (auto& component : copy.components) {
        component = component->clone();
    }
    return copy;
}

LiveScene::LiveScene(const SceneData& authored) : m_scene(authored) {
    // Every record is copied so that in-place changes stay inside this scene. The entity list itself is
    // rebuilt rather than edited slot by slot so it shares no chunk with the authored scene either.
    std::vector<EntityPtr> entities;
    entities.reserve(authored.entities.size());
    for (const auto& entity : authored.entities) {
        entities.push_back(std::make_shared<EntityData>(deepCopyEntity(*entity)));
    }
    m_scene.entities.assign(entities.begin(), entities.end());
    if (authored.settings) {
        m_scene.settings = *authored.settings;
    }
    rebuildIndex();
}

ScenePtr LiveScene::snapshot() const {
    // The copy starts with an empty cache and builds its own index on first use, so later structural
    // changes here never leave it with a stale one.
    return std::make_shared<SceneData>(m_scene);
}

EntityData* LiveScene::find(std::string_view id) {
    const auto index = m_scene.indexOf(id);
    return index ? &at(*index) : nullptr;
}

const EntityData* LiveScene::find(std::string_view id) const {
    return m_scene.findEntity(id);
}

EntityData& LiveScene::at(std::size_t index) {
    // Every record was made by this scene (see the constructor, `append`), never shared as const.
    return const_cast<EntityData&>(*m_scene.entities[index]);
}

const EntityData& LiveScene::at(std::size_t index) const {
    return *m_scene.entities[index];
}

EntityData& LiveScene::append(EntityData entity) {
    if (contains(entity.id)) {
        throw std::invalid_argument("Entity " + entity.id + " already exists in the scene");
    }
    for (auto& component : entity.components) {
        component = component->clone();
    }
    auto record = std::make_shared<EntityData>(std::move(entity));
    EntityData& live = *record;
    m_index->emplace(live.id, m_scene.entities.size());
    m_scene.entities.push_back(std::move(record));
    ++m_structureVersion;
    return live;
}

Component& LiveScene::addComponent(EntityData& entity, const Component& component) {
    auto copy = component.clone();
    Component& live = *copy;
    entity.components.push_back(std::move(copy));
    ++m_compositionVersion;
    return live;
}

std::size_t LiveScene::removeComponents(EntityData& entity, const std::function<bool(const Component&)>& doomed) {
    const std::size_t removed =
        std::erase_if(entity.components, [&](const ComponentPtr& component) { return doomed(*component); });
    if (removed != 0) {
        ++m_compositionVersion;
    }
    return removed;
}

void LiveScene::remove(const std::unordered_set<std::string>& ids) {
    if (ids.empty()) {
        return;
    }
    const std::size_t removed =
        m_scene.entities.eraseIf([&](const EntityPtr& entity) { return ids.count(entity->id) != 0; });
    if (removed > 0) {
        rebuildIndex();
        ++m_structureVersion;
    }
}

void LiveScene::rebuildIndex() {
    m_index = std::make_shared<SceneCache::Index>();
    m_index->reserve(m_scene.entities.size());
    for (std::size_t i = 0; i < m_scene.entities.size(); ++i) {
        m_index->emplace(m_scene.entities[i]->id, i);
    }
    m_scene.cache.setIndex(m_index);
}

} // namespace zantu
