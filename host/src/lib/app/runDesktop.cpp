/*
 * Starts the desktop program and holds everything it needs until the event loop ends. Control runs
 * from runDesktop, which creates the application object, to run, which builds a Session step by
 * step and then picks the face of the main window. The editor face opens storage, creates the
 * store and calls showShell, either at once without the bridge or from the bridge's install reply.
 * The callbacks made on the way capture the Session by reference, so it has to stay in place until
 * the loop has returned. Its destructor then takes the parts down in a fixed order, because many
 * of them hold plain references to one another.
 */
#include "lib/app/runDesktop.h"

#include "editor/build/BuildWindow.h"
#include "editor/launcher/projectTemplates.h"
#include "editor/mcp/McpLiveButton.h"
#include "editor/mcp/McpLiveSync.h"
#include "editor/mcp/McpSetupDialog.h"
#include "editor/shell/EditorApplication.h"
#include "editor/shell/EditorShell.h"
#include "editor/theme/theme.h"
#include "lib/app/Host.h"
#include "lib/bridge/DesktopBridge.h"
#include "lib/bridge/NativeDialogs.h"
#include "lib/build/DesktopBuildBridge.h"
#include "lib/files/assetFiles.h"
#include "lib/mcp/DesktopMcpLive.h"
#include "lib/preview/ScenePlaySurface.h"
#include "lib/preview/previewConsole.h"
#include "lib/storage/KeyValueStorage.h"
#include "lib/ui/EditorBridgeAdapter.h"
#include "lib/ui/MainWindow.h"
#include "lib/ui/uiFace.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"
#include "shared/types/project.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

namespace zantu::host {
namespace {

// Null is the only sign of failure, so callers must test the result. Each call opens a connection
// of its own to the same file, which is how the recovery snapshots get a second one.
std::unique_ptr<KeyValueStorage> openStorage(const HostPaths& paths) {
    try {
        return std::make_unique<KeyValueStorage>(paths.requireLocalData() / KeyValueStorage::kFileName);
    } catch (const std::exception& error) {
        // The editor still works without it: the workspace then lives in memory for this session.
        std::cerr << "Zantu: the local storage is unavailable: " << error.what() << '\n';
        return nullptr;
    }
}

/// The open project as the build window reads it: the store's project, unsaved changes included.
class StoreBuildContext final : public editor::BuildEditorContext {
public:
    explicit StoreBuildContext(editor::EditorStore& store) : m_store(store) {}

    // The project is written out afresh on each call, so a build started after an edit sees that
    // edit without a save.
    Json project() const override { return writeProject(*m_store.getState().project); }

    // A throw while looking up the active scene counts as having no active scene, so the build
    // window gets an empty optional instead of an exception.
    std::optional<std::string> activeSceneName() const override {
        try {
            return m_store.getState().activeScene()->name;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Only the exact text "error" gives an error entry; every other level, "warning" for example,
    // is listed as Info.
    void addConsole(const std::string& level, const std::string& message, const std::string& source) override {
        m_store.addConsole(level == "error" ? editor::ConsoleLevel::Error : editor::ConsoleLevel::Info, message,
                           source);
    }

private:
    // Borrowed: the store must outlive this object, which is why the Session destructor resets
    // buildContext before store.
    editor::EditorStore& m_store;
};

/// Everything that lives while the event loop runs, destroyed in the reverse order of its use.
struct Session {
    // Members the destructor does not reset itself go afterwards in reverse order of declaration.
    // That removes the storage adapters before the connections they wrap, and the host last, so
    // the order of these lines matters.
    std::unique_ptr<Host> host;
    // Its launch callback holds a reference to the host, so it must stay declared after the host
    // to be destroyed before it.
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<KeyValueStorage> storage;
    // A second connection for the recovery snapshots, which are written from a worker thread.
    std::unique_ptr<KeyValueStorage> recoveryConnection;
    std::unique_ptr<editor::EditorStorage> editorStorage;
    std::unique_ptr<editor::EditorStorage> recoveryStorage;
    std::unique_ptr<QtNativeDialogs> dialogs;
    std::unique_ptr<DesktopBridge> bridge;
    std::unique_ptr<EditorBridgeAdapter> adapter;
    std::unique_ptr<editor::EditorStore> store;
    std::unique_ptr<StoreBuildContext> buildContext;
    std::unique_ptr<DesktopBuildBridge> buildBridge;
    std::unique_ptr<DesktopMcpLiveHost> mcpHost;
    std::unique_ptr<editor::McpLiveSync> mcpSync;
    /// The Game Preview's messages going to the store's console.
    std::optional<HostEvents::ListenerId> previewMessages;

    // This also runs when start-up stops early, after a hand-over or an exception, so any member
    // may still be null here. Resetting a null pointer does nothing; the store and the listener id
    // are tested because they are used before they go.
    ~Session() {
        // The failure handler points at the shell; the window's shell uses the store and the bridge, which go
        // after it, the bridge before the host.
        if (auto* app = dynamic_cast<editor::EditorApplication*>(QCoreApplication::instance())) {
            app->setFailureHandler({});
        }
        window.reset();
        // The live sync listens to the store and the bridge: it stops before either goes.
        mcpSync.reset();
        mcpHost.reset();
        buildBridge.reset();
        buildContext.reset();
        // The listener writes to the store's console, so it is removed while both the host's
        // events and the store still exist.
        if (previewMessages) {
            host->events().unlisten(*previewMessages);
        }
        // The store was given the adapter as a plain pointer. It is detached and destroyed first,
        // then the adapter that refers to the bridge, then the bridge, whose own destructor still
        // needs the host's events.
        if (store) {
            store->setHost(nullptr);
        }
        store.reset();
        adapter.reset();
        bridge.reset();
    }
};

/// `startFile`: without the bridge, a project file named on the command line, opened at once.
void showShell(Session& session, editor::EditorBridge* bridge,
               const std::optional<std::filesystem::path>& startFile = std::nullopt) {
    // The options carry plain pointers into the session, and all hooks must be set before the
    // shell is created, because the options are moved into it.
    editor::ShellOptions options;
    options.store = session.store.get();
    options.storage = session.editorStorage.get();
    options.bridge = bridge;
    // Without the desktop bridge, Play runs the game inside the scene view.
    options.playSurfaces = scenePlaySurfaceFactory();
    options.scriptCompiler = sharedScriptCompiler();
    // The inner callback borrows the local compiler pointer, so it is valid only while
    // createTemplateProject is running.
    options.createProject = [](const std::string& templateId) {
        const std::shared_ptr<scripts::ScriptCompiler> compiler = sharedScriptCompiler();
        return editor::createTemplateProject(templateId, [&compiler](const scripts::ScriptCompileInput& input) {
            return compiler->compileScriptAssetNow(input);
        });
    };
    if (startFile) {
        // The path is copied into the callback because startFile may refer to a temporary that is
        // gone by the time the shell asks for the project.
        options.startProject = [&session, path = startFile->string()] {
            return session.host->projectFiles().open(path);
        };
    }
    // Created with or without the bridge, since the build window hook always dereferences it; the
    // build bridge, by contrast, is passed as a pointer that may be null.
    session.buildContext = std::make_unique<StoreBuildContext>(*session.store);
    // Both tests are needed: after a failed install the session still owns a bridge object, but
    // the caller passes null, and the live sync must not be built on it.
    if (bridge && session.bridge) {
        session.buildBridge = std::make_unique<DesktopBuildBridge>(*session.bridge);
        session.mcpHost = std::make_unique<DesktopMcpLiveHost>(*session.bridge);
        session.mcpSync =
            std::make_unique<editor::McpLiveSync>(*session.store, *session.mcpHost, std::make_unique<QtQuietTimer>());
        // Received scripts are compiled from their source before anything can run them.
        session.mcpSync->setReceivedProjectPreparer(compileReceivedScripts());
        // Started only after the preparer is set, so no received project can get past the compile
        // step.
        session.mcpSync->start();
        session.previewMessages = forwardPreviewMessages(session.host->events(), *session.store);
    }
    // The pointers are read when the menu item is used, not now. The window lives on the stack,
    // and exec() returns only when the user closes it.
    options.hooks.openBuildWindow = [&session] {
        editor::BuildWindow window(*session.buildContext, session.buildBridge.get(), session.window.get());
        window.exec();
    };
    options.hooks.openMcpSetup = [&session] {
        // There is no MCP host without an installed bridge, so the user gets a console line
        // instead of a dialog.
        if (!session.mcpHost) {
            session.store->addConsole(
                editor::ConsoleLevel::Info,
                "The MCP server setup needs the desktop program: start Zantu without --no-desktop", "MCP");
            return;
        }
        editor::McpSetupDialog dialog(*session.store, *session.mcpHost, session.window.get());
        dialog.exec();
    };
    auto* shell = new editor::EditorShell(std::move(options));
    if (session.mcpSync) {
        shell->addMenuBarWidget(new editor::McpLiveButton(*session.mcpSync));
    }
    session.window->setContent(shell);
    // The handler keeps a plain pointer to the shell, which the Session destructor clears before
    // the window goes. It is set before start(), so a failure during start() can already be shown
    // in the shell.
    if (auto* app = dynamic_cast<editor::EditorApplication*>(QCoreApplication::instance())) {
        app->setFailureHandler(
            [shell](const std::string& message, bool whileDrawing) { shell->reportFailure(message, whileDrawing); });
    }
    shell->start();
    session.window->show();
    // Warm the TypeScript compiler while the user looks at the launcher, so Create is quick.
    sharedScriptCompiler();
}

// The store is built after the storages it points to. When the storage file cannot be opened, the
// editor works from memory and the recovery storage stays null; when only the second connection
// fails, just the recovery storage is missing.
void startEditorFace(Session& session, bool withBridge, const std::vector<std::string>& arguments) {
    const HostPaths& paths = session.host->paths();
    session.storage = openStorage(paths);
    if (session.storage) {
        session.editorStorage = std::make_unique<EditorStorageAdapter>(*session.storage);
        session.recoveryConnection = openStorage(paths);
        if (session.recoveryConnection) {
            session.recoveryStorage = std::make_unique<EditorStorageAdapter>(*session.recoveryConnection);
        }
    } else {
        session.editorStorage = std::make_unique<editor::MemoryStorage>();
    }
    editor::EditorStoreOptions storeOptions;
    storeOptions.storage = session.editorStorage.get();
    storeOptions.recoveryStorage = session.recoveryStorage.get();
    // Imported scripts are compiled as they arrive, so the inspector shows their properties at once.
    storeOptions.compileScript = [](AssetData asset) {
        const std::shared_ptr<scripts::ScriptCompiler> compiler = sharedScriptCompiler();
        // This test comes first because the compile call below dereferences the source text, which
        // an asset without a source need not have.
        if (!scripts::hasScriptSource(asset)) {
            return asset;
        }
        const scripts::ScriptCompileResult result =
            compiler->compileScriptAssetNow({asset.id, asset.name, asset.sourceText->str()});
        return AssetData(*scripts::withCompileResult(asset, result));
    };
    session.store = std::make_unique<editor::EditorStore>(std::move(storeOptions));

    if (!withBridge) {
        // Drops the program name, and copes with an empty list. From {"zantu", "--no-desktop",
        // "a.zantu"} the search gets {"--no-desktop", "a.zantu"}, skips the option and picks
        // "a.zantu".
        const std::vector<std::string> given(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
        showShell(session, nullptr, startProjectArgument(given, QDir::currentPath().toStdString()));
        return;
    }
    // The bridge keeps a reference to the dialogs, so they are created first and are destroyed
    // after it.
    session.dialogs = std::make_unique<QtNativeDialogs>(session.window.get());
    session.bridge = std::make_unique<DesktopBridge>(session.host->commands(), session.host->events(), *session.dialogs,
                                                     PathMemory(session.storage.get()), editorBridgeHooks());
    // The reply arrives from the event loop, so this function returns before the shell exists; the
    // main window is first shown by showShell inside the callback.
    session.bridge->install([&session](const CommandResult& installed) {
        if (!installed.ok()) {
            // The editor still opens, working from the local workspace as it does without the desktop program.
            showShell(session, nullptr);
            session.store->addConsole(editor::ConsoleLevel::Error, "Desktop bridge failed: " + *installed.error,
                                      "Desktop");
            return;
        }
        // The store gets its host before the shell is built, so the shell never starts on a store
        // that is still detached.
        session.adapter = std::make_unique<EditorBridgeAdapter>(*session.bridge);
        session.store->setHost(session.adapter.get());
        showShell(session, session.adapter.get());
    });
}

int run(QApplication& app, const std::vector<std::string>& arguments, bool withBridge) {
    Session session;
    HostOptions options;
    options.paths = HostPaths::forCurrentProcess();
    session.host = std::make_unique<Host>(std::move(options));
    Host& host = *session.host;

    // Portable and bridgeless starts skip the single-instance service, so several of them can run
    // side by side.
    if (!host.isPortable() && withBridge) {
        session.instance = std::make_unique<SingleInstance>(SingleInstance::defaultServerName());
        const LaunchRequest request{arguments, QDir::currentPath().toStdString()};
        const auto role =
            session.instance->start(request, [&host](const LaunchRequest& later) { host.handleSecondLaunch(later); });
        // The running instance has taken over the arguments. Leaving here destroys the session
        // before any window was made.
        if (role == SingleInstance::Role::HandedOver) {
            return 0;
        }
    }

    session.window = std::make_unique<MainWindow>();
    // The registry does not own the window. The Session destructor destroys the window while the
    // host is still there to receive the notification.
    host.windows().add(kMainWindowLabel, session.window.get());
    host.setup(arguments);

    const CommandResult portableGame = host.commands().invoke("get_portable_game", Json::object());
    switch (chooseUiFace(kMainWindowLabel, false, portableGame)) {
    case UiFace::StandaloneGame:
        session.window->showNotice(textField(portableGame.value.value("project", Json()), "name").value_or("Game"),
                                   "Portable game");
        session.window->show();
        break;
    // The main window treats a preview answer like the editor, so both cases share one start.
    case UiFace::GamePreview:
    case UiFace::Editor:
        startEditorFace(session, withBridge, arguments);
        break;
    }
    return app.exec();
}

} // namespace

// The path is joined and normalised as text only: "../a.zantu" typed in /home/u/work gives
// /home/u/a.zantu, with symbolic links left unresolved. Arguments that are not project files are
// passed over, and the first match wins.
std::optional<std::filesystem::path> startProjectArgument(const std::vector<std::string>& arguments,
                                                          const std::filesystem::path& workingFolder) {
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument.front() == '-') {
            continue;
        }
        const std::filesystem::path path = std::filesystem::path(argument).is_absolute()
                                               ? std::filesystem::path(argument)
                                               : workingFolder / argument;
        if (isSupportedProjectPath(path)) {
            return path.lexically_normal();
        }
    }
    return std::nullopt;
}

int runDesktop(int argc, char** argv) {
    // Taken before QApplication removes the options it understands: the setup step walks them all.
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool withBridge = std::find(arguments.begin(), arguments.end(), "--no-desktop") == arguments.end();
    // Fractional scale factors (1.25, 1.5) are used as they are, so text and icons stay sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Qt requires the rounding policy to be set before the application object exists. The object
    // sits outside the try block, so the session is fully destroyed while the application is still
    // alive, even after an exception.
    editor::EditorApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kProductVersion));
    editor::theme::apply(app);
    try {
        return run(app, arguments, withBridge);
    } catch (const std::exception& error) {
        std::cerr << kStartupFailurePrefix << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::host
