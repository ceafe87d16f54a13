#pragma once

#include "runtime/core/GameRuntime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zantu::runtime {

/// How an embedded game is shown.
struct GameOptions {
    /// The logical game resolution (the runtime's viewport).
    double width = 1280;
    double height = 720;
    /// Any of the host callbacks; a missing `onFrame` draws nothing.
    GameRuntimeCallbacks callbacks;
    /// The clock and systems handed to the runtime.
    GameRuntimeOptions runtime;
};

/// A small convenience for embedding a game: load a project, pick a scene, start and stop. The editor and
/// the preview hosts use GameRuntime directly.
class Game {
public:
    explicit Game(GameOptions options = {});
    ~Game();

    /// Takes a project document (copied when the game starts).
    void loadProject(const ProjectData& project);
    /// Reads a project document from JSON text. Throws the parser's message for malformed text.
    void loadProject(std::string_view jsonText);
    /// Before `start`: the scene (name or id) to start with. While running: queues a switch to it.
    void loadScene(const std::string& nameOrId);
    /// Creates and starts a runtime on the chosen scene (else the project's active or first scene) and
    /// returns it; returns the running one when already started. Throws RuntimeError when no project
    /// was loaded or the scene does not exist.
    GameRuntime& start(InputTarget* target = nullptr);
    /// Stops the running game, if any.
    void stop();
    /// The running game, or null.
    GameRuntime* runtime() { return m_runtime.get(); }

private:
    GameOptions m_options;
    std::shared_ptr<const ProjectData> m_project;
    std::optional<std::string> m_scene;
    std::unique_ptr<GameRuntime> m_runtime;
};

} // namespace zantu::runtime
