/*
 * Plays a scene without a window on a simulated clock and returns a copy of its final state.
 * Callbacks tie the runtime to a UI model: frames, focus and pointer input flow into the model,
 * and the events it raises go back through dispatchUIEvent. The loop then sets the clock, delivers
 * the scripted input and runs a frame, until the frame count, the runtime or keepGoing ends it.
 */
#include "runtime/core/headlessPlay.h"

#include "engine/live/LiveScene.h"
#include "runtime/core/GameRuntime.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/utils/uiLayout.h"

#include <algorithm>

namespace zantu::runtime {

ScenePtr playHeadless(const ProjectData& project, const HeadlessPlayOptions& options, const RuntimeLog& log) {
    std::string sceneId;
    if (options.sceneId) {
        sceneId = *options.sceneId;
    } else if (const SceneData* active = project.activeScene()) {
        sceneId = active->id;
    } else {
        throw RuntimeError("The project has no scenes");
    }

    constexpr double kFrameMilliseconds = 1000.0 / 60.0;
    double clock = 0;
    // Without a window the UI layer is still laid out and hit by the pointer, through the same model the
    // renderer draws from, so scripted input can press buttons and pick dialogue choices.
    const zantu::Vector2 viewport{project.settings.width, project.settings.height};
    UILayerModel ui;
    double uiClock = 0;
    // Null until the runtime is built, since the UI callbacks that need it are set up earlier; UI
    // events raised before then are dropped.
    GameRuntime* playing = nullptr;
    GameRuntimeCallbacks callbacks;
    callbacks.onFrame = [&](const SceneData& scene, double delta) {
        // A negative delta must not turn the UI clock back.
        uiClock += std::max(0.0, delta);
        ui.update(scene, resolveUIRects(scene, viewport), delta, uiClock, true);
    };
    callbacks.onSceneLoaded = [&](const SceneData&) {
        ui.reset();
        uiClock = 0;
    };
    callbacks.onUIFocusChanged = [&](const std::optional<std::string>& focused, bool pressed) {
        ui.setFocus(focused, pressed);
    };
    callbacks.onUIPointer = [&](UIPointerPhase phase, zantu::Vector2 position, int pointerId, bool touch) {
        ui.pointer(phase, position, pointerId, touch);
    };
    ui.onEvent = [&](const std::string& entityId, const std::string& type) {
        if (playing != nullptr) {
            playing->dispatchUIEvent(entityId, type);
        }
    };
    callbacks.onLog = log;
    GameRuntimeOptions runtimeOptions;
    runtimeOptions.clock = [&clock] { return clock; };
    runtimeOptions.systems = options.systems;

    // The callbacks hold references to the locals above, so those must be declared before the
    // runtime in order to outlive it.
    GameRuntime runtime(project, sceneId, std::move(callbacks), std::move(runtimeOptions));
    playing = &runtime;
    runtime.start(options.input);
    if (options.framesPlayed != nullptr) {
        *options.framesPlayed = 0;
    }
    for (int frame = 1; frame <= options.frames && runtime.frameRequested(); ++frame) {
        if (options.keepGoing && !options.keepGoing()) {
            break;
        }
        // Set before the frame runs, so it counts frames begun; a stop by keepGoing leaves the
        // previous number.
        if (options.framesPlayed != nullptr) {
            *options.framesPlayed = frame;
        }
        // Multiplying rather than adding up keeps rounding errors from building up: frame 3 is at
        // 50 ms, frame 60 at 1000 ms.
        clock = frame * kFrameMilliseconds;
        if (options.input != nullptr) {
            // Input comes before the frame so that this same frame can react to it.
            options.input->deliverUpTo(frame);
        }
        runtime.frame(clock);
    }
    // The records of the final scene are copied before scripts see `onDisable` and `onDestroy`.
    const ScenePtr final = runtime.liveScene().snapshot();
    auto result = std::make_shared<SceneData>(*final);
    std::vector<EntityPtr> entities;
    entities.reserve(final->entities.size());
    for (const EntityPtr& entity : final->entities) {
        // Copying SceneData copies only the entity pointers, so each entity is copied deeply to
        // cut the result loose from the live records.
        entities.push_back(std::make_shared<const EntityData>(deepCopyEntity(*entity)));
    }
    result->entities.assign(entities.begin(), entities.end());
    // The cache came along with the copied snapshot, whose entity objects have just been replaced.
    result->cache.reset();
    runtime.stop();
    return result;
}

} // namespace zantu::runtime
