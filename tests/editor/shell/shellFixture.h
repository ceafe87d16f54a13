/*
 * Gives the shell tests a complete editor shell without a desktop host, dialogs or files on disk.
 * ShellFixture joins a real store and memory storage to an EditorShell, and answers its questions
 * from plain fields that a test sets beforehand. FakeBridge plays the host: it queues the callback
 * of each request until the test answers it by name, and it passes events to the listeners that
 * subscribed. Everything happens on the test's own calls, so a test controls the order of
 * requests, replies and events.
 */
#pragma once

#include "editor/shell/EditorBridge.h"
#include "editor/shell/EditorShell.h"
#include "editor/store/EditorStore.h"
#include "engine/project/createProject.h"

#include <QCoreApplication>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zantu::editor::testing {

/// A desktop bridge that records calls and answers when the test says so.
class FakeBridge final : public EditorBridge {
public:
    std::string platform() const override { return "linux"; }
    void openProjectFile(HostCallback done) override { pending("openProjectFile", std::move(done)); }
    // The path becomes part of the name, so a test must answer with the same "openRecentProject "
    // plus path.
    void openRecentProject(const std::string& path, HostCallback done) override {
        pending("openRecentProject " + path, std::move(done));
    }
    void getRecentProjects(HostCallback done) override { pending("getRecentProjects", std::move(done)); }
    void consumeOpenedProject(HostCallback done) override { pending("consumeOpenedProject", std::move(done)); }
    void openGamePreview(const ProjectPtr&, HostCallback done) override { pending("openGamePreview", std::move(done)); }
    // Recorded under two names, so the list of calls shows which of the two was asked for.
    void setGamePreviewPaused(bool paused, HostCallback done) override {
        pending(paused ? "pauseGamePreview" : "resumeGamePreview", std::move(done));
    }
    void closeGamePreview(HostCallback done) override { pending("closeGamePreview", std::move(done)); }
    Unsubscribe onProjectFileOpened(std::function<void(const Json&)> listener) override {
        return add(m_opened, std::move(listener));
    }
    Unsubscribe onGamePreviewState(std::function<void(const std::string&)> listener) override {
        // A new listener hears the present state at once, so it need not wait for the next change
        // to know where the preview stands.
        listener(m_state);
        return add(m_states, std::move(listener));
    }
    Unsubscribe onMenuCommand(std::function<void(const std::string&)> listener) override {
        return add(m_menu, std::move(listener));
    }
    // Calls the listeners directly, so the effect of a menu command can be checked on the next
    // line of a test.
    void forwardMenuCommand(const std::string& id) override {
        for (const auto& [key, listener] : m_menu) {
            listener(id);
        }
    }

    /// The calls made, in order.
    std::vector<std::string> calls;

    /// Answers the oldest waiting call of a name (fails the test when there is none).
    bool answer(const std::string& call, HostReply reply) {
        const auto found = m_pending.find(call);
        if (found == m_pending.end() || found->second.empty()) {
            return false;
        }
        // Moved out and removed before it runs, so the queue no longer holds this call if the
        // callback makes or answers another one.
        HostCallback done = std::move(found->second.front());
        found->second.pop_front();
        done(std::move(reply));
        return true;
    }
    /// Sends a Game Preview state as the host would.
    void sendPreviewState(const std::string& state) {
        // Stored before the listeners run, so one that subscribes later starts from this state.
        m_state = state;
        for (const auto& [key, listener] : m_states) {
            listener(state);
        }
    }
    /// Announces a project opened by the system.
    void sendProjectOpened(const Json& fileResult) {
        for (const auto& [key, listener] : m_opened) {
            listener(fileResult);
        }
    }

private:
    // Registers a listener and returns the function that removes it. That function refers to the
    // bridge's own map, so it must not be called after the bridge is gone.
    template <typename Listener> Unsubscribe add(std::map<int, Listener>& listeners, Listener listener) {
        // One counter serves the three maps and is never reset, so a key is not used twice and an
        // old unsubscribe cannot remove a newer listener.
        const int key = m_next++;
        listeners.emplace(key, std::move(listener));
        return [&listeners, key] { listeners.erase(key); };
    }
    void pending(const std::string& call, HostCallback done) {
        // Calls stay in this list after they are answered, so it shows the full history while the
        // queues hold only what is still open.
        calls.push_back(call);
        m_pending[call].push_back(std::move(done));
    }

    std::map<std::string, std::deque<HostCallback>> m_pending;
    std::map<int, std::function<void(const Json&)>> m_opened;
    std::map<int, std::function<void(const std::string&)>> m_states;
    std::map<int, std::function<void(const std::string&)>> m_menu;
    std::string m_state = "closed";
    int m_next = 0;
};

/// A shell over a real store with memory storage, optionally with the fake bridge, in a window of its own.
struct ShellFixture {
    // Wires the options to the fixture's own members, lets the test adjust them, and only then
    // builds the shell. Whatever adjust sets replaces the default made here.
    explicit ShellFixture(bool withBridge, std::function<void(ShellOptions&)> adjust = {}) {
        EditorStoreOptions storeOptions;
        storeOptions.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(storeOptions));
        ShellOptions options;
        options.store = store.get();
        options.storage = &storage;
        // A null bridge is how the shell is told that it runs without a desktop host.
        options.bridge = withBridge ? &bridge : nullptr;
        options.files.exportPath = [this](const std::string& name) -> std::optional<std::string> {
            // Notes the file name the shell suggested, so a test can check it as well as the path
            // it gives back.
            offeredExportName = name;
            return exportPath;
        };
        options.files.projectPath = [this]() { return importPath; };
        // Records the question and answers at once. saveAnswer is read at the time of asking, so a
        // test can change it between two steps.
        options.questions.saveChanges = [this](const std::string& name) {
            asked.push_back("Save changes to " + name + "?");
            return saveAnswer;
        };
        options.questions.recoverChanges = [this](const std::string& name) {
            asked.push_back("Recover unsaved changes to " + name + "?");
            return recoverAnswer;
        };
        if (adjust) {
            adjust(options);
        }
        window.resize(1400, 900);
        // The window is the shell's parent and deletes it, which is why the fixture keeps only a
        // plain pointer.
        shell = new EditorShell(std::move(options), &window);
        shell->resize(window.size());
        window.show();
    }

    /// Shows the workspace on a fresh starter project, opened from its local save.
    void openWorkspace() {
        // The project must be saved before open-local, which reads the save from storage. Saving
        // also leaves nothing dirty, so opening it asks no question and the list of questions
        // stays empty.
        store->replaceProject(createStarterProject());
        store->saveProject();
        shell->handleMenuCommand("open-local");
    }

    /// The console's messages, oldest first.
    std::vector<std::string> console() const {
        std::vector<std::string> messages;
        for (const auto& entry : *store->getState().consoleEntries) {
            messages.push_back(entry->message);
        }
        return messages;
    }

    // Storage, bridge and store are declared before the window, and members are destroyed in
    // reverse order. The window therefore goes first and takes the shell with it while everything
    // the shell points to still exists.
    MemoryStorage storage;
    FakeBridge bridge;
    std::unique_ptr<EditorStore> store;
    QWidget window;
    EditorShell* shell = nullptr;
    std::string offeredExportName;
    std::optional<std::string> exportPath;
    // Empty until a test sets it, in which case the file question returns no path.
    std::optional<std::string> importPath;
    /// The questions asked, and the answers the test gives.
    std::vector<std::string> asked;
    // Cancel is the default, so a test that forgets to set an answer does not lose the open
    // project unnoticed.
    SaveChoice saveAnswer = SaveChoice::Cancel;
    bool recoverAnswer = false;
};

} // namespace zantu::editor::testing
