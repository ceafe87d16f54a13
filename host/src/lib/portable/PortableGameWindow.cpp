/*
 * Shows a portable game in a bare window that holds nothing but a game shell. configure shapes the
 * window, and boot turns a loaded game record into a running GameSession drawing on the shell's
 * view. Errors, warnings and log lines from the session come back through callbacks that write to
 * the console list and, for failures and warnings, to the shell as well. The window owns the
 * session, and boot may be called again to replace it.
 */
#include "lib/portable/PortableGameWindow.h"

#include "engine/project/ProjectStorage.h"
#include "shared/utils/runtimeViewport.h"

#include <QVBoxLayout>

#include <exception>
#include <iostream>

namespace zantu::host {

PortableGameWindow::PortableGameWindow(GameSessionOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_shell(new GameShell(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    setPalette(QPalette(QColor(15, 18, 16)));
    setAutoFillBackground(true);
    m_shell->showStatus(QString::fromUtf8(kLoadingText));
}

// The explicit reset also matters for m_console: it is declared after m_session, so it would be
// destroyed first, while the session's callbacks write to it.
PortableGameWindow::~PortableGameWindow() {
    // The game stops before the view it draws on goes.
    m_session.reset();
}

void PortableGameWindow::configure(const PortableWindowOptions& options) {
    setMinimumSize(0, 0);
    resize(options.width, options.height);
    if (!options.resizable) {
        setFixedSize(options.width, options.height);
    }
    setWindowTitle(QString::fromStdString(options.title));
    m_fullscreen = options.fullscreen;
    if (m_fullscreen) {
        // Adding the flag keeps the other window states, and setting the state does not show the
        // window by itself.
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

// A missing "project" or "buildOptions" key makes at() throw, so it ends in the same handler as a
// project that cannot be parsed or a session that cannot start.
void PortableGameWindow::boot(const Json& portableGame) {
    m_session.reset();
    m_shell->showStatus(QString::fromUtf8(kLoadingText));
    try {
        ProjectPtr project = ProjectStorage::parseDocument(portableGame.at("project"));
        m_shell->setBackground(gameBackground(project->settings.backgroundColor));
        Vector2 viewport = runtimeViewport(*project);
        const Json& build = portableGame.at("buildOptions");
        // Both sizes must be numbers: a width of 800 without a height leaves the project's own
        // viewport untouched. The is_object test comes first because value() throws on other JSON
        // types.
        if (build.is_object() && build.value("width", Json()).is_number() &&
            build.value("height", Json()).is_number()) {
            viewport = {build["width"].get<double>(), build["height"].get<double>()};
        }
        const Json target = build.is_object() ? build.value("target", Json()) : Json();
        m_shell->view().setBuildTarget(target.is_string() ? target.get<std::string>() : std::string());
        // Works on a copy, so m_options stays as given for the next boot. The three callbacks set
        // below replace those of the caller; they capture this, which is valid because the window
        // owns the session.
        GameSessionOptions options = m_options;
        options.logPrefix = "[Zantu] ";
        options.log = [this](runtime::RuntimeLogLevel level, const std::string& message) {
            writeConsole(std::string(runtime::logLevelName(level)), message);
        };
        options.renderFailed = [this](const std::string& message) {
            m_shell->showStatus(QString::fromStdString(message), true);
            writeConsole("error", message);
        };
        options.warn = [this](const std::string& message) {
            writeConsole("warning", message);
            m_shell->showWarning(QString::fromStdString(message));
        };
        // The project is moved away here, so the background and viewport have to be read from it
        // before this point.
        m_session = std::make_unique<GameSession>(m_shell->view(), std::move(project), viewport, std::move(options));
        m_session->start();
        m_shell->hideStatus();
        m_shell->view().setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& error) {
        m_session.reset();
        // An exception with an empty message would leave a blank status line, so a general text
        // takes its place.
        const std::string message = *error.what() != '\0' ? error.what() : "Game startup failed";
        m_shell->showStatus(QString::fromStdString(message), true);
        writeConsole("error", message);
    }
}

void PortableGameWindow::writeConsole(const std::string& level, const std::string& message) {
    m_console.push_back(level + ": " + message);
    std::cerr << level << ' ' << message << '\n';
}

} // namespace zantu::host
