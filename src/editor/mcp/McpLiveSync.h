#pragma once

#include "editor/store/EditorHost.h"
#include "editor/store/EditorStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zantu::editor {

/// The desktop calls MCP Live needs: the host's live state, turning Live on and off, handing the project over,
/// the change event, and the client configuration. The editor implements it over the desktop bridge; tests use a
/// fake. Every call answers exactly once, on the UI thread.
class McpLiveHost {
public:
    virtual ~McpLiveHost() = default;
    /// Answers {active, projectPath}.
    virtual void getLiveState(HostCallback done) = 0;
    /// Answers {active, projectPath} or {active: false, reason}.
    virtual void setLive(bool enabled, const ProjectPtr& project, HostCallback done) = 0;
    /// Answers {synced, ...}; `changedOutside` says a change of the assistant's is on its way instead.
    virtual void syncProject(const ProjectPtr& project, HostCallback done) = 0;
    /// Answers the configuration record {available, reason, projectPath, serverPath, config}.
    virtual void getConfig(const ProjectPtr& project, HostCallback done) = 0;
    /// Listens for {path, project} changes made by the assistant; returns the function that stops listening.
    virtual std::function<void()> onProjectChanged(std::function<void(const Json& payload)> listener) = 0;
};

/// A restartable one-shot timer: the UI hands in one over QTimer, tests one they fire by hand.
class QuietTimer {
public:
    virtual ~QuietTimer() = default;
    /// (Re)starts the timer; `fire` runs once when it elapses without being restarted or cancelled.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

/// Readies a received project before it enters the editor (the desktop compiles its scripts from their source, so
/// no compiled code that came with the file ever runs); answers the project to apply, or null to drop it, on the UI
/// thread.
using ReceivedProjectPreparer = std::function<void(ProjectPtr project, std::function<void(ProjectPtr)> done)>;

/// The editor side of MCP Live: keeps the host's active-project file current while Live is on, and applies what
/// an assistant changes there.
///
/// Each change of the store's project (re)starts a 500 ms quiet period; when it ends and the project's text
/// differs from the last synced text, the project is sent. A received project is opened the way every received
/// document is, ignored when it equals the open one, and otherwise applied as one ordinary recorded change, so
/// undo takes an assistant's edit back in one step and the history before it stays. The last synced text keeps a
/// received project from being sent back.
class McpLiveSync {
public:
    static constexpr std::chrono::milliseconds kQuietPeriod{500};
    /// The console source of every line this writes.
    static constexpr const char* kConsoleSource = "MCP";

    McpLiveSync(EditorStore& store, McpLiveHost& host, std::unique_ptr<QuietTimer> timer);
    /// Cancels a pending send and stops listening.
    ~McpLiveSync();
    McpLiveSync(const McpLiveSync&) = delete;
    McpLiveSync& operator=(const McpLiveSync&) = delete;

    /// Asks the host whether Live is on (the menu bar was made).
    void start();
    /// The live button's click: turns Live off or on; ignored while a toggle runs.
    void toggle();

    /// Live as the host last reported it.
    bool live() const { return m_live; }
    /// A toggle is under way.
    bool busy() const { return m_busy; }
    /// Called whenever `live` or `busy` changes (the button redraws).
    void setOnStateChange(std::function<void()> listener) { m_onStateChange = std::move(listener); }

    /// Applies a project an assistant wrote ({path, project}); the host's change event calls this.
    void receive(const Json& payload);
    /// Sets the step every received project goes through before it is applied (none: applied as received).
    void setReceivedProjectPreparer(ReceivedProjectPreparer prepare) { m_prepare = std::move(prepare); }

    /// The JSON text a project is compared and sent by.
    static std::string projectText(const ProjectData& project);

private:
    void projectChanged();
    void sendIfChanged();
    void setFlags(bool live, bool busy);
    void apply(const ProjectPtr& project, const std::string& path);

    EditorStore& m_store;
    McpLiveHost& m_host;
    std::unique_ptr<QuietTimer> m_timer;
    EditorStore::Unsubscribe m_unsubscribe;
    std::function<void()> m_stopListening;
    std::function<void()> m_onStateChange;
    ReceivedProjectPreparer m_prepare;
    std::optional<std::string> m_lastSyncedText;
    bool m_live = false;
    bool m_busy = false;
    /// Set while the object lives; host answers that arrive later find it cleared.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zantu::editor
