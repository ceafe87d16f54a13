/*
 * Assembles the desktop host and carries out its start-up. The constructor builds the services
 * around one shared state and event bus and registers their commands; setup then either stores a
 * portable game in that state or opens a project named in the arguments. Failures end differently
 * by route: a portable game's error leaves setup, a project's error at start-up is kept in the
 * state, and one from a second launch is dropped.
 */
#include "lib/app/Host.h"

#include "lib/build/BuildService.h"

#include "lib/mcp/McpLiveBridge.h"
#include "lib/preview/GamePreviewService.h"

#include <QCoreApplication>

#include <exception>
#include <stdexcept>

namespace zantu::host {
namespace fs = std::filesystem;

bool isPortableGameFolder(const fs::path& folder) {
    std::error_code error;
    // The error_code overloads turn a missing or unreadable path into false, and a folder with one
    // of these names does not count.
    return fs::is_regular_file(folder / "project.json", error) &&
           fs::is_regular_file(folder / "build-config.json", error);
}

// `options` is moved from first, so everything after it reads m_options instead.
Host::Host(HostOptions options)
    : m_options(std::move(options)), m_projectFiles(m_state, m_events, m_options.paths, m_options.projectCheck),
      m_preview(std::make_unique<GamePreviewService>(m_state, m_events, m_windows, m_options.projectCheck)),
      m_mcpLive(std::make_unique<McpLiveBridge>(m_state, m_events, m_options.paths, m_options.projectCheck,
                                                QCoreApplication::applicationFilePath().toStdString())) {
    // setup calls the loader without testing it, so an empty one is filled in here.
    if (!m_options.loadPortableGame) {
        m_options.loadPortableGame = [](const HostPaths&) -> Json {
            throw std::runtime_error("This version of Zantu cannot play portable games yet.");
        };
    }
    registerCommands();
    // The Game Preview window reports its end to the editor however it was closed.
    m_windows.onDestroyed([this](const std::string& label) {
        if (label == kGamePreviewWindowLabel) {
            m_events.emitTo(kMainWindowLabel, events::kPreviewState, {{"state", "closed"}});
        }
    });
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
Host::~Host() = default;

void Host::registerCommands() {
    m_projectFiles.registerCommands(m_commands);
    m_preview->registerCommands(m_commands);
    // This BuildService ends with the statement, so its handlers must not refer back to it.
    BuildService(m_options.paths, m_options.projectCheck).registerCommands(m_commands);

    m_mcpLive->registerCommands(m_commands);
    m_commands.setHandler("desktop_platform", [this](Json) { return Json(m_options.platform); });
    m_commands.setHandler("get_portable_game", [this](Json) {
        // The record is taken out under the lock and turned into the answer after it; without a
        // portable game the answer is JSON null.
        const auto game = m_state.withLock([](DesktopStateFields& fields) { return fields.portableGame; });
        return game ? *game : Json();
    });
}

bool Host::isPortable() const {
    return isPortableGameFolder(m_options.paths.portableGame);
}

void Host::setup(const std::vector<std::string>& arguments) {
    if (isPortable()) {
        // Loaded before the lock is taken, so the state is not held during the load.
        Json game = m_options.loadPortableGame(m_options.paths);
        m_state.withLock([&](DesktopStateFields& fields) { fields.portableGame = std::move(game); });
        return;
    }
    try {
        openFirstProjectArgument(arguments);
    } catch (const std::exception& error) {
        // The editor still starts: its launcher shows why, as when its own Open fails, and offers the rest.
        m_state.withLock([&](DesktopStateFields& fields) { fields.openedProjectError = error.what(); });
    }
}

void Host::handleSecondLaunch(const LaunchRequest& request) {
    // The working directory is deliberately unused: a relative path from another start is never opened.
    try {
        openFirstProjectArgument(request.arguments);
    } catch (const std::exception&) {
        // A second launch whose project cannot be opened changes nothing and shows nothing.
    }
}

void Host::openFirstProjectArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Unsupported arguments are skipped. Only the first supported one is tried: if it fails,
        // later ones are not.
        if (isSupportedProjectPath(argument)) {
            try {
                m_projectFiles.openFromPath(argument);
            } catch (const std::exception& error) {
                throw std::runtime_error("Could not open " + argument + ": " + error.what());
            }
            return;
        }
    }
}

} // namespace zantu::host
