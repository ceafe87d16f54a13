/*
 * Connects the editor's MCP Live code to the desktop: calls go to the bridge with the project
 * written out as JSON, and bridge answers come back through toReply(). Received projects are
 * compiled on a pool thread and returned through the application's event queue, while QtQuietTimer
 * delays an action until no new start() has come for the given time. The bridge is held by
 * reference and must outlive the host object.
 */
#include "lib/mcp/DesktopMcpLive.h"

#include "lib/bridge/DesktopBridge.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <iostream>
#include <mutex>

namespace zantu::host {

namespace {

/// Turns a bridge answer into the store's kind of reply.
DesktopBridge::Reply toReply(editor::HostCallback done) {
    return [done = std::move(done)](const CommandResult& result) {
        done(result.ok() ? editor::HostReply::done(result.value) : editor::HostReply::failed(*result.error));
    };
}

// A missing project is sent as JSON null.
Json documentOf(const ProjectPtr& project) {
    return project ? writeProject(*project) : Json();
}

} // namespace

void DesktopMcpLiveHost::getLiveState(editor::HostCallback done) {
    m_bridge.getMcpLiveState(toReply(std::move(done)));
}

void DesktopMcpLiveHost::setLive(bool enabled, const ProjectPtr& project, editor::HostCallback done) {
    m_bridge.setMcpLive(enabled, documentOf(project), toReply(std::move(done)));
}

void DesktopMcpLiveHost::syncProject(const ProjectPtr& project, editor::HostCallback done) {
    m_bridge.syncMcpProject(documentOf(project), toReply(std::move(done)));
}

void DesktopMcpLiveHost::getConfig(const ProjectPtr& project, editor::HostCallback done) {
    m_bridge.getMcpConfig(documentOf(project), toReply(std::move(done)));
}

std::function<void()> DesktopMcpLiveHost::onProjectChanged(std::function<void(const Json& payload)> listener) {
    return m_bridge.onMcpProjectChanged(std::move(listener));
}

editor::ReceivedProjectPreparer compileReceivedScripts() {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<scripts::ScriptCompiler> compiler;
    };
    // Held by the returned function and by each running job, so the compiler is reused between
    // projects and lives until the last job ends.
    auto shared = std::make_shared<Shared>();
    return [shared](ProjectPtr project, std::function<void(ProjectPtr)> done) {
        QPointer<QCoreApplication> app = QCoreApplication::instance();
        QThreadPool::globalInstance()->start([shared, project = std::move(project), done = std::move(done), app] {
            // Stays null when compiling throws, and that null is what done receives.
            ProjectPtr compiled;
            try {
                std::shared_ptr<scripts::ScriptCompiler> compiler;
                {
                    // The lock covers only the creation; compiling runs outside it, so jobs do not
                    // queue here behind a long compile.
                    std::lock_guard lock(shared->mutex);
                    if (!shared->compiler) {
                        shared->compiler = std::make_shared<scripts::ScriptCompiler>();
                    }
                    compiler = shared->compiler;
                }
                compiled =
                    scripts::compileProjectScripts(*compiler, project, scripts::ScriptRecompile::EveryScriptWithSource);
            } catch (const std::exception& error) {
                std::cerr << "MCP Live could not compile the received scripts: " << error.what() << '\n';
            }
            if (app) {
                // Queued so that done runs on the application's thread, not on this pool thread.
                QMetaObject::invokeMethod(
                    app, [done, compiled] { done(compiled); }, Qt::QueuedConnection);
            }
        });
    };
}

QtQuietTimer::QtQuietTimer() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        // Emptied before the call, so that fire() may call start() again without its new callback
        // being cleared afterwards.
        if (auto fire = std::exchange(m_fire, nullptr)) {
            fire();
        }
    });
}

QtQuietTimer::~QtQuietTimer() = default;

void QtQuietTimer::start(std::chrono::milliseconds delay, std::function<void()> fire) {
    m_fire = std::move(fire);
    m_timer->start(delay);
}

void QtQuietTimer::cancel() {
    m_timer->stop();
    m_fire = nullptr;
}

} // namespace zantu::host
