/*
 * Plays the stored preview project in a widget and restarts it on request. Construction subscribes
 * to the preview events and queues a first reload, so nothing is fetched until the event loop
 * runs. Each reload drops the old session, fetches and parses the project, then builds and starts
 * a new session on the shell's view. Messages from the session and from failed reloads pass
 * through writeConsole, which feeds the local list, the error output and the main window.
 */
#include "lib/preview/GamePreviewWindow.h"

#include "engine/project/ProjectStorage.h"
#include "lib/preview/previewConsole.h"
#include "shared/utils/runtimeViewport.h"

#include <QVBoxLayout>

#include <exception>
#include <iostream>
#include <stdexcept>

namespace zantu::host {

GamePreviewWindow::GamePreviewWindow(HostCommands& commands, HostEvents& events, GameSessionOptions options)
    : m_commands(commands), m_events(events), m_options(std::move(options)), m_shell(new GameShell(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The editor's Play, Pause and Stop keys also act while this window has the focus.
    setProperty("zantuPlayControls", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    m_shell->showStatus(QString::fromUtf8(kLoadingText));

    m_listeners.push_back(
        m_events.listen(kGamePreviewWindowLabel, events::kPreviewReload, [this](const Json&) { reload(); }));
    m_listeners.push_back(
        m_events.listen(kGamePreviewWindowLabel, events::kPreviewControl, [this](const Json& payload) {
            // Control events are dropped between games: a pause sent during loading isn't
            // remembered for the session that follows.
            if (!m_session) {
                return;
            }
            // A payload that is not an object, or has no `paused`, resumes the game.
            if (payload.is_object() && payload.value("paused", false) == true) {
                m_session->pause();
            } else {
                m_session->resume();
                m_shell->view().setFocus(Qt::OtherFocusReason);
            }
        }));
    m_listeners.push_back(
        m_events.listen(kGamePreviewWindowLabel, events::kPreviewTouchControls, [this](const Json& payload) {
            if (m_session && payload.is_object()) {
                m_session->setTouchControlsPreview(payload.value("visible", false) == true);
            }
        }));
    // The window's face boots once it is up, as a page would after loading.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

GamePreviewWindow::~GamePreviewWindow() {
    // The listeners capture this window, so they are removed before anything they use is torn
    // down.
    for (const HostEvents::ListenerId id : m_listeners) {
        m_events.unlisten(id);
    }
    // Done here rather than left to member destruction: the session's callbacks write to
    // m_console, which is declared after m_session and would be destroyed before it.
    tearDown();
}

void GamePreviewWindow::reload() {
    // A reload asked for from inside a running one sets a flag instead of nesting. Requests merge:
    // three made during one run cause a single further run, so m_reloadsDone rises by 2 in all.
    if (m_reloading) {
        m_reloadQueued = true;
        return;
    }
    m_reloading = true;
    do {
        // Cleared before the run, so a request made during it is seen by the loop condition.
        m_reloadQueued = false;
        runReload();
        ++m_reloadsDone;
    } while (m_reloadQueued);
    m_reloading = false;
}

void GamePreviewWindow::runReload() {
    m_shell->showStatus(QString::fromUtf8(kLoadingText));
    // The old session must be gone before the next is made: its destructor clears the view's
    // client without checking whose it is, which would disconnect a newer session on the same
    // view.
    tearDown();
    try {
        const CommandResult fetched = m_commands.invoke("get_game_preview_project", Json::object());
        if (!fetched.ok()) {
            throw std::runtime_error(*fetched.error);
        }
        ProjectPtr project = ProjectStorage::parseDocument(fetched.value);
        // The viewport and background are read while `project` is still held here; it is moved
        // into the session below.
        const Vector2 viewport = runtimeViewport(*project);
        m_shell->setBackground(gameBackground(project->settings.backgroundColor));

        // A copy, so m_options keeps the caller's settings for later reloads.
        GameSessionOptions options = m_options;
        options.logPrefix = kLogPrefix;
        options.logAt = [this](runtime::RuntimeLogLevel level, const std::string& message,
                               const std::optional<runtime::ScriptSourceLocation>& at) {
            writeConsole(level, message, at);
        };
        options.log = [this](runtime::RuntimeLogLevel level, const std::string& message) {
            writeConsole(level, message);
        };
        // A render failure shows its text but leaves the session in place, unlike a failed start,
        // which discards it.
        options.renderFailed = [this](const std::string& message) {
            m_shell->showStatus(QString::fromStdString(message), true);
            writeConsole(runtime::RuntimeLogLevel::Error, message);
        };
        options.warn = [this](const std::string& message) {
            writeConsole(runtime::RuntimeLogLevel::Warning, message);
            m_shell->showWarning(QString::fromStdString(message));
        };
        m_session = std::make_unique<GameSession>(m_shell->view(), std::move(project), viewport, std::move(options));
        m_session->start();
        m_shell->hideStatus();
        m_shell->view().setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& error) {
        // start() may throw after m_session was assigned; dropping it keeps session() null after a
        // failed reload.
        tearDown();
        const std::string message = *error.what() != '\0' ? error.what() : "Game Preview could not start";
        m_shell->showStatus(QString::fromStdString(message), true);
        writeConsole(runtime::RuntimeLogLevel::Error, message);
        return;
    }
    // The touch controls flag outlives preview windows; a failure to read it is ignored.
    const CommandResult touch = m_commands.invoke("get_game_preview_touch_controls", Json::object());
    if (touch.ok() && touch.value.is_boolean() && m_session) {
        m_session->setTouchControlsPreview(touch.value.get<bool>());
    }
}

void GamePreviewWindow::tearDown() {
    m_session.reset();
}

void GamePreviewWindow::writeConsole(runtime::RuntimeLogLevel level, const std::string& message,
                                     const std::optional<runtime::ScriptSourceLocation>& at) {
    const std::string levelName(runtime::logLevelName(level));
    m_console.push_back(levelName + ": " + message);
    std::cerr << levelName << ' ' << message << '\n';
    // The editor's console names the preview as the source, so the prefix is left out there.
    const std::string_view prefix = kLogPrefix;
    // "[Zantu Preview] Ready" is sent as "Ready"; a reload failure carries no prefix and is sent
    // unchanged.
    const std::string plain = message.starts_with(prefix) ? message.substr(prefix.size()) : message;
    m_events.emitTo(kMainWindowLabel, events::kPreviewMessage, previewMessagePayload(level, plain, at));
}

} // namespace zantu::host
