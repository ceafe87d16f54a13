/*
 * Connects the editor's callbacks to the desktop bridge and supplies the steps the bridge needs
 * from the document model. Requests turn the project into JSON, go to the bridge, and come back
 * through relay as done, failed or cancelled. Opened files pass through postOpen, which may rename
 * the project and compile its scripts on a worker thread before answering. The script compiler is
 * created once and shared by all callers.
 */
#include "lib/ui/EditorBridgeAdapter.h"

#include "editor/launcher/projectPreview.h"
#include "editor/launcher/untitledRename.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace zantu::host {

namespace {

using editor::HostCallback;
using editor::HostReply;

/// A bridge answer as a store answer; `nullIsCancel` turns a null value into a cancellation.
DesktopBridge::Reply relay(HostCallback done, bool nullIsCancel = false) {
    // The callback is captured by value because the bridge may answer after the calling method has
    // returned.
    return [done = std::move(done), nullIsCancel](const CommandResult& result) {
        if (!result.ok()) {
            done(HostReply::failed(*result.error));
        } else if (nullIsCancel && result.value.is_null()) {
            done(HostReply::cancelled());
        } else {
            done(HostReply::done(result.value));
        }
    };
}

Json document(const ProjectPtr& project) {
    // A null project is sent as JSON null rather than dereferenced.
    return project ? writeProject(*project) : Json();
}

bool needsCompile(const Json& asset) {
    if (!asset.is_object() || asset.value("type", std::string()) != "script") {
        return false;
    }
    const auto source = asset.find("sourceText");
    // A script without source text has nothing to compile, whatever its other fields say.
    if (source == asset.end() || !source->is_string() || source->get_ref<const std::string&>().empty()) {
        return false;
    }
    const auto changed = asset.find("sourceChanged");
    // A script with `compiledSource` and no `sourceChanged` is left alone; setting `sourceChanged`
    // to true, or removing `compiledSource`, makes it compile. Only the presence of
    // `compiledSource` counts, not its content.
    return (changed != asset.end() && changed->is_boolean() && changed->get<bool>()) ||
           !asset.contains("compiledSource");
}

void postOpen(Json fileResult, HostCommands::Reply done) {
    // A result without a project passes through untouched, so a null answer stays null and relay
    // can still read it as a cancellation.
    if (!fileResult.is_object() || !fileResult.contains("project")) {
        done(CommandResult::success(std::move(fileResult)));
        return;
    }
    const std::string path = fileResult.value("path", std::string());
    fileResult["project"] = editor::withUntitledRename(std::move(fileResult["project"]), path);
    // This refers into fileResult, so it must not be used after fileResult is moved into a reply
    // or the thread.
    const Json& project = fileResult["project"];
    const auto assets = project.is_object() ? project.find("assets") : project.end();
    const bool compile =
        assets != project.end() && assets->is_array() && std::any_of(assets->begin(), assets->end(), needsCompile);
    // Without scripts to compile the reply is given at once, on the calling thread; otherwise it
    // comes later. Callers must cope with both.
    if (!compile) {
        done(CommandResult::success(std::move(fileResult)));
        return;
    }
    // Compiling waits for the TypeScript compiler; the window stays responsive meanwhile.
    std::thread([fileResult = std::move(fileResult), done = std::move(done)]() mutable {
        CommandResult result;
        try {
            const ProjectPtr project = readProject(fileResult["project"]);
            const ProjectPtr compiled = scripts::compileProjectScripts(*sharedScriptCompiler(), project,
                                                                       scripts::ScriptRecompile::ChangedOrUncompiled);
            fileResult["project"] = writeProject(*compiled);
            result = CommandResult::success(std::move(fileResult));
        } catch (const std::exception& error) {
            // An exception that left the thread function would end the program, so a failed read
            // or compile becomes a failed reply. The opened project is then not delivered.
            result = CommandResult::failure(error.what());
        }
        // Queued on the application object, so `done` runs on that object's thread, from its event
        // loop, and not on this worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), result = std::move(result)] { done(result); },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace

std::shared_ptr<scripts::ScriptCompiler> sharedScriptCompiler() {
    static std::mutex mutex;
    static std::shared_ptr<scripts::ScriptCompiler> compiler;
    // The worker threads of postOpen can arrive here at the same time as other callers. The lock
    // covers creating and copying the pointer, not the use of the compiler afterwards.
    const std::lock_guard lock(mutex);
    if (!compiler) {
        compiler = std::make_shared<scripts::ScriptCompiler>();
    }
    return compiler;
}

BridgeHooks editorBridgeHooks() {
    BridgeHooks hooks;
    hooks.postOpen = postOpen;
    hooks.buildPreview = [](const Json& project) { return editor::buildProjectPreview(project); };
    return hooks;
}

void EditorBridgeAdapter::openProjectFile(HostCallback done) {
    // `true` because a null value here means the user closed the dialog. The other open calls pass
    // null on as an ordinary value.
    m_bridge.openProjectFile(relay(std::move(done), true));
}

void EditorBridgeAdapter::openRecentProject(const std::string& path, HostCallback done) {
    m_bridge.openRecentProject(path, relay(std::move(done)));
}

void EditorBridgeAdapter::getRecentProjects(HostCallback done) {
    m_bridge.getRecentProjects(relay(std::move(done)));
}

void EditorBridgeAdapter::consumeOpenedProject(HostCallback done) {
    m_bridge.consumeOpenedProject(relay(std::move(done)));
}

void EditorBridgeAdapter::openGamePreview(const ProjectPtr& project, HostCallback done) {
    m_bridge.openGamePreview(document(project), relay(std::move(done)));
}

void EditorBridgeAdapter::setGamePreviewPaused(bool paused, HostCallback done) {
    m_bridge.setGamePreviewPaused(paused, relay(std::move(done)));
}

void EditorBridgeAdapter::closeGamePreview(HostCallback done) {
    m_bridge.closeGamePreview(relay(std::move(done)));
}

void EditorBridgeAdapter::setGamePreviewTouchControls(bool visible, HostCallback done) {
    m_bridge.setGamePreviewTouchControls(visible, relay(std::move(done)));
}

editor::EditorBridge::Unsubscribe
EditorBridgeAdapter::onProjectFileOpened(std::function<void(const Json& fileResult)> listener) {
    // Subscriptions skip relay: the listener goes to the bridge as it is, and the caller gets the
    // bridge's own unsubscribe handle.
    return m_bridge.onProjectFileOpened(std::move(listener));
}

editor::EditorBridge::Unsubscribe
EditorBridgeAdapter::onGamePreviewState(std::function<void(const std::string& state)> listener) {
    return m_bridge.onGamePreviewState(std::move(listener));
}

editor::EditorBridge::Unsubscribe
EditorBridgeAdapter::onMenuCommand(std::function<void(const std::string& commandId)> listener) {
    return m_bridge.onMenuCommand(std::move(listener));
}

void EditorBridgeAdapter::forwardMenuCommand(const std::string& commandId) {
    m_bridge.forwardMenuCommand(commandId);
}

void EditorBridgeAdapter::saveProjectFile(const ProjectPtr& project, bool saveAs, HostCallback done) {
    // Saving can also end in a closed dialog, so null counts as a cancellation here too.
    m_bridge.saveProjectFile(document(project), saveAs, relay(std::move(done), true));
}

void EditorBridgeAdapter::reimportProjectAssets(const ProjectPtr& project, HostCallback done) {
    m_bridge.reimportProjectAssets(document(project), relay(std::move(done)));
}

void EditorBridgeAdapter::buildProject(Json request, HostCallback done) {
    // The request is already JSON, so it is moved on without going through document().
    m_bridge.buildProject(std::move(request), relay(std::move(done)));
}

void EditorBridgeAdapter::setAssistantLive(bool enabled, const ProjectPtr& project, HostCallback done) {
    // The project goes along with the switch, so the bridge gets the document in the same call;
    // later changes are sent through syncAssistantProject.
    m_bridge.setMcpLive(enabled, document(project), relay(std::move(done)));
}

void EditorBridgeAdapter::syncAssistantProject(const ProjectPtr& project, HostCallback done) {
    m_bridge.syncMcpProject(document(project), relay(std::move(done)));
}

} // namespace zantu::host
