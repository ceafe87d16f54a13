/*
 * Plays one scene of a project frame by frame. The constructor copies the project and the scene,
 * start creates the save store and mixer, and initialiseScene builds the systems of the scene and
 * joins them through callbacks into the runtime. Each frame takes input, a queued switch, focus,
 * timers and a deferred physics rebuild first; scripts and fixed physics steps then change the
 * shared live scene, and a blended view of it goes to the host. Scripts may stop the game in the
 * middle of a frame, so m_running is tested again after calls into them.
 */
#include "runtime/core/GameRuntime.h"

#include "runtime/core/systemAdapters.h"
#include "runtime/dialogue/DialogueSystem.h"
#include "runtime/ui/UIFocusNavigation.h"

#include "runtime/audio/AudioMixer.h"
#include "runtime/save/SaveStore.h"

#include "engine/input/inputMap.h"
#include "engine/live/LiveScene.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/transform.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace zantu::runtime {

namespace {

/// Frame lengths come from differences of floating time stamps, so a 60 Hz frame may fall a hair short of
/// the fixed step; without this tolerance such frames would alternate between zero and two steps.
constexpr double kStepTolerance = 1e-9;

// Id and name are tested together in one pass, so the first scene in project order that matches
// either wins, even when a later scene has the value as its id. The pointer is borrowed from the
// project.
const SceneData* findSceneByIdOrName(const ProjectData& project, const std::string& value) {
    for (const ScenePtr& scene : project.scenes) {
        if (scene && (scene->id == value || scene->name == value)) {
            return scene.get();
        }
    }
    return nullptr;
}

/// The system made by the host's maker, else by the runtime's own.
template <class Maker, class Own, class... Args> auto make(const Maker& maker, Own own, const Args&... args) {
    using Made = decltype(own(args...));
    // A maker may also return null to decline, in which case the runtime's own system is used just
    // as for an empty maker.
    if (maker) {
        if (Made made = maker(args...)) {
            return made;
        }
    }
    return Made(own(args...));
}

/// Animation event markers go to the scripts of the animated entity; completion listeners run as given.
class ScriptAnimationEvents final : public AnimationCallbacks {
public:
    explicit ScriptAnimationEvents(RuntimeScripts& scripts) : m_scripts(scripts) {}
    void animationEvent(const std::string& entityId, const AnimationEvent& event) override {
        m_scripts.animationEvent(entityId, event);
    }

private:
    // Not owned. teardownScene takes this object off the animation system before the scripts are
    // destroyed, so no marker arrives through a dead reference.
    RuntimeScripts& m_scripts;
};

} // namespace

GameRuntime::GameRuntime(const ProjectData& project, const std::string& sceneId, GameRuntimeCallbacks callbacks,
                         GameRuntimeOptions options)
    : m_callbacks(std::move(callbacks)), m_options(std::move(options)), m_project(project) {
    // Project records are immutable and shared, so this copy cannot be changed by the editor meanwhile;
    // only the scene is copied record by record, because the game changes it in place.
    const SceneData* scene = m_project.findScene(sceneId);
    if (scene == nullptr) {
        throw RuntimeError("Runtime scene " + sceneId + " was not found");
    }
    m_scene = std::make_shared<LiveScene>(*scene);
    // Made once here and kept across scene switches, so the touch controls preview can be set
    // before start.
    m_input = make(m_options.systems.input, &makeInputManager, withDefaultDeviceBindings(m_project.input));
}

// Destroying a running game performs the whole stop, so scripts and the host's log callback are
// still called from here.
GameRuntime::~GameRuntime() {
    if (m_running) {
        stop();
    }
}

// start and resume take their base time from here, and frame subtracts it from the host's time
// stamp, so both must come from the same clock.
double GameRuntime::now() const {
    if (m_options.clock) {
        return m_options.clock();
    }
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// For the runtime's own messages, which have no script location; the systems log through the sink
// made in initialiseScene.
void GameRuntime::log(RuntimeLogLevel level, const std::string& message) {
    if (m_callbacks.onLog) {
        m_callbacks.onLog(level, message, std::nullopt);
    }
}

template <class F> void GameRuntime::guarded(F&& step) {
    // Steps outside the scripts' own guard (focus navigation reaching a UI listener, a dialogue box whose
    // text entity lost its TextRenderer) must not end the frame loop.
    try {
        // When this throws, the rest of the step is skipped and the caller goes on with what
        // follows it.
        step();
    } catch (const std::exception& error) {
        log(RuntimeLogLevel::Error, error.what());
    }
}

const SceneData& GameRuntime::getScene() const {
    return m_scene->data();
}

// The view is given the scene and hooks that are current now. A scene switch replaces both, so ask
// for a new view afterwards.
RuntimeEntity GameRuntime::entity(const std::string& entityId, std::optional<std::string> ownerId) {
    return RuntimeEntity(m_scene, entityId, m_hooks, std::move(ownerId));
}

void GameRuntime::start(InputTarget* target) {
    if (m_running || m_stopped) {
        return;
    }
    m_running = true;
    m_paused = false;
    m_target = target;
    m_input->setViewport(m_options.viewport);
    if (m_target != nullptr) {
        m_input->attach(*m_target);
    }
    // The resolver looks up the current scene and camera at each call, so it need not be set again
    // after a scene switch.
    m_input->setWorldPositionResolver([this](zantu::Vector2 pointer) { return mouseToWorld(pointer); });
    // The save store is loaded before anything reads it: the mixer's saved choices and the first `awake`.
    std::shared_ptr<SaveStorageBackend> saveBackend;
    if (m_options.systems.saveBackend) {
        saveBackend = m_options.systems.saveBackend(m_project);
    }
    // A missing maker and a maker that returns null both end in the memory backend, so the mixer
    // below gets a store in either case.
    m_save = std::make_unique<SaveStore>(saveBackend ? std::move(saveBackend) : std::make_shared<MemorySaveBackend>());
    m_save->load();
    m_mixer = std::make_unique<AudioMixer>(m_project.settings.audioMixer, m_save.get());
    if (InputManager* manager = m_input->manager()) {
        manager->setPointerObserver([this](PointerPhase phase, zantu::Vector2 position, const PointerEvent& event) {
            if (!m_running || !m_callbacks.onUIPointer) {
                return;
            }
            const bool touch = event.type == PointerType::Touch;
            // Other mouse buttons are dropped for down, up and cancel only. Moves pass with any
            // button value, so hovering still reaches the UI layer while another button is held.
            if (event.type == PointerType::Mouse && event.button != 0 && phase != PointerPhase::Move) {
                return;
            }
            const UIPointerPhase ui = phase == PointerPhase::Down     ? UIPointerPhase::Down
                                      : phase == PointerPhase::Up     ? UIPointerPhase::Up
                                      : phase == PointerPhase::Cancel ? UIPointerPhase::Cancel
                                                                      : UIPointerPhase::Move;
            m_callbacks.onUIPointer(ui, position, event.pointerId, touch);
        });
    }
    initialiseScene();
    // Read after the scene is built, so that loading time does not count towards the first frame.
    m_lastTimestamp = now();
    m_frameRequested = true;
}

void GameRuntime::setTouchControlsPreview(bool visible) {
    m_input->setTouchControlsPreview(visible);
}

// A pause before start does not last, because start clears the flag. Audio is null until the first
// scene is built.
void GameRuntime::pause() {
    m_paused = true;
    if (m_audio) {
        m_audio->pauseAll();
    }
}

void GameRuntime::resume() {
    if (!m_running) {
        return;
    }
    m_paused = false;
    if (m_audio) {
        m_audio->resumeAll();
    }
    m_lastTimestamp = now();
}

void GameRuntime::stop() {
    if (!m_running) {
        return;
    }
    // The flags change before the teardown, so a second stop from a script's destroy handler
    // returns at once, and a frame in progress sees that it must end.
    m_running = false;
    m_stopped = true;
    m_frameRequested = false;
    // This ends the systems without freeing them. stop may have been called from inside one of
    // them, such as a script's update, and control still has to return through that object.
    teardownScene();
    if (InputManager* manager = m_input->manager()) {
        manager->setPointerObserver(nullptr);
    }
    m_input->detach();
    log(RuntimeLogLevel::Info, "Play Mode stopped. Editor scene restored");
}

void GameRuntime::loadScene(std::string nameOrId) {
    // Only queued, because the caller may be a script that the switch would free. A later request
    // replaces one still waiting, so the last one wins.
    m_pendingScene = std::move(nameOrId);
}

void GameRuntime::reloadScene() {
    // switchScene looks the id up in m_project, whose records are not touched by play, and copies
    // the scene from there.
    m_pendingScene = m_scene->id();
}

void GameRuntime::dispatchUIEvent(const std::string& entityId, const std::string& type) {
    if (!m_running) {
        return;
    }
    guarded([&] {
        // Passing over a button lends it focus only while the pointer stays (Space is both Jump and UISubmit, so
        // lasting focus from a hover would make every later jump click it); a click gives focus for good.
        auto* navigation = dynamic_cast<UIFocusNavigation*>(m_uiFocus.get());
        if (type == "pointerenter") {
            // Focus lent for the length of a hover exists only in UIFocusNavigation; another focus
            // system from the host gets ordinary focus instead.
            navigation ? navigation->focusUnderPointer(entityId) : m_uiFocus->focus(entityId);
        } else if (type == "click") {
            m_uiFocus->focus(entityId);
        }
        m_scripts->dispatchUIEvent(entityId, type);
        m_dialogue->dispatchUIEvent(entityId, type);
        // Lent focus ends only after scripts and dialogue have received the exit event.
        if (type == "pointerexit" && navigation) {
            navigation->pointerLeft(entityId);
        }
    });
}

// Leaves focus alone, unlike dispatchUIEvent: these events come from focus navigation itself, and
// setting focus here would lead back into it.
void GameRuntime::deliverUIEvent(const std::string& entityId, const std::string& type) {
    guarded([&] {
        m_scripts->dispatchUIEvent(entityId, type);
        m_dialogue->dispatchUIEvent(entityId, type);
    });
}

void GameRuntime::frame(double timestampMs) {
    if (!m_running) {
        return;
    }
    // Stays false on the early returns below, so a game stopped in mid-frame asks for no further
    // frame.
    m_frameRequested = false;
    // A stamp 100 ms after the last one counts as 33.333 ms, and an earlier stamp counts as 0. The
    // raw stamp is stored next, so the excess is dropped and not caught up later.
    const double lengthMs = std::clamp(timestampMs - m_lastTimestamp, 0.0, kMaxFrameMilliseconds);
    m_lastTimestamp = timestampMs;

    m_input->beginFrame();
    // The switch frees the systems, so it comes before this frame calls into them.
    if (m_pendingScene) {
        switchScene();
    }
    guarded([&] { m_uiFocus->update(); });

    const double dt = lengthMs / 1000.0;
    m_time.beginFrame(dt);
    // r is the scaled delta, held at 0 during a pause, while dt stays the real frame length. If a
    // timer resumes the game below, the rest of the frame still runs with r at 0.
    const double r = m_paused ? 0.0 : m_time.deltaTime();
    m_scripts->advanceTimers(r, dt);
    if (!m_running) {
        return; // a timer stopped the game
    }

    if (m_structureDirty) {
        // The one place bodies are rebuilt: any number of changes in a frame cost one rebuild.
        m_physics->rebuild(*m_scene);
        // Without a fresh capture, a frame that runs no fixed step would blend from transforms
        // taken before the change.
        capturePhysicsTransforms();
        m_structureDirty = false;
    }

    if (!m_paused) {
        m_scripts->update(r);
        if (!m_running) {
            return; // a script stopped the game
        }
        guarded([&] { m_animations->update(r); });
        guarded([&] { m_dialogue->update(r); });
        if (m_callbacks.onAnimatorDebug) {
            m_callbacks.onAnimatorDebug(m_animations->snapshots());
        }
        // Four steps are about 66.7 ms. With an empty accumulator, a scaled delta of 100 ms keeps
        // 66.7 ms and loses the rest, so slow frames cannot pile up ever more steps.
        m_fixedAccumulator = std::min(m_fixedAccumulator + r, kMaxFixedSteps * kFixedDeltaSeconds);
        for (int steps = 0; steps < kMaxFixedSteps && m_fixedAccumulator >= kFixedDeltaSeconds - kStepTolerance;
             ++steps) {
            // Taken before fixedUpdate as well as the physics step, so that moves made there by
            // scripts are blended too. After the loop it holds the state before the last step.
            capturePhysicsTransforms();
            m_scripts->fixedUpdate(kFixedDeltaSeconds);
            if (!m_running) {
                return;
            }
            // Physics takes the step in milliseconds, the scripts in seconds.
            m_physics->step(*m_scene, kFixedDeltaSeconds * 1000.0);
            if (!m_running) {
                return; // stopped from a collision callback
            }
            // The tolerance lets a step begin slightly early, so the difference can fall just
            // below zero and is held at 0.
            m_fixedAccumulator = std::max(0.0, m_fixedAccumulator - kFixedDeltaSeconds);
        }
        if (m_callbacks.onFrame) {
            m_callbacks.onFrame(interpolatedScene(), r);
        }
        // The scene is lent to the host only for the callback; clearing it lets go of the records
        // it shares with the live scene.
        m_interpolated = SceneData{};
    }

    m_input->endFrame();
    // onFrame may have stopped the game, so the request follows m_running.
    m_frameRequested = m_running;
}

// Systems are made in the order they refer to each other: physics, animation, audio and dialogue,
// then the scripts, which take references to all four, and last focus navigation, whose events go
// to the scripts. The hooks come first but read the members only when called, so they find systems
// made after them.
void GameRuntime::initialiseScene() {
    // Views made during this scene share one set of hooks into the runtime.
    auto hooks = std::make_shared<RuntimeEntityHooks>();
    hooks->onStructureChanged = [this] { markStructureChanged(); };
    hooks->teleport = [this](const std::string& id, zantu::Vector2 position) {
        return m_physics->teleport(id, position);
    };
    hooks->setVelocity = [this](const std::string& id, zantu::Vector2 velocity) {
        m_physics->setVelocity(id, velocity);
    };
    hooks->getVelocity = [this](const std::string& id) -> zantu::Vector2 { return m_physics->getVelocity(id); };
    hooks->playAudio = [this](const std::string& id) { m_audio->play(id); };
    hooks->playAnimation = [this](const std::string& id, const std::string& clip) { m_animations->play(id, clip); };
    hooks->stopAnimation = [this](const std::string& id) { m_animations->stop(id); };
    hooks->animator = [this](const std::string& id) -> std::optional<RuntimeAnimator> {
        if (AnimationSystem* system = m_animations->system()) {
            return RuntimeAnimator(*system, id);
        }
        return std::nullopt;
    };
    hooks->onEntitiesDestroyed = [this](const std::unordered_set<std::string>& ids) {
        m_audio->entitiesDestroyed(ids);
        m_scripts->entitiesDestroyed(ids);
    };
    hooks->onEntitiesCreated = [this](const std::vector<std::string>& ids) { m_audio->entitiesCreated(ids); };
    hooks->scriptKinds = scriptPropertyKindsOf(m_project.assets);
    m_hooks = std::move(hooks);

    const RuntimeLog logSink = [this](RuntimeLogLevel level, const std::string& message,
                                      const std::optional<ScriptSourceLocation>& location) {
        if (m_callbacks.onLog) {
            m_callbacks.onLog(level, message, location);
        }
    };
    const auto structureChanged = [this] { markStructureChanged(); };

    PhysicsWorldCallbacks collisions;
    collisions.onCollisionEnter = [this](const CollisionEvent& event) { m_scripts->onCollisionEnter(event); };
    collisions.onCollisionStay = [this](const CollisionEvent& event) { m_scripts->onCollisionStay(event); };
    collisions.onCollisionExit = [this](const CollisionEvent& event) { m_scripts->onCollisionExit(event); };
    // Physics is built and filled before the scripts exist, and on a switch it is freed after
    // them, so m_scripts can be null here; nothing hears collisions then.
    collisions.isHeard = [this](const std::string& entityId) {
        return m_scripts && m_scripts->hearsCollisions(entityId);
    };
    collisions.anyHeard = [this] { return m_scripts && m_scripts->hearsAnyCollisions(); };
    collisions.onWarning = [this](const std::string& message) { log(RuntimeLogLevel::Warning, message); };
    m_physics = make(m_options.systems.physics, &makePhysicsWorld,
                     PhysicsSetup{collisions, m_project.settings, m_project.assets});
    // Done at once and not left to the next frame, so bodies already exist when the scripts start
    // below.
    m_physics->rebuild(*m_scene);
    capturePhysicsTransforms();

    const zantu::Vector2 viewport =
        m_options.viewport.value_or(zantu::Vector2{m_project.settings.width, m_project.settings.height});
    const SceneSystemSetup setup{m_project, m_scene, *m_input, viewport, structureChanged, logSink, m_mixer.get()};
    m_animations = make(m_options.systems.animations, &makeAnimationSystem, setup);
    m_audio = make(
        m_options.systems.audio, [](const SceneSystemSetup&) { return makeNullAudio(); }, setup);
    // The mixer outlives the scene: this scene's players are its refresh target until the next switch.
    m_mixer->setRefreshCallback([this] { m_audio->refreshVolumes(); });
    m_dialogue = make(
        m_options.systems.dialogue,
        [this](const SceneSystemSetup& made) -> std::unique_ptr<RuntimeDialogue> {
            DialogueSetup dialogue;
            dialogue.scene = made.scene;
            dialogue.project = &m_project;
            dialogue.input = m_input->manager();
            dialogue.entity = [this](const std::string& id) { return entity(id); };
            dialogue.focus = [this](const std::string& id) {
                // Focus navigation is made after the dialogue system and freed before it, so it
                // may be null.
                if (m_uiFocus) {
                    m_uiFocus->focus(id);
                }
            };
            dialogue.structureChanged = [this] { markStructureChanged(); };
            return std::make_unique<DialogueSystem>(std::move(dialogue));
        },
        setup);
    m_scripts = make(
        m_options.systems.scripts, [](const ScriptSetup&) { return makeNullScripts(); },
        ScriptSetup{
            .project = m_project,
            .scene = m_scene,
            .physics = *m_physics,
            .input = *m_input,
            .time = m_time,
            .animations = *m_animations,
            .audio = *m_audio,
            .dialogue = *m_dialogue,
            .loadScene = [this](const std::string& target) { loadScene(target); },
            .reloadScene = [this] { reloadScene(); },
            .paused = [this] { return m_paused; },
            .pause = [this] { pause(); },
            .resume = [this] { resume(); },
            .structureChanged = structureChanged,
            .log = logSink,
            .save = m_save.get(),
            .mixer = m_mixer.get(),
        });
    auto render = [this](const std::optional<std::string>& focused, bool submitting) {
        if (m_callbacks.onUIFocusChanged) {
            m_callbacks.onUIFocusChanged(focused, submitting);
        }
    };
    // The two makers take different arguments, so make does not fit here: a host's maker gets the
    // setup and the render callback, while the runtime's own also needs a way to send UI events.
    m_uiFocus = m_options.systems.uiFocus ? m_options.systems.uiFocus(setup, render) : nullptr;
    if (!m_uiFocus) {
        m_uiFocus = makeUIFocusNavigation(
            setup, [this](const std::string& id, const std::string& type) { deliverUIEvent(id, type); }, render);
    }

    if (AnimationSystem* animations = m_animations->system()) {
        // The animation system gets a plain pointer to this object, so it has to live until
        // teardownScene sets the callbacks back to null.
        m_animationEvents = std::make_unique<ScriptAnimationEvents>(*m_scripts);
        animations->setCallbacks(m_animationEvents.get());
    }

    // Audio starts before the scripts, which may play sounds as soon as they start.
    m_audio->start();
    m_scripts->start();

    if (m_callbacks.onSceneLoaded) {
        m_callbacks.onSceneLoaded(m_scene->data());
    }
    if (m_callbacks.onAnimatorDebug) {
        m_callbacks.onAnimatorDebug(m_animations->snapshots());
    }
    if (m_callbacks.onFrame) {
        // Sent without blending, because no fixed step has run yet. The host gets a first picture
        // even before its first call to frame.
        m_callbacks.onFrame(m_scene->data(), 0);
    }
    log(RuntimeLogLevel::Info, "Scene " + m_scene->name() + " loaded");
}

// Focus and animation events are cut off first, so that none reach scripts already destroyed.
// Audio and physics go after the scripts, whose destroy handlers may still use them.
void GameRuntime::teardownScene() {
    if (m_uiFocus) {
        m_uiFocus->clear();
    }
    if (m_animations) {
        if (AnimationSystem* animations = m_animations->system()) {
            animations->setCallbacks(nullptr);
        }
    }
    if (m_scripts) {
        m_scripts->destroy();
    }
    if (m_audio) {
        m_audio->destroy();
    }
    if (m_mixer) {
        // The callback reads m_audio, while the mixer lives on, so it must not reach players that
        // are gone.
        m_mixer->setRefreshCallback({});
    }
    if (m_physics) {
        m_physics->destroy();
    }
}

void GameRuntime::switchScene() {
    // Taken off the queue before anything else, so an unknown name is not tried again on each
    // frame, and a request made by a script starting in the new scene waits for the next frame.
    const std::string target = std::move(*m_pendingScene);
    m_pendingScene.reset();
    const SceneData* scene = findSceneByIdOrName(m_project, target);
    // Checked before the teardown, so after a failed lookup the current scene plays on.
    if (scene == nullptr) {
        log(RuntimeLogLevel::Error, "Scene " + target + " was not found");
        return;
    }
    teardownScene();
    // Systems go before the scene they point at.
    m_uiFocus.reset();
    // From focus to physics this is the reverse of the order in initialiseScene, so the scripts
    // are gone before the systems they hold references to.
    m_scripts.reset();
    m_dialogue.reset();
    m_audio.reset();
    m_animations.reset();
    m_physics.reset();
    m_scene = std::make_shared<LiveScene>(*scene);
    // Cleared before initialiseScene, so that structure changes made by its starting scripts still
    // cause a rebuild. An accumulator carried over would start the new scene part way through a
    // step.
    m_structureDirty = false;
    m_fixedAccumulator = 0;
    m_captured.clear();
    initialiseScene();
}

// Stores where each body starts its blend. Static or disabled bodies and disabled transforms are
// left out and are drawn from the live scene.
void GameRuntime::capturePhysicsTransforms() {
    m_captured.clear();
    const SceneData& scene = m_scene->data();
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        const EntityPtr& entity = scene.entities[i];
        const auto* body = entity->component<Rigidbody2DComponent>();
        const auto* transform = entity->transform();
        if (body != nullptr && body->enabled && body->bodyType != "static" && transform != nullptr &&
            transform->enabled) {
            // Holding the entity pointer keeps the record alive, so its address cannot be reused
            // and the comparison in interpolatedScene cannot take a new entity for this one.
            m_captured.push_back({entity, i, transform->position, transform->rotation});
        }
    }
}

// Draws bodies between their captured and current transforms, which keeps motion even when frames
// and fixed steps do not line up. The live scene is not changed: moved entities are copied, and
// the others stay shared.
const SceneData& GameRuntime::interpolatedScene() {
    const SceneData& live = m_scene->data();
    if (m_captured.empty()) {
        return live;
    }
    // With 3.333 ms left over from a step of 16.667 ms, alpha is 0.2, so a body that went from x
    // 10 to x 15 is drawn at 11.
    const double alpha = std::clamp(m_fixedAccumulator / kFixedDeltaSeconds, 0.0, 1.0);
    bool replaced = false;
    for (const Captured& captured : m_captured) {
        std::size_t index = captured.index;
        // The saved index is tried first and confirmed by pointer; the lookup by id is needed only
        // when positions in the list have shifted.
        if (index >= live.entities.size() || live.entities[index] != captured.entity) {
            // Entities were added or removed since the capture; a removed one is simply not drawn.
            const auto found = live.indexOf(captured.entity->id);
            // Another record under the same id is a different entity and must not be blended from
            // the old one's position.
            if (!found || live.entities[*found] != captured.entity) {
                continue;
            }
            index = *found;
        }
        const EntityData& entity = *captured.entity;
        const TransformComponent* transform = entity.transform();
        if (transform == nullptr || !transform->enabled) {
            continue;
        }
        // A body that has not moved blends to itself; leaving it shared avoids copies for resting bodies.
        if (transform->position == captured.position && transform->rotation == captured.rotation) {
            continue;
        }
        // The scene is copied at the first body that moved, so when none has, the live scene
        // itself is returned.
        if (!replaced) {
            m_interpolated = live;
            // Entity order is unchanged, so the live id index serves the copy for the length of the frame.
            m_interpolated.cache.setIndex(live.cache.index());
            replaced = true;
        }
        auto blended = std::make_shared<TransformComponent>(*transform);
        blended->position = {captured.position.x + (transform->position.x - captured.position.x) * alpha,
                             captured.position.y + (transform->position.y - captured.position.y) * alpha};
        blended->rotation = captured.rotation + (transform->rotation - captured.rotation) * alpha;
        auto copy = std::make_shared<EntityData>(entity);
        for (ComponentPtr& component : copy->components) {
            // The copied entity still shares its components with the live one, so the pointer in
            // the copy's list is replaced and the shared transform is left unwritten. blended is
            // moved from here, hence the break.
            if (component.get() == transform) {
                component = std::move(blended);
                break;
            }
        }
        m_interpolated.entities.set(index, std::move(copy));
    }
    return replaced ? m_interpolated : live;
}

zantu::Vector2 GameRuntime::mouseToWorld(zantu::Vector2 pointer) const {
    const LiveScene& scene = *m_scene;
    const EntityData* cameraEntity = nullptr;
    const Camera2DComponent* camera = nullptr;
    // The first enabled primary camera in scene order wins. With none, centre keeps its default
    // and zoom stays 1.
    for (std::size_t i = 0; i < scene.size() && camera == nullptr; ++i) {
        const EntityData& entity = scene.at(i);
        const auto* candidate = entity.component<Camera2DComponent>();
        if (candidate != nullptr && candidate->enabled && candidate->primary) {
            cameraEntity = &entity;
            camera = candidate;
        }
    }
    zantu::Vector2 centre;
    double zoom = 1;
    if (camera != nullptr) {
        // A followed entity sets the centre in place of the camera; if it no longer exists, the
        // camera's own position is used.
        const EntityData* target = camera->followTargetId ? scene.find(*camera->followTargetId) : nullptr;
        centre = liveWorldTransform(scene, target != nullptr ? *target : *cameraEntity).position;
        // Keeps the division below from meeting zero, and a negative zoom from mirroring the
        // result.
        zoom = std::max(0.0001, camera->zoom);
    }
    // The fixed viewport comes first, then the surface's size, then the project's settings. A
    // surface with no width or height is ignored.
    zantu::Vector2 viewport{m_project.settings.width, m_project.settings.height};
    if (m_options.viewport) {
        viewport = *m_options.viewport;
    } else if (m_target != nullptr) {
        const SurfaceRect surface = m_target->surfaceRect();
        if (surface.width > 0 && surface.height > 0) {
            viewport = {surface.width, surface.height};
        }
    }
    // With a 1280 by 720 viewport, a centre of (100, 50) and zoom 2, the pointer (960, 360) lies
    // 320 pixels right of the middle and gives (260, 50).
    return {centre.x + (pointer.x - viewport.x / 2) / zoom, centre.y + (pointer.y - viewport.y / 2) / zoom};
}

} // namespace zantu::runtime
