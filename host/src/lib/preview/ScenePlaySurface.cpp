#include "lib/preview/ScenePlaySurface.h"

#include "lib/preview/GameShell.h"
#include "shared/utils/runtimeViewport.h"

#include <utility>

namespace zantu::host {
namespace {

editor::ConsoleLevel consoleLevel(runtime::RuntimeLogLevel level) {
    switch (level) {
    case runtime::RuntimeLogLevel::Warning:
        return editor::ConsoleLevel::Warning;
    case runtime::RuntimeLogLevel::Error:
        return editor::ConsoleLevel::Error;
    case runtime::RuntimeLogLevel::Info:
        break;
    }
    return editor::ConsoleLevel::Info;
}

} // namespace

ScenePlaySurface::ScenePlaySurface(const editor::PlaySurfaceSetup& setup, GameSessionOptions options)
    : m_shell(new GameShell()) {
    m_shell->setObjectName(QStringLiteral("scenePlaySurface"));
    m_shell->setBackground(gameBackground(setup.project->settings.backgroundColor));
    const auto log = setup.log;
    options.log = [log](runtime::RuntimeLogLevel level, const std::string& message) {
        if (log) {
            log(consoleLevel(level), message);
        }
    };
    options.warn = [log](const std::string& message) {
        if (log) {
            log(editor::ConsoleLevel::Warning, message);
        }
    };
    GameShell* shell = m_shell;
    options.renderFailed = [log, shell](const std::string& message) {
        shell->showStatus(QString::fromStdString(message), true);
        if (log) {
            log(editor::ConsoleLevel::Error, message);
        }
    };
    try {
        m_session = std::make_unique<GameSession>(m_shell->view(), setup.project, runtimeViewport(*setup.project),
                                                  std::move(options));
        m_session->start();
    } catch (...) {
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
    m_shell->view().update();
}

void ScenePlaySurface::setTouchControlsPreview(bool visible) {
    m_session->setTouchControlsPreview(visible);
}

editor::PlaySurfaceFactory scenePlaySurfaceFactory() {
    return [](const editor::PlaySurfaceSetup& setup) -> std::unique_ptr<editor::PlaySurface> {
        GameSessionOptions options;
        options.logPrefix = "";
        return std::make_unique<ScenePlaySurface>(setup, std::move(options));
    };
}

} // namespace zantu::host
