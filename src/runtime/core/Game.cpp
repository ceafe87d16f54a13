/*
 * Holds a project and a scene choice until start turns them into a GameRuntime, then passes scene
 * switches and stop on to that runtime. A scene chosen while nothing runs is only remembered and
 * is looked up at the next start, so the project and the scene may be set in either order.
 * Starting after a stop builds a new runtime, because a stopped one cannot run again.
 */
#include "runtime/core/Game.h"

#include "shared/utils/json.h"

namespace zantu::runtime {

Game::Game(GameOptions options) : m_options(std::move(options)) {}

Game::~Game() {
    stop();
}

void Game::loadProject(const ProjectData& project) {
    m_project = std::make_shared<const ProjectData>(project);
}

void Game::loadProject(std::string_view jsonText) {
    m_project = readProject(parseJson(jsonText));
}

void Game::loadScene(const std::string& nameOrId) {
    if (m_runtime && m_runtime->running()) {
        m_runtime->loadScene(nameOrId);
    } else {
        m_scene = nameOrId;
    }
}

GameRuntime& Game::start(InputTarget* target) {
    if (m_runtime && m_runtime->running()) {
        return *m_runtime;
    }
    if (!m_project) {
        throw RuntimeError("No project is loaded");
    }
    std::string sceneId;
    if (m_scene) {
        // Accept a name as well as an id, as `loadScene` does while running.
        sceneId = *m_scene;
        // A value that matches no scene is passed on unchanged, and the GameRuntime constructor
        // then throws with it in the message.
        for (const ScenePtr& scene : m_project->scenes) {
            if (scene && (scene->id == *m_scene || scene->name == *m_scene)) {
                sceneId = scene->id;
                break;
            }
        }
    } else if (const SceneData* active = m_project->activeScene()) {
        sceneId = active->id;
    } else {
        throw RuntimeError("The project has no scenes");
    }
    GameRuntimeCallbacks callbacks = m_options.callbacks;
    if (!callbacks.onFrame) {
        callbacks.onFrame = [](const SceneData&, double) {};
    }
    GameRuntimeOptions options = m_options.runtime;
    // Replaces a viewport set in the runtime options, so width and height decide.
    options.viewport = zantu::Vector2{m_options.width, m_options.height};
    m_runtime = std::make_unique<GameRuntime>(*m_project, sceneId, std::move(callbacks), std::move(options));
    m_runtime->start(target);
    return *m_runtime;
}

void Game::stop() {
    if (m_runtime) {
        m_runtime->stop();
    }
}

} // namespace zantu::runtime
