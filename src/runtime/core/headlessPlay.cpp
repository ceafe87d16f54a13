#include "runtime/core/headlessPlay.h"

#include "engine/live/LiveScene.h"
#include "runtime/core/GameRuntime.h"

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
    GameRuntimeCallbacks callbacks;
    callbacks.onFrame = [](const SceneData&, double) {};
    callbacks.onLog = log;
    GameRuntimeOptions runtimeOptions;
    runtimeOptions.clock = [&clock] { return clock; };
    runtimeOptions.systems = options.systems;

    GameRuntime runtime(project, sceneId, std::move(callbacks), std::move(runtimeOptions));
    runtime.start(options.input);
    for (int frame = 1; frame <= options.frames && runtime.frameRequested(); ++frame) {
        clock = frame * kFrameMilliseconds;
        if (options.input != nullptr) {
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
        entities.push_back(std::make_shared<const EntityData>(deepCopyEntity(*entity)));
    }
    result->entities.assign(entities.begin(), entities.end());
    result->cache.reset();
    runtime.stop();
    return result;
}

} // namespace zantu::runtime
