#pragma once

#include "runtime/core/RuntimeSystems.h"
#include "runtime/input/inputScript.h"
#include "shared/types/project.h"

#include <functional>
#include <optional>
#include <string>

namespace zantu::runtime {

/// What a headless run plays.
struct HeadlessPlayOptions {
    /// Frames to run after the start, at 1000/60 ms apart.
    int frames = 60;
    /// The scene to start with; the project's active (else first) scene when none.
    std::optional<std::string> sceneId;
    RuntimeSystemFactories systems;
    /// Scripted input played into the game before each frame; none for a run without input.
    ScriptedInput* input = nullptr;
    /// Asked before each frame; playing ends early when it answers false (a caller's time limit or
    /// cancellation). Always going on when empty.
    std::function<bool()> keepGoing;
    /// Set to the number of frames played, when given.
    int* framesPlayed = nullptr;
};

/// Plays a project without a window on a fixed 60 Hz clock, sending every runtime message to `log`, and
/// returns the live scene as it was after the last frame (a copy no later change can reach). The game is
/// stopped before returning. Deterministic for a given project and systems. Throws RuntimeError when the
/// scene does not exist or the project has none.
ScenePtr playHeadless(const ProjectData& project, const HeadlessPlayOptions& options, const RuntimeLog& log);

} // namespace zantu::runtime
