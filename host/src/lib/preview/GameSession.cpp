/*
 * Runs one game on a view, joining the runtime, which advances the scene, to a drawer, which
 * pictures it. The view calls renderFrame, which makes the drawer if there is none, brings it up
 * to date with a full render where needed, lets the runtime advance a frame and then draws.
 * Runtime callbacks patch the drawer or rebuild its picture. m_booting holds those callbacks off
 * until the first full render, and m_rendering keeps full renders from nesting.
 */
#include "lib/preview/GameSession.h"

#include "lib/core/HostPaths.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/save/SaveStore.h"
#include "runtime/scripting/system/ScriptSystem.h"

#include <exception>

namespace zantu::host {

runtime::RuntimeSystemFactories gameWindowSystems() {
    runtime::RuntimeSystemFactories systems;
    // Scripts run under the script system's time limit, so a runaway loop is stopped and reported instead of
    // freezing the window.
    systems.scripts = runtime::makeScriptSystemFactory();
    // Sound plays through the default device; without one the game is silent.
    systems.audio = runtime::makeAudioSystemFactory(runtime::openAudioOutput());
    // Each game's saves persist in its own file of the app data folder.
    if (const auto appData = HostPaths::userAppData()) {
        systems.saveBackend = runtime::fileSaveBackendFactory(*appData);
    }
    return systems;
}

GameSession::GameSession(GameView& view, ProjectPtr project, Vector2 logicalSize, GameSessionOptions options)
    : m_view(view), m_project(std::move(project)), m_logicalSize(logicalSize), m_options(std::move(options)) {
    const SceneData* scene = m_project->activeScene();
    // Checked before the runtime is made, since its start scene is taken from this pointer.
    if (scene == nullptr) {
        throw runtime::RuntimeError("The project has no scenes");
    }
    runtime::GameRuntimeCallbacks callbacks;
    callbacks.onFrame = [this](const SceneData& current, double delta) { onFrame(current, delta); };
    callbacks.onSceneLoaded = [this](const SceneData& current) { onSceneLoaded(current); };
    callbacks.onUIFocusChanged = [this](const std::optional<std::string>& focused, bool submitting) {
        if (m_drawer) {
            m_drawer->setUIFocus(focused, submitting);
        }
    };
    callbacks.onUIPointer = [this](runtime::UIPointerPhase phase, Vector2 position, int pointerId, bool touch) {
        if (m_drawer) {
            m_drawer->uiPointer(phase, position, pointerId, touch);
            // The cursor is touched just when the answer changes, not on each pointer event.
            const bool hand = m_drawer->wantsPointerCursor();
            if (hand != m_pointingHand) {
                m_pointingHand = hand;
                m_view.setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
            }
        }
    };
    callbacks.onLog = [this](runtime::RuntimeLogLevel level, const std::string& message,
                             const std::optional<runtime::ScriptSourceLocation>& at) {
        // logAt wins when both callbacks are set, as the preview window sets them, so a message is
        // not reported twice.
        if (m_options.logAt) {
            m_options.logAt(level, m_options.logPrefix + message, at);
        } else if (m_options.log) {
            m_options.log(level, m_options.logPrefix + message);
        }
    };
    callbacks.onAnimatorDebug = m_options.animatorDebug;
    runtime::GameRuntimeOptions runtimeOptions;
    runtimeOptions.viewport = logicalSize;
    // Frames are stamped with the view's clock, so the runtime measures pauses on the same clock.
    runtimeOptions.clock = [&view] { return view.clockMs(); };
    runtimeOptions.systems = m_options.systems;
    m_runtime =
        std::make_unique<runtime::GameRuntime>(*m_project, scene->id, std::move(callbacks), std::move(runtimeOptions));
}

GameSession::~GameSession() {
    // stop() has to come first: it ends the view's animation only while this session is still the
    // view's client.
    stop();
    m_view.setClient(nullptr);
}

void GameSession::start() {
    m_view.setLogicalSize(m_logicalSize);
    m_view.setClient(this);
    // Set before the runtime starts, so scene and frame callbacks raised during start() are
    // ignored; the first renderFrame draws the scene as it then stands.
    m_booting = true;
    m_runtime->start(&m_view);
    m_view.setAnimating(true);
}

void GameSession::stop() {
    // Both steps are conditional, so a second stop, such as the destructor's after an explicit
    // one, does not stop the runtime again.
    if (m_runtime->running()) {
        m_runtime->stop();
    }
    if (m_view.client() == this) {
        m_view.setAnimating(false);
    }
}

void GameSession::pause() {
    m_runtime->pause();
}

void GameSession::resume() {
    m_runtime->resume();
}

bool GameSession::paused() const {
    return m_runtime->paused();
}

void GameSession::setTouchControlsPreview(bool visible) {
    m_runtime->setTouchControlsPreview(visible);
    m_view.update();
}

void GameSession::renderFrame(double timestampMs, gfx::Canvas& canvas, const gfx::FrameTarget& target) {
    // A drawer is built for one resolution. When the target goes from 1.0 to 2.0, say, it is
    // discarded and a new one is made below.
    if (m_drawer && m_drawerResolution != target.resolution) {
        m_drawer.reset();
    }
    // The drawer is made here rather than in the constructor because it needs the canvas's device.
    if (!m_drawer) {
        try {
            const auto onUIEvent = [this](const std::string& entityId, const std::string& type) {
                m_runtime->dispatchUIEvent(entityId, type);
            };
            const auto warn = [this](const std::string& message) {
                if (m_options.warn) {
                    m_options.warn(m_options.logPrefix + message);
                }
            };
            const GameSceneDrawerSetup setup{canvas.device(), *m_project, m_logicalSize, onUIEvent, target.resolution,
                                             warn};
            m_drawer = m_options.drawers(setup);
            m_drawerResolution = target.resolution;
        } catch (const std::exception& error) {
            reportRenderFailure(error.what());
        }
        // Reached when the factory threw or returned null. The target is cleared and the runtime
        // does not advance in this call; the next call tries to make the drawer again.
        if (!m_drawer) {
            canvas.begin(target, gfx::Color::transparent());
            canvas.end();
            return;
        }
        // A drawer made after booting starts with no picture of the current scene, so it needs a
        // full render. While booting, the branch below does that anyway.
        m_needsFullRender = !m_booting;
    }
    if (m_booting) {
        // The first picture is a full render of the scene the runtime started with.
        fullRender(m_runtime->getScene());
        m_booting = false;
    } else if (m_needsFullRender) {
        fullRender(m_runtime->getScene());
    }
    // The runtime advances before the draw, so changes it passes to the drawer appear in this same
    // picture. If the frame throws, the error is logged and the drawer still draws what it has.
    if (m_runtime->running() && m_runtime->frameRequested()) {
        try {
            m_runtime->frame(timestampMs);
        } catch (const std::exception& error) {
            if (m_options.log) {
                m_options.log(runtime::RuntimeLogLevel::Error, m_options.logPrefix + error.what());
            }
        }
    }
    m_drawer->draw(canvas, target);
}

void GameSession::releaseGraphics() {
    // The runtime and its scene are kept; the next renderFrame makes a new drawer and renders the
    // scene in full.
    m_drawer.reset();
}

void GameSession::onFrame(const SceneData& scene, double deltaSeconds) {
    // Nothing is lost by returning without a drawer or while booting, as a full render follows in
    // both cases.
    if (m_booting || m_rendering || !m_drawer) {
        return;
    }
    bool patched = false;
    try {
        patched = m_drawer->patch(scene, deltaSeconds);
    } catch (const std::exception& error) {
        reportRenderFailure(error.what());
        // A patch that throws is reported and not followed by a full render; returning false is
        // what asks for one.
        return;
    }
    if (!patched) {
        fullRender(scene);
    }
}

void GameSession::onSceneLoaded(const SceneData& scene) {
    if (m_booting || !m_drawer) {
        return;
    }
    fullRender(scene);
}

void GameSession::fullRender(const SceneData& scene) {
    // One full render at a time; a request made during one (from inside the drawer) is dropped.
    if (m_rendering) {
        return;
    }
    m_rendering = true;
    // Cleared before the attempt, so a failing render is not repeated on each frame; a later scene
    // load or refused patch tries again.
    m_needsFullRender = false;
    try {
        m_drawer->fullRender(scene);
    } catch (const std::exception& error) {
        reportRenderFailure(error.what());
    }
    // Reached after a caught failure as well, so one failed render does not block later ones.
    m_rendering = false;
}

void GameSession::reportRenderFailure(const std::string& message) {
    if (m_options.renderFailed) {
        // An exception with an empty text still gives the receiver something to show.
        m_options.renderFailed(message.empty() ? "Render failed" : message);
    }
}

} // namespace zantu::host
