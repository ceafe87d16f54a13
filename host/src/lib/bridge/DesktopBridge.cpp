/*
 * Connects the editor to the host's commands, events and native dialogs. Opens go through a
 * command, the post-open hook, adopt, which records the current file and project id, and
 * rememberStep, which updates the recent list, before the caller hears back. Saves first choose a
 * target file and then share the last two of those steps. Announcements from the host reach the
 * editor through listener maps that are filled by the on... methods. The current path and id are
 * the state that opens, saves and announcements share, and they decide which file the next save
 * writes to.
 */
#include "lib/bridge/DesktopBridge.h"

#include "lib/files/assetFiles.h"

#include <QObject>

#include <cctype>
#include <cstdio>
#include <map>

namespace zantu::host {
namespace {

/// A project's id when it is a non-empty text; projects without one are never remembered by id.
std::optional<std::string> projectIdOf(const Json& project) {
    auto id = textField(project, "id");
    // An empty id would make unrelated projects share one remembered path, so it counts as no id.
    if (id && id->empty()) {
        return std::nullopt;
    }
    return id;
}

// Ids only grow and the map is sorted by them, so listeners are called in the order they
// subscribed.
template <typename Listener>
using ListenerMap = std::map<std::uint64_t, Listener>;

/// Calls every listener of a snapshot, so listeners may unsubscribe while being called.
template <typename Listener, typename... Arguments>
void notifyAll(const ListenerMap<Listener>& listeners, const Arguments&... arguments) {
    // The copy also fixes who is called in this round: a listener removed meanwhile is still
    // called once more, and one added meanwhile waits for the next event.
    const ListenerMap<Listener> snapshot = listeners;
    for (const auto& [id, listener] : snapshot) {
        listener(arguments...);
    }
}

} // namespace

// Trims the name, lowers it and turns each run of other characters into one dash. "  Level 2:
// Boss!! " is trimmed to "Level 2: Boss!!", becomes "level-2-boss-" and ends as
// "level-2-boss.zantu".
std::string defaultProjectFileName(const Json& project) {
    std::string name = textField(project, "name").value_or("game");
    // The character functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes, hence the unsigned char here and in the casts below.
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!name.empty() && isSpace(static_cast<unsigned char>(name.back()))) {
        name.pop_back();
    }
    std::size_t start = 0;
    while (start < name.size() && isSpace(static_cast<unsigned char>(name[start]))) {
        ++start;
    }
    std::string slug;
    for (std::size_t i = start; i < name.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (kept) {
            slug.push_back(c);
        } else if (slug.empty() || slug.back() != '-') {
            // Added only when the last character is not already a dash, so several unusable bytes
            // in a row, such as those of one non-ASCII letter, leave a single dash.
            slug.push_back('-');
        }
    }
    while (!slug.empty() && slug.front() == '-') {
        slug.erase(slug.begin());
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    // A name such as "!!!" shrinks to one dash, which the trimming above removes, so the fallback
    // name is used.
    return (slug.empty() ? std::string("game") : slug) + ".zantu";
}

// Kept behind a shared pointer so that an unsubscribe function can hold a weak one and notice that
// the bridge is gone. One counter serves all four maps.
struct DesktopBridge::Listeners {
    std::uint64_t nextId = 1;
    ListenerMap<std::function<void(const std::string&)>> previewState;
    ListenerMap<std::function<void(const Json&)>> mcpProjectChanged;
    ListenerMap<std::function<void(const Json&)>> projectFileOpened;
    ListenerMap<std::function<void(const std::string&)>> menuCommand;
};

// One save and all callers waiting for it. Its address identifies the save when finishSave clears
// the one in flight.
struct DesktopBridge::PendingSave {
    std::vector<Reply> waiters;
};

// The map must be a member of the given listener set, because the returned function keeps a
// reference to it and relies on the set's lifetime. Ids are not reused, so a second call finds
// nothing to erase.
template <typename Map, typename Listener>
DesktopBridge::Unsubscribe DesktopBridge::subscribe(const std::shared_ptr<Listeners>& listeners, Map& map,
                                                    Listener listener) {
    const std::uint64_t id = listeners->nextId++;
    map.emplace(id, std::move(listener));
    std::weak_ptr<Listeners> weak = listeners;
    return [weak, &map, id] {
        // The map lives inside the listener sets; the weak pointer says whether they still exist.
        if (const auto alive = weak.lock()) {
            map.erase(id);
        }
    };
}

DesktopBridge::DesktopBridge(HostCommands& commands, HostEvents& events, NativeDialogs& dialogs,
                             PathMemory pathMemory, BridgeHooks hooks, std::string windowLabel)
    : m_commands(commands), m_events(events), m_dialogs(dialogs), m_pathMemory(pathMemory),
      m_hooks(std::move(hooks)), m_windowLabel(std::move(windowLabel)), m_context(std::make_unique<QObject>()),
      m_listeners(std::make_shared<Listeners>()) {
    // Filled in so that postOpen() can call the hook without a test; a missing buildPreview is
    // checked where it is used.
    if (!m_hooks.postOpen) {
        m_hooks.postOpen = [](Json fileResult, HostCommands::Reply done) {
            done(CommandResult::success(std::move(fileResult)));
        };
    }
}

// The event listeners capture this bridge, so they must be removed before its members go.
DesktopBridge::~DesktopBridge() {
    for (const HostEvents::ListenerId id : m_eventRegistrations) {
        m_events.unlisten(id);
    }
}

// Runs the work on a later turn of the event loop, which keeps the promise that replies never
// arrive inside the call. Qt drops queued work whose context object has been destroyed, so nothing
// posted here runs after the bridge is gone.
void DesktopBridge::post(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void DesktopBridge::callCommand(const char* name, Json arguments, Reply reply) {
    m_commands.call(name, std::move(arguments), m_context.get(), std::move(reply));
}

// After the listeners are registered, the two questions run one after the other, and the first
// error ends the chain with m_installed still false. The listeners stay registered until the
// bridge is destroyed, whatever the outcome.
void DesktopBridge::install(Reply done) {
    // Listen first, so an event sent while the calls below are answered is not missed.
    m_eventRegistrations.push_back(m_events.listen(m_windowLabel, events::kProjectFileOpened,
                                                   [this](const Json& payload) { onProjectFileOpenedEvent(payload); }));
    m_eventRegistrations.push_back(
        m_events.listen(m_windowLabel, events::kMcpProjectChanged,
                        [this](const Json& payload) { notifyAll(m_listeners->mcpProjectChanged, payload); }));
    m_eventRegistrations.push_back(
        m_events.listen(m_windowLabel, events::kPreviewState, [this](const Json& payload) {
            // A payload without a state text is ignored, so the last known state stays valid for
            // listeners that subscribe later.
            if (const auto state = textField(payload, "state")) {
                m_lastPreviewState = *state;
                notifyAll(m_listeners->previewState, m_lastPreviewState);
            }
        }));
    callCommand("current_project_path", Json::object(), [this, done](const CommandResult& path) {
        if (!path.ok()) {
            done(path);
            return;
        }
        // Any other answer, such as null, means no file is open, and the current path stays unset.
        if (path.value.is_string()) {
            m_currentPath = path.value.get<std::string>();
        }
        callCommand("desktop_platform", Json::object(), [this, done](const CommandResult& platform) {
            if (!platform.ok()) {
                done(platform);
                return;
            }
            m_platform = platform.value.is_string() ? platform.value.get<std::string>() : std::string();
            m_installed = true;
            done(CommandResult::success(Json()));
        });
    });
}

void DesktopBridge::selectBuildDirectory(Reply reply) {
    const auto folder = m_dialogs.pickFolder(kBuildDirectoryDialogTitle);
    // The dialog has already returned at this point, so the answer is queued instead of being
    // given inside the call.
    post([reply, folder] { reply(CommandResult::success(folder ? Json(*folder) : Json())); });
}

void DesktopBridge::buildProject(Json request, Reply reply) {
    callCommand("build_project", {{"request", std::move(request)}}, std::move(reply));
}

// The dialog blocks until the user has chosen. A cancel is a success with null, not an error, and
// leaves the current path and id untouched.
void DesktopBridge::openProjectFile(Reply reply) {
    const auto path = m_dialogs.openFile(kOpenDialogTitle, {{"Zantu Project", {"zantu"}},
                                                            {"Legacy Zantu Project", {"json"}}});
    if (!path) {
        post([reply] { reply(CommandResult::success(Json())); });
        return;
    }
    callCommand("open_project_file", {{"projectPath", *path}},
                [this, reply](const CommandResult& result) { finishOpen(result, reply); });
}

void DesktopBridge::openRecentProject(const std::string& projectPath, Reply reply) {
    callCommand("open_recent_project", {{"projectPath", projectPath}},
                [this, reply](const CommandResult& result) { finishOpen(result, reply); });
}

void DesktopBridge::getRecentProjects(Reply reply) {
    callCommand("get_recent_projects", Json::object(), std::move(reply));
}

void DesktopBridge::consumeOpenedProject(Reply reply) {
    callCommand("consume_opened_project", Json::object(), [this, reply](const CommandResult& result) {
        // Null is not a file result, so it goes straight back without being adopted or remembered.
        if (result.ok() && result.value.is_null()) {
            reply(result);
            return;
        }
        finishOpen(result, reply);
    });
}

// Goes through the post-open hook only: the project keeps its file, so neither the current path
// nor the recent list is touched.
void DesktopBridge::reimportProjectAssets(Json project, Reply reply) {
    callCommand("reimport_project_assets", {{"project", std::move(project)}},
                [this, reply](const CommandResult& result) { postOpen(result, reply); });
}

// Errors bypass the hook, so a hook only ever sees the value of a successful answer.
void DesktopBridge::postOpen(const CommandResult& received, Reply reply) {
    if (!received.ok()) {
        reply(received);
        return;
    }
    m_hooks.postOpen(received.value, std::move(reply));
}

// The project is adopted only after the hook has succeeded, so a failed open leaves the current
// file as it was. A failure in the remember step comes later: the caller gets that error, but the
// current path and id already belong to the opened file.
void DesktopBridge::finishOpen(const CommandResult& received, Reply reply) {
    postOpen(received, [this, reply](const CommandResult& opened) {
        if (!opened.ok()) {
            reply(opened);
            return;
        }
        adopt(opened.value, std::nullopt);
        rememberStep(opened.value, [reply, opened](std::optional<std::string> error) {
            reply(error ? CommandResult::failure(*error) : opened);
        });
    });
}

// A result without a path keeps the old path, while the id is always replaced. The fallback serves
// saves: if project "p1" was saved and the result carries no id, the current id becomes "p1"
// instead of empty.
void DesktopBridge::adopt(const Json& fileResult, const std::optional<std::string>& fallbackId) {
    if (const auto path = textField(fileResult, "path")) {
        m_currentPath = *path;
    }
    const auto id = projectIdOf(fileResult.is_object() ? fileResult.value("project", Json()) : Json());
    m_currentProjectId = id ? id : fallbackId;
    if (m_currentProjectId && m_currentPath) {
        m_pathMemory.remember(*m_currentProjectId, *m_currentPath);
    }
}

void DesktopBridge::rememberStep(const Json& fileResult, std::function<void(std::optional<std::string>)> done) {
    // value() returns a new object; binding it to a const reference keeps it alive until the end
    // of this function.
    const Json& project = fileResult.value("project", Json());
    Json preview;
    try {
        // The preview is optional, so a hook that throws only costs the picture and the entry is
        // stored with null.
        preview = m_hooks.buildPreview ? m_hooks.buildPreview(project) : Json();
    } catch (const std::exception&) {
        preview = Json();
    }
    Json arguments = {{"projectPath", fileResult.value("path", Json())}, {"project", project}, {"preview", preview}};
    // Copied before the arguments are moved into the first call, since the second attempt needs
    // everything except the preview.
    Json retry = arguments;
    retry["preview"] = nullptr;
    callCommand("remember_recent_project", std::move(arguments),
                [this, done, retry = std::move(retry)](const CommandResult& first) {
                    if (first.ok()) {
                        done(std::nullopt);
                        return;
                    }
                    // A preview the host cannot store must not cost the user the recent-list entry.
                    callCommand("remember_recent_project", retry, [done](const CommandResult& second) {
                        done(second.ok() ? std::nullopt : second.error);
                    });
                });
}

// Picks the target file, writes it, adopts the result and updates the recent list. A call that
// joins a running save adds only its reply; its own project and saveAs value are not used.
void DesktopBridge::saveProjectFile(Json project, bool saveAs, Reply reply) {
    if (m_saveInFlight) {
        m_saveInFlight->waiters.push_back(std::move(reply));
        return;
    }
    auto save = std::make_shared<PendingSave>();
    save->waiters.push_back(std::move(reply));
    // Set before the dialog opens, because the dialog runs an event loop in which another save can
    // be requested.
    m_saveInFlight = save;

    const auto id = projectIdOf(project);
    std::optional<std::string> target;
    if (!saveAs) {
        // The current path is used only for the project known to live there. With "p1" open in
        // a.zantu, saving "p2" skips this, tries the path remembered for "p2" and otherwise asks,
        // so a.zantu is not overwritten.
        if (id && id == m_currentProjectId) {
            target = m_currentPath;
        }
        if (!target && id) {
            target = m_pathMemory.pathFor(*id);
        }
        // Reached when the open file's project has no id to compare with. The current path is then
        // taken as the project's own; with no current path either, the dialog decides.
        if (!target && !m_currentProjectId) {
            target = m_currentPath;
        }
    }
    if (!target) {
        // The dialog is modal; a save requested meanwhile joins this one as a waiter.
        target = m_dialogs.saveFile(kSaveDialogTitle, defaultProjectFileName(project), {{"Zantu Project", {"zantu"}}});
        if (!target) {
            post([this, save] { finishSave(save, CommandResult::success(Json())); });
            return;
        }
    }
    // The project is moved away here, so its id and default file name have to be taken from it
    // earlier.
    callCommand("save_project_file", {{"projectPath", *target}, {"project", std::move(project)}},
                [this, save, id](const CommandResult& saved) {
                    if (!saved.ok()) {
                        finishSave(save, saved);
                        return;
                    }
                    adopt(saved.value, id);
                    // The save stays in flight until this step has answered, so requests arriving
                    // during it still join and get the same result.
                    rememberStep(saved.value, [this, save, saved](std::optional<std::string> error) {
                        finishSave(save, error ? CommandResult::failure(*error) : saved);
                    });
                });
}

void DesktopBridge::finishSave(const std::shared_ptr<PendingSave>& save, const CommandResult& result) {
    // Cleared before the replies run, so a waiter that asks for another save starts a new one
    // instead of growing the list being walked here.
    if (m_saveInFlight == save) {
        m_saveInFlight.reset();
    }
    for (const Reply& waiter : save->waiters) {
        waiter(result);
    }
}

// This call and those down to closeGamePreview hand the host's answer to the caller unchanged and
// leave the current path and id alone.
void DesktopBridge::getMcpConfig(Json project, Reply reply) {
    callCommand("get_mcp_config", {{"project", std::move(project)}}, std::move(reply));
}

void DesktopBridge::setMcpLive(bool enabled, Json project, Reply reply) {
    callCommand("set_mcp_live", {{"enabled", enabled}, {"project", std::move(project)}}, std::move(reply));
}

void DesktopBridge::syncMcpProject(Json project, Reply reply) {
    callCommand("sync_mcp_project", {{"project", std::move(project)}}, std::move(reply));
}

void DesktopBridge::getMcpLiveState(Reply reply) {
    callCommand("get_mcp_live_state", Json::object(), std::move(reply));
}

void DesktopBridge::openGamePreview(Json project, Reply reply) {
    callCommand("open_game_preview", {{"project", std::move(project)}}, std::move(reply));
}

void DesktopBridge::setGamePreviewPaused(bool paused, Reply reply) {
    callCommand("set_game_preview_paused", {{"paused", paused}}, std::move(reply));
}

void DesktopBridge::setGamePreviewTouchControls(bool visible, Reply reply) {
    callCommand("set_game_preview_touch_controls", {{"visible", visible}}, std::move(reply));
}

// The reply only tells how the command went. The stored preview state changes when the host sends
// its state event, not here.
void DesktopBridge::closeGamePreview(Reply reply) {
    callCommand("close_game_preview", Json::object(), std::move(reply));
}

DesktopBridge::Unsubscribe DesktopBridge::onGamePreviewState(std::function<void(const std::string&)> listener) {
    // This first call happens before the listener is registered and before the caller holds the
    // unsubscribe function. Until an event arrives the state is "closed".
    listener(m_lastPreviewState);
    return subscribe(m_listeners, m_listeners->previewState, std::move(listener));
}

DesktopBridge::Unsubscribe DesktopBridge::onMcpProjectChanged(std::function<void(const Json&)> listener) {
    return subscribe(m_listeners, m_listeners->mcpProjectChanged, std::move(listener));
}

DesktopBridge::Unsubscribe DesktopBridge::onProjectFileOpened(std::function<void(const Json&)> listener) {
    return subscribe(m_listeners, m_listeners->projectFileOpened, std::move(listener));
}

DesktopBridge::Unsubscribe DesktopBridge::onMenuCommand(std::function<void(const std::string&)> listener) {
    return subscribe(m_listeners, m_listeners->menuCommand, std::move(listener));
}

// Listeners run inside this call, unlike the replies to commands.
void DesktopBridge::forwardMenuCommand(const std::string& commandId) {
    notifyAll(m_listeners->menuCommand, commandId);
}

void DesktopBridge::onProjectFileOpenedEvent(const Json& payload) {
    // Adopted before the hook runs, unlike in finishOpen, so a save made while the project is
    // being prepared already uses the announced file's path and id. They also stay in place if a
    // later step fails.
    adopt(payload, std::nullopt);
    postOpen(CommandResult::success(payload), [this](const CommandResult& opened) {
        if (!opened.ok()) {
            std::fprintf(stderr, "Zantu: the announced project could not be prepared: %s\n", opened.error->c_str());
            return;
        }
        // There is no caller to answer here, so errors go to the error output, and listeners hear
        // of the project only when both steps have succeeded.
        rememberStep(opened.value, [this, opened](std::optional<std::string> error) {
            if (error) {
                std::fprintf(stderr, "Zantu: the announced project could not be remembered: %s\n", error->c_str());
                return;
            }
            notifyAll(m_listeners->projectFileOpened, opened.value);
        });
    });
}

} // namespace zantu::host
