#include "lib/app/runDesktop.h"

#include "lib/app/Host.h"
#include "lib/bridge/DesktopBridge.h"
#include "lib/bridge/NativeDialogs.h"
#include "lib/storage/KeyValueStorage.h"
#include "lib/ui/MainWindow.h"
#include "lib/ui/uiFace.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

namespace zantu::host {
namespace {

std::string projectDisplayName(const Json& fileResult) {
    const Json project = fileResult.is_object() ? fileResult.value("project", Json()) : Json();
    return textField(project, "name").value_or("Untitled project");
}

std::unique_ptr<KeyValueStorage> openStorage(const HostPaths& paths) {
    try {
        return std::make_unique<KeyValueStorage>(paths.requireLocalData() / KeyValueStorage::kFileName);
    } catch (const std::exception& error) {
        // The editor still works without it; it just forgets which file each project belongs to.
        std::cerr << "Zantu: the local storage is unavailable: " << error.what() << '\n';
        return nullptr;
    }
}

/// Everything that lives while the event loop runs.
struct Session {
    std::unique_ptr<Host> host;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<KeyValueStorage> storage;
    std::unique_ptr<QtNativeDialogs> dialogs;
    std::unique_ptr<DesktopBridge> bridge;

    ~Session() {
        // The bridge listens to the host; it goes first.
        bridge.reset();
    }
};

void startEditorFace(Session& session, bool withBridge) {
    MainWindow& window = *session.window;
    if (!withBridge) {
        window.setBridgeState("Desktop bridge: off (started with --no-desktop)");
        return;
    }
    session.storage = openStorage(session.host->paths());
    session.dialogs = std::make_unique<QtNativeDialogs>(&window);
    session.bridge = std::make_unique<DesktopBridge>(session.host->commands(), session.host->events(), *session.dialogs,
                                                     PathMemory(session.storage.get()));
    DesktopBridge& bridge = *session.bridge;
    bridge.onProjectFileOpened([&window](const Json& fileResult) { window.setProjectName(projectDisplayName(fileResult)); });
    window.setBridgeState("Desktop bridge: installing");
    bridge.install([&window, &bridge](const CommandResult& installed) {
        if (!installed.ok()) {
            window.setBridgeState("Desktop bridge failed: " + *installed.error);
            return;
        }
        window.setBridgeState("Desktop bridge: ready (" + bridge.platform() + ")");
        bridge.consumeOpenedProject([&window](const CommandResult& opened) {
            if (!opened.ok()) {
                window.setBridgeState("Desktop bridge: the project could not be opened: " + *opened.error);
            } else if (!opened.value.is_null()) {
                window.setProjectName(projectDisplayName(opened.value));
            }
        });
    });
}

int run(QApplication& app, const std::vector<std::string>& arguments, bool withBridge) {
    Session session;
    HostOptions options;
    options.paths = HostPaths::forCurrentProcess();
    session.host = std::make_unique<Host>(std::move(options));
    Host& host = *session.host;

    if (!host.isPortable() && withBridge) {
        session.instance = std::make_unique<SingleInstance>(SingleInstance::defaultServerName());
        const LaunchRequest request{arguments, QDir::currentPath().toStdString()};
        const auto role =
            session.instance->start(request, [&host](const LaunchRequest& later) { host.handleSecondLaunch(later); });
        if (role == SingleInstance::Role::HandedOver) {
            return 0;
        }
    }

    session.window = std::make_unique<MainWindow>();
    host.windows().add(kMainWindowLabel, session.window.get());
    host.setup(arguments);

    const CommandResult portableGame = host.commands().invoke("get_portable_game", Json::object());
    switch (chooseUiFace(kMainWindowLabel, false, portableGame)) {
    case UiFace::StandaloneGame:
        session.window->setProjectName(projectDisplayName(portableGame.value));
        session.window->setBridgeState("Portable game");
        break;
    case UiFace::GamePreview:
    case UiFace::Editor:
        startEditorFace(session, withBridge);
        break;
    }
    session.window->show();
    return app.exec();
}

} // namespace

int runDesktop(int argc, char** argv) {
    // Taken before QApplication removes the options it understands: the setup step walks them all.
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool withBridge = std::find(arguments.begin(), arguments.end(), "--no-desktop") == arguments.end();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kProductVersion));
    try {
        return run(app, arguments, withBridge);
    } catch (const std::exception& error) {
        std::cerr << kStartupFailurePrefix << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::host
