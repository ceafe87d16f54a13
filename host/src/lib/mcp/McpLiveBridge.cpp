#include "lib/mcp/McpLiveBridge.h"

#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "shared/utils/file.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <atomic>
#include <sys/stat.h>
#include <system_error>

namespace zantu::host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMcpFolder = "mcp";
constexpr const char* kActiveProjectFile = "active-project.zantu.json";
constexpr const char* kProjectRequired = "A project is required to start MCP Live";
/// Bursts of notifications (a temporary file written, then renamed) are read once, shortly after they end.
constexpr int kSettleMilliseconds = 20;

QString qPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// What the fallback poll compares to notice a change without reading the file.
struct FileStamp {
    bool exists = false;
    ::dev_t device = 0;
    ::ino_t inode = 0;
    ::off_t size = 0;
    ::timespec modified{};

    static FileStamp of(const fs::path& path) {
        struct ::stat info {};
        FileStamp stamp;
        if (::stat(path.c_str(), &info) == 0) {
            stamp = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
        }
        return stamp;
    }

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

/// Makes the `mcp` folder (and the app data folder) when missing and keeps it readable by the user alone.
void preparePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

/// The server's table sizes, handed in at program start (zero: not known).
std::atomic<std::size_t> g_serverTools{0};
std::atomic<std::size_t> g_serverResources{0};

} // namespace

/// Watches the active-project file for one run of MCP Live: the operating system's notifications on the file and
/// its folder (an atomic replace swaps the file, which ends a watch on the file alone), and a slow poll of the
/// file's stamp in case notifications are lost or unavailable. Stops reporting once its token's flag is set.
class McpFileWatcher {
public:
    McpFileWatcher(McpLiveBridge& bridge, fs::path file, std::shared_ptr<std::atomic<bool>> token)
        : m_bridge(bridge), m_file(std::move(file)), m_token(std::move(token)), m_stamp(FileStamp::of(m_file)) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMilliseconds);
        QObject::connect(&m_settle, &QTimer::timeout, [this] { check(true); });
        QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this](const QString&) { m_settle.start(); });
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged,
                         [this](const QString&) { m_settle.start(); });
        m_poll.setInterval(static_cast<int>(McpLiveBridge::kFallbackPollInterval.count()));
        QObject::connect(&m_poll, &QTimer::timeout, [this] { check(false); });
        m_watcher.addPath(qPath(m_file.parent_path()));
        watchFile();
        m_poll.start();
    }

    /// Reads the file when it may have changed (always after a notification; after a poll only when its stamp
    /// moved) and hands the text to the bridge.
    void check(bool notified) {
        if (m_token->load()) {
            return;
        }
        watchFile();
        const FileStamp stamp = FileStamp::of(m_file);
        if (!notified && stamp == m_stamp) {
            return;
        }
        m_stamp = stamp;
        if (!stamp.exists) {
            return;
        }
        std::string text;
        try {
            text = readFile(m_file);
        } catch (const std::exception&) {
            return; // being replaced, or unreadable for now: the next notification or poll tries again
        }
        try {
            m_bridge.reportIfChanged(m_file, text);
        } catch (const PoisonedLockError&) {
            // The shared state can no longer be trusted: this watcher ends here.
            m_token->store(true);
            m_poll.stop();
            m_settle.stop();
        }
    }

private:
    void watchFile() {
        if (!m_watcher.files().contains(qPath(m_file))) {
            std::error_code error;
            if (fs::exists(m_file, error)) {
                m_watcher.addPath(qPath(m_file));
            }
        }
    }

    McpLiveBridge& m_bridge;
    fs::path m_file;
    std::shared_ptr<std::atomic<bool>> m_token;
    FileStamp m_stamp;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_poll;
};

McpLiveBridge::McpLiveBridge(DesktopState& state, HostEvents& events, HostPaths paths, ProjectCheck check,
                             fs::path programPath)
    : m_state(state), m_events(events), m_paths(std::move(paths)), m_check(std::move(check)),
      m_programPath(std::move(programPath)) {}

McpLiveBridge::~McpLiveBridge() = default;

void McpLiveBridge::setServerTables(std::size_t tools, std::size_t resources) {
    g_serverTools = tools;
    g_serverResources = resources;
}

void McpLiveBridge::registerCommands(HostCommands& commands) {
    commands.setHandler("set_mcp_live", [this](Json arguments) {
        return setLive(arguments["enabled"].get<bool>(), arguments["project"]);
    });
    commands.setHandler("sync_mcp_project", [this](Json arguments) { return sync(arguments["project"]); });
    commands.setHandler("get_mcp_live_state", [this](Json) { return liveState(); });
    commands.setHandler("get_mcp_config", [this](Json arguments) { return config(arguments["project"]); });
}

fs::path McpLiveBridge::activeProjectPath() const {
    return m_paths.requireAppData() / kMcpFolder / kActiveProjectFile;
}

McpLiveBridge::Written McpLiveBridge::writeActiveProject(const Json& project) {
    m_check(project);
    const fs::path path = activeProjectPath();
    std::string text = writeJson(project);
    preparePrivateFolder(path.parent_path());
    writeFileAtomically(path, text);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    m_state.withLock([&](DesktopStateFields& fields) { fields.mcpLastText = text; });
    return {path, std::move(text)};
}

Json McpLiveBridge::setLive(bool enabled, const Json& project) {
    if (!enabled) {
        const fs::path path = activeProjectPath();
        stopWatcher();
        return {{"active", false}, {"projectPath", path.string()}};
    }
    if (project.is_null()) {
        throw std::runtime_error(kProjectRequired);
    }
    const Written written = writeActiveProject(project);
    auto token = std::make_shared<std::atomic<bool>>(false);
    m_state.withLock([&](DesktopStateFields& fields) {
        fields.mcpLive = false;
        if (fields.mcpWatchToken) {
            fields.mcpWatchToken->store(true);
            fields.mcpWatchToken.reset();
        }
        fields.mcpLive = true;
        fields.mcpWatchToken = token;
    });
    m_watcher.reset();
    m_watcher = std::make_unique<McpFileWatcher>(*this, written.path, token);
    return {{"active", true}, {"projectPath", written.path.string()}};
}

void McpLiveBridge::stopWatcher() {
    m_state.withLock([](DesktopStateFields& fields) {
        fields.mcpLive = false;
        if (fields.mcpWatchToken) {
            fields.mcpWatchToken->store(true);
            fields.mcpWatchToken.reset();
        }
    });
    m_watcher.reset();
}

Json McpLiveBridge::sync(const Json& project) {
    const bool live = m_state.withLock([](DesktopStateFields& fields) { return fields.mcpLive; });
    if (!live) {
        return {{"synced", false}};
    }
    const fs::path path = activeProjectPath();
    // An outside change the watcher has not reported yet would be lost by this write: report it instead, and let
    // the editor apply it; its next change is synced on top of it.
    std::error_code error;
    if (fs::exists(path, error)) {
        std::string current;
        try {
            current = readFile(path);
        } catch (const std::exception&) {
        }
        if (!current.empty() && reportIfChanged(path, current)) {
            return {{"synced", false}, {"projectPath", path.string()}, {"changedOutside", true}};
        }
    }
    const Written written = writeActiveProject(project);
    return {{"synced", true}, {"projectPath", written.path.string()}};
}

bool McpLiveBridge::reportIfChanged(const fs::path& path, const std::string& text) {
    Json project;
    try {
        project = parseJson(text);
        m_check(project);
    } catch (const std::exception&) {
        return false; // half-written, or not a project: not a change anyone can use
    }
    const bool report = m_state.withLock([&](DesktopStateFields& fields) {
        if (!fields.mcpLive || (fields.mcpLastText && *fields.mcpLastText == text)) {
            return false;
        }
        fields.mcpLastText = text;
        return true;
    });
    if (report) {
        m_events.emitToAll(events::kMcpProjectChanged, {{"path", path.string()}, {"project", std::move(project)}});
    }
    return report;
}

Json McpLiveBridge::liveState() const {
    const fs::path path = activeProjectPath();
    const bool live = m_state.withLock([](DesktopStateFields& fields) { return fields.mcpLive; });
    return {{"active", live}, {"projectPath", path.string()}};
}

Json McpLiveBridge::config(const Json& project) {
    const fs::path path = project.is_null() ? activeProjectPath() : writeActiveProject(project).path;
    // The server is this program itself, so it is always there; the record keeps the shape clients know.
    const std::string command = m_programPath.string();
    Json clientConfig = {
        {"mcpServers",
         {{"zantu", {{"command", command}, {"args", Json::array({"mcp", "--project", path.string()})}}}}}};
    Json record = {{"available", true},
                   {"reason", nullptr},
                   {"projectPath", path.string()},
                   {"serverPath", command},
                   {"config", std::move(clientConfig)}};
    if (g_serverTools > 0) {
        record["serverTables"] = {{"tools", g_serverTools.load()}, {"resources", g_serverResources.load()}};
    }
    return record;
}

int McpLiveBridge::runningWatchers() const {
    return m_watcher ? 1 : 0;
}

void McpLiveBridge::checkFileNow() {
    if (m_watcher) {
        m_watcher->check(true);
    }
}

void McpLiveBridge::pollFileNow() {
    if (m_watcher) {
        m_watcher->check(false);
    }
}

} // namespace zantu::host
