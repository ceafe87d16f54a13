/*
 * Hosts one game run inside the editor: a shell widget and a session that plays on the shell's
 * view. The constructor first wires the session's callbacks, which turn runtime messages, render
 * failures and animator states into the editor's own types, and then creates and starts the
 * session. The session works on the shell's view, so it is torn down before the shell, both in the
 * destructor and after a failed start. Pausing acts on the game and on the view's frame loop
 * together.
 */
#include "lib/preview/ScenePlaySurface.h"

#include "lib/preview/GameShell.h"
#include "lib/preview/previewConsole.h"
#include "runtime/animation/AnimationSystem.h"
#include "shared/utils/runtimeViewport.h"

#include <optional>
#include <utility>
#include <variant>

namespace zantu::host {
namespace {

/// The animators' states as the editor keeps them; a snapshot names its clip, the editor wants its id.
std::shared_ptr<const editor::AnimatorDebugMap> animatorDebugMap(const ProjectData& project,
                                                                 const runtime::AnimatorSnapshots& snapshots) {
    auto states = std::make_shared<editor::AnimatorDebugMap>();
    for (const AnimatorSnapshot& snapshot : snapshots) {
        editor::AnimatorDebugState state;
        state.stateName = snapshot.currentState.value_or("");
        state.stateId = snapshot.currentStateId;
        if (snapshot.currentAnimation) {
            for (const AnimationClipPtr& clip : project.animations) {
                // Matched by name, and the first clip of that name wins; without a match clipId
                // keeps its default.
                if (clip && clip->name == *snapshot.currentAnimation) {
                    state.clipId = clip->id;
                    break;
                }
            }
        }
        state.frame = snapshot.frame;
        state.normalizedTime = snapshot.normalizedTime;
        state.speed = snapshot.speed;
        for (const auto& [name, value] : snapshot.parameters) {
            state.parameters[name] = std::visit([](auto v) { return Json(v); }, value);
        }
        states->emplace(snapshot.entityId, std::move(state));
    }
    return states;
}

} // namespace

ScenePlaySurface::ScenePlaySurface(const editor::PlaySurfaceSetup& setup, GameSessionOptions options)
    : m_shell(new GameShell()) {
    m_shell->setObjectName(QStringLiteral("scenePlaySurface"));
    m_shell->setBackground(gameBackground(setup.project->settings.backgroundColor));
    // Copied so that the callbacks do not depend on setup, which is only a reference to the
    // caller's object.
    const auto log = setup.log;
    const auto say = [log](editor::ConsoleLevel level, const std::string& message) {
        if (log) {
            log(level, message, std::nullopt);
        }
    };
    options.logAt = [log](runtime::RuntimeLogLevel level, const std::string& message,
                          const std::optional<runtime::ScriptSourceLocation>& at) {
        if (log) {
            log(consoleLevel(level), message, at ? std::optional(consoleLocation(*at)) : std::nullopt);
        }
    };
    options.log = [say](runtime::RuntimeLogLevel level, const std::string& message) {
        say(consoleLevel(level), message);
    };
    options.warn = [say](const std::string& message) { say(editor::ConsoleLevel::Warning, message); };
    GameShell* shell = m_shell;
    options.renderFailed = [say, shell](const std::string& message) {
        shell->showStatus(QString::fromStdString(message), true);
        say(editor::ConsoleLevel::Error, message);
    };
    if (setup.animatorDebug) {
        options.animatorDebug = [this, project = setup.project,
                                 report = setup.animatorDebug](const runtime::AnimatorSnapshots& snapshots) {
            // The inspector reads these as a person would: ten times a second is plenty.
            const double now = m_shell->view().clockMs();
            // After a report at 1000 ms, a call at 1050 is dropped and one at 1100 passes. A
            // negative last time lets a report through whatever the clock says.
            if (m_lastAnimatorDebugMs >= 0 && now - m_lastAnimatorDebugMs < 100) {
                return;
            }
            m_lastAnimatorDebugMs = now;
            report(animatorDebugMap(*project, snapshots));
        };
    }
    try {
        m_session = std::make_unique<GameSession>(m_shell->view(), setup.project, runtimeViewport(*setup.project),
                                                  std::move(options));
        m_session->start();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the cleanup is repeated
        // here in the same order, and the caller gets the original exception.
        m_session.reset();
        delete m_shell;
        throw;
    }
}

ScenePlaySurface::~ScenePlaySurface() {
    // The session stops the game and lets go of the view before the view goes.
    m_session.reset();
    delete m_shell;
}

QWidget* ScenePlaySurface::widget() {
    // The caller borrows this widget; the surface deletes it in its destructor.
    return m_shell;
}

void ScenePlaySurface::setPaused(bool paused) {
    if (paused) {
        m_session->pause();
    } else {
        m_session->resume();
    }
    // A paused game is not redrawn at every display refresh: the last picture stays.
    m_shell->view().setAnimating(!paused);
    // Switching the loop off requests no repaint, so a pause gets its one further paint from here.
    m_shell->view().update();
}

void ScenePlaySurface::setTouchControlsPreview(bool visible) {
    m_session->setTouchControlsPreview(visible);
}

editor::PlaySurfaceFactory scenePlaySurfaceFactory() {
    // Each call builds and starts a new run; an exception from the constructor reaches the caller.
    return [](const editor::PlaySurfaceSetup& setup) -> std::unique_ptr<editor::PlaySurface> {
        GameSessionOptions options;
        options.logPrefix = "";
        return std::make_unique<ScenePlaySurface>(setup, std::move(options));
    };
}

} // namespace zantu::host
