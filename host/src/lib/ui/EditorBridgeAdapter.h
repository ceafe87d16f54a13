#pragma once

#include "editor/shell/EditorBridge.h"
#include "editor/store/EditorHost.h"
#include "lib/bridge/DesktopBridge.h"
#include "lib/storage/KeyValueStorage.h"

#include <memory>

namespace zantu::scripts {
class ScriptCompiler;
}

namespace zantu::host {

/// The desktop bridge as the editor sees it: the shell's bridge and the store's host, both over one
/// DesktopBridge. A null answer of an open or save (the user closed the dialog) becomes a cancellation.
class EditorBridgeAdapter final : public editor::EditorBridge, public editor::EditorHost {
public:
    /// `bridge` must be installed and outlive the adapter.
    explicit EditorBridgeAdapter(DesktopBridge& bridge) : m_bridge(bridge) {}

    // The shell's bridge.
    std::string platform() const override { return m_bridge.platform(); }
    void openProjectFile(editor::HostCallback done) override;
    void openRecentProject(const std::string& path, editor::HostCallback done) override;
    void getRecentProjects(editor::HostCallback done) override;
    void consumeOpenedProject(editor::HostCallback done) override;
    void openGamePreview(const ProjectPtr& project, editor::HostCallback done) override;
    void setGamePreviewPaused(bool paused, editor::HostCallback done) override;
    void closeGamePreview(editor::HostCallback done) override;
    void setGamePreviewTouchControls(bool visible, editor::HostCallback done) override;
    Unsubscribe onProjectFileOpened(std::function<void(const Json& fileResult)> listener) override;
    Unsubscribe onGamePreviewState(std::function<void(const std::string& state)> listener) override;
    Unsubscribe onMenuCommand(std::function<void(const std::string& commandId)> listener) override;
    void forwardMenuCommand(const std::string& commandId) override;

    // The store's host.
    void saveProjectFile(const ProjectPtr& project, bool saveAs, editor::HostCallback done) override;
    void reimportProjectAssets(const ProjectPtr& project, editor::HostCallback done) override;
    void buildProject(Json request, editor::HostCallback done) override;
    void setAssistantLive(bool enabled, const ProjectPtr& project, editor::HostCallback done) override;
    void syncAssistantProject(const ProjectPtr& project, editor::HostCallback done) override;

private:
    DesktopBridge& m_bridge;
};

/// The UI's key-value storage as the editor store's storage.
class EditorStorageAdapter final : public editor::EditorStorage {
public:
    explicit EditorStorageAdapter(KeyValueStorage& storage) : m_storage(storage) {}

    std::optional<std::string> get(std::string_view key) const override { return m_storage.get(std::string(key)); }
    void set(std::string_view key, std::string_view text) override {
        m_storage.set(std::string(key), std::string(text));
    }
    void remove(std::string_view key) override { m_storage.remove(std::string(key)); }

private:
    KeyValueStorage& m_storage;
};

/// The program's script compiler, made on first use and shared: loading the TypeScript compiler takes a moment,
/// so the post-open step and the template chooser use one.
std::shared_ptr<scripts::ScriptCompiler> sharedScriptCompiler();

/// The bridge steps that belong to the document model: the post-open step (the untitled rename, then the
/// recompiling of scripts whose file changed or that were never compiled, off the UI thread) and the preview
/// stored with each recent project.
BridgeHooks editorBridgeHooks();

} // namespace zantu::host
