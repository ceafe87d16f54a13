#pragma once

// Small builders and recording systems shared by the runtime core tests.

#include "engine/live/LiveScene.h"
#include "runtime/core/GameRuntime.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/transform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu::runtime::testing {

/// An entity with a Transform at a position and any further components.
inline std::shared_ptr<EntityData> makeEntity(std::string id, std::string name, zantu::Vector2 position = {},
                                              std::optional<std::string> parentId = std::nullopt,
                                              std::vector<ComponentPtr> extra = {}) {
    auto entity = std::make_shared<EntityData>();
    entity->id = std::move(id);
    entity->name = std::move(name);
    if (parentId) {
        entity->parentId = *parentId;
    }
    entity->components.push_back(createTransform(position));
    for (auto& component : extra) {
        entity->components.push_back(std::move(component));
    }
    return entity;
}

/// A scene of these entities: children lists and roots follow the entities' `parentId`, in order.
inline ScenePtr makeScene(std::string id, std::string name, std::vector<std::shared_ptr<EntityData>> entities) {
    auto scene = std::make_shared<SceneData>();
    scene->id = std::move(id);
    scene->name = std::move(name);
    for (auto& entity : entities) {
        if (entity->parentId) {
            for (auto& parent : entities) {
                if (parent->id == *entity->parentId) {
                    parent->children.push_back(entity->id);
                }
            }
        } else {
            scene->rootEntityIds.push_back(entity->id);
        }
    }
    for (auto& entity : entities) {
        scene->entities.push_back(entity);
    }
    return scene;
}

/// A project holding these scenes, the first one active.
inline ProjectData makeProject(std::vector<ScenePtr> scenes) {
    ProjectData project;
    project.id = "project_test";
    project.name = "Test";
    project.settings.width = 800;
    project.settings.height = 600;
    project.activeSceneId = scenes.empty() ? "" : scenes.front()->id;
    project.scenes = std::move(scenes);
    return project;
}

/// What the recording systems saw, kept outside them so it survives scene switches.
struct SystemLog {
    int rebuilds = 0;
    int steps = 0;
    double lastStepMilliseconds = 0;
    int fixedUpdates = 0;
    double lastFixedDelta = 0;
    std::vector<double> updates;
    double scaledTimers = 0;
    double unscaledTimers = 0;
    int scriptStarts = 0;
    int scriptDestroys = 0;
    std::vector<std::string> destroyedEntities;
    /// Runs inside every script update (to act as a script would).
    std::function<void()> duringUpdate;
    /// How far every non-static body moves along x per step.
    double stepVelocityX = 0;
};

/// A physics world that counts rebuilds and steps and moves dynamic bodies at a fixed speed.
class RecordingPhysics final : public RuntimePhysics {
public:
    explicit RecordingPhysics(SystemLog& log) : m_log(log) {}
    void rebuild(LiveScene&) override { ++m_log.rebuilds; }
    void step(LiveScene& scene, double milliseconds) override {
        ++m_log.steps;
        m_log.lastStepMilliseconds = milliseconds;
        for (std::size_t i = 0; i < scene.size(); ++i) {
            EntityData& entity = scene.at(i);
            const auto* body = entity.component<Rigidbody2DComponent>();
            if (body != nullptr && body->bodyType != "static") {
                LiveScene::component<TransformComponent>(entity)->position.x += m_log.stepVelocityX;
            }
        }
    }
    void setVelocity(std::string_view, zantu::Vector2) override {}
    zantu::Vector2 getVelocity(std::string_view) const override { return {}; }
    bool teleport(std::string_view, zantu::Vector2) override { return false; }
    void destroy() override {}

private:
    SystemLog& m_log;
};

/// A script system that records the calls it receives.
class RecordingScripts final : public RuntimeScripts {
public:
    explicit RecordingScripts(SystemLog& log) : m_log(log) {}
    void start() override { ++m_log.scriptStarts; }
    void advanceTimers(double scaled, double unscaled) override {
        m_log.scaledTimers += scaled;
        m_log.unscaledTimers += unscaled;
    }
    void update(double seconds) override {
        m_log.updates.push_back(seconds);
        if (m_log.duringUpdate) {
            m_log.duringUpdate();
        }
    }
    void fixedUpdate(double seconds) override {
        ++m_log.fixedUpdates;
        m_log.lastFixedDelta = seconds;
    }
    void entitiesDestroyed(const std::unordered_set<std::string>& ids) override {
        m_log.destroyedEntities.insert(m_log.destroyedEntities.end(), ids.begin(), ids.end());
    }
    void dispatchUIEvent(const std::string&, const std::string&) override {}
    void onCollisionEnter(const CollisionEvent&) override {}
    void onCollisionStay(const CollisionEvent&) override {}
    void onCollisionExit(const CollisionEvent&) override {}
    void destroy() override { ++m_log.scriptDestroys; }

private:
    SystemLog& m_log;
};

/// Systems that write into a SystemLog.
inline RuntimeSystemFactories recordingSystems(SystemLog& log) {
    RuntimeSystemFactories systems;
    systems.physics = [&log](const PhysicsSetup&) { return std::make_unique<RecordingPhysics>(log); };
    systems.scripts = [&log](const ScriptSetup&) { return std::make_unique<RecordingScripts>(log); };
    return systems;
}

} // namespace zantu::runtime::testing
