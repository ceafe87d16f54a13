#pragma once

#include "editor/mcp/McpLiveSync.h"

class QTimer;

namespace zantu::host {

class DesktopBridge;

/// MCP Live's host calls over the desktop bridge: each maps to the bridge call of the same meaning, an error text
/// becoming a failed reply.
class DesktopMcpLiveHost final : public editor::McpLiveHost {
public:
    explicit DesktopMcpLiveHost(DesktopBridge& bridge) : m_bridge(bridge) {}

    void getLiveState(editor::HostCallback done) override;
    void setLive(bool enabled, const ProjectPtr& project, editor::HostCallback done) override;
    void syncProject(const ProjectPtr& project, editor::HostCallback done) override;
    void getConfig(const ProjectPtr& project, editor::HostCallback done) override;
    std::function<void()> onProjectChanged(std::function<void(const Json& payload)> listener) override;

private:
    DesktopBridge& m_bridge;
};

/// Readies received projects on a pool thread by compiling every script from its source with a compiler of its own
/// (started on first use), so compiled code that arrived with the file never runs; the answer comes back on the UI
/// thread. A project whose compiling fails is dropped with the compiler's message on standard error.
editor::ReceivedProjectPreparer compileReceivedScripts();

/// The quiet period on a single-shot QTimer of the UI thread.
class QtQuietTimer final : public editor::QuietTimer {
public:
    QtQuietTimer();
    ~QtQuietTimer() override;

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_fire;
};

} // namespace zantu::host
