/*
 * Keeps the open project and the host's copy in step while Live is on. Outgoing, a store change
 * starts the quiet timer, and when it fires the project is sent if its text differs from the last
 * synced text. Incoming, a host event is parsed, compared with the open project, optionally
 * prepared, and then put into the store. Both directions share the last synced text, which stops a
 * received project from echoing back. Host answers capture a weak pointer, so one that arrives
 * after destruction does nothing.
 */
#include "editor/mcp/McpLiveSync.h"

#include "engine/project/ProjectStorage.h"
#include "shared/utils/json.h"

namespace zantu::editor {

namespace {

/// A host answer's message, or the sentence to show when it has none.
std::string failureText(const HostReply& reply, const char* fallback) {
    return reply.error.empty() ? std::string(fallback) : reply.error;
}

} // namespace

McpLiveSync::McpLiveSync(EditorStore& store, McpLiveHost& host, std::unique_ptr<QuietTimer> timer)
    : m_store(store), m_host(host), m_timer(std::move(timer)) {
    m_unsubscribe = m_store.subscribe([this](const EditorState& next, const EditorState& previous) {
        // Compares the project pointers, not their contents, so state changes that keep the same
        // project do not restart the timer.
        if (next.project != previous.project) {
            projectChanged();
        }
    });
    m_stopListening = m_host.onProjectChanged([this](const Json& payload) { receive(payload); });
}

// The timer, the store and the host hold callbacks with a plain pointer to this object, so each is
// detached before the members go away.
McpLiveSync::~McpLiveSync() {
    *m_alive = false;
    m_timer->cancel();
    m_unsubscribe();
    if (m_stopListening) {
        m_stopListening();
    }
}

std::string McpLiveSync::projectText(const ProjectData& project) {
    return writeJson(writeProject(project));
}

void McpLiveSync::start() {
    std::weak_ptr<bool> alive = m_alive;
    m_host.getLiveState([this, alive](HostReply reply) {
        if (alive.expired() || reply.status != HostReply::Status::Done) {
            return;
        }
        const bool active = reply.value.is_object() && reply.value.value("active", false);
        if (active) {
            // With Live already on, the open project is taken as the synced baseline, so only
            // later differences are sent.
            m_lastSyncedText = projectText(*m_store.getState().project);
        }
        // Passes on the current busy flag, so this answer does not end a toggle that is still
        // running.
        setFlags(active, m_busy);
    });
}

void McpLiveSync::toggle() {
    if (m_busy) {
        return;
    }
    // Marks the toggle as busy before calling the host, which blocks a second click until the
    // answer clears the flag. Live keeps its old value until then.
    setFlags(m_live, true);
    const bool turningOn = !m_live;
    const ProjectPtr project = m_store.getState().project;
    if (turningOn) {
        // Turning on hands the project to the host in the same call, so its text becomes the
        // baseline now and the next timer does not send it again.
        m_lastSyncedText = projectText(*project);
    }
    std::weak_ptr<bool> alive = m_alive;
    m_host.setLive(turningOn, turningOn ? project : nullptr, [this, alive, turningOn](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status != HostReply::Status::Done) {
            m_store.addConsole(ConsoleLevel::Error, failureText(reply, "MCP Live could not be changed"),
                               kConsoleSource);
            // A failed call leaves Live as it was and only ends the busy state.
            setFlags(m_live, false);
            return;
        }
        const bool active = reply.value.is_object() && reply.value.value("active", false);
        if (!turningOn) {
            m_store.addConsole(ConsoleLevel::Info, "MCP Live stopped", kConsoleSource);
        } else if (active) {
            m_store.addConsole(ConsoleLevel::Info, "MCP Live started for the active project", kConsoleSource);
        } else if (reply.value.is_object() && reply.value.value("reason", Json()).is_string()) {
            // The host may answer but decline to turn Live on; its reason is then shown as a
            // warning, and Live takes the reported inactive state below.
            m_store.addConsole(ConsoleLevel::Warning, reply.value["reason"].get<std::string>(), kConsoleSource);
        }
        setFlags(active, false);
    });
}

void McpLiveSync::projectChanged() {
    if (!m_live) {
        return;
    }
    m_timer->start(kQuietPeriod, [this] { sendIfChanged(); });
}

void McpLiveSync::sendIfChanged() {
    // Checked again because Live may have changed between starting the timer and its firing.
    if (!m_live) {
        return;
    }
    const ProjectPtr project = m_store.getState().project;
    std::string text = projectText(*project);
    if (m_lastSyncedText && *m_lastSyncedText == text) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The text travels with the request and becomes the baseline only once the host confirms the
    // sync. After a failure the old baseline stays, so the next project change tries again.
    m_host.syncProject(project, [this, alive, text = std::move(text)](HostReply reply) mutable {
        if (alive.expired()) {
            return;
        }
        if (reply.status != HostReply::Status::Done) {
            m_store.addConsole(ConsoleLevel::Error, failureText(reply, "MCP Live could not sync the active project"),
                               kConsoleSource);
            return;
        }
        if (reply.value.is_object() && reply.value.value("synced", false)) {
            m_lastSyncedText = std::move(text);
        }
    });
}

void McpLiveSync::receive(const Json& payload) {
    ProjectPtr received;
    try {
        if (!payload.is_object() || !payload.contains("project")) {
            // The empty message selects the general sentence in the handler below, while a parsing
            // error keeps its own text.
            throw std::runtime_error("");
        }
        received = ProjectStorage::parseDocument(payload["project"]);
    } catch (const std::exception& error) {
        const std::string message = error.what();
        m_store.addConsole(ConsoleLevel::Error, message.empty() ? "MCP Live received an invalid project" : message,
                           kConsoleSource);
        return;
    }
    std::string text = projectText(*received);
    // Both sides as a received document is opened, so details the loader fills in never count as a change.
    const ProjectPtr current = m_store.getState().project;
    const auto normalisedCurrent = [&current]() -> std::string {
        try {
            return projectText(*ProjectStorage::parseDocument(writeProject(*current)));
        } catch (const std::exception&) {
            return {};
        }
    };
    // The cheaper comparison comes first; the open project is written and parsed again only if
    // that one differs. Should that parse fail, the empty result matches no project text and the
    // received project counts as a change.
    if (text == projectText(*current) || text == normalisedCurrent()) {
        return;
    }
    const std::string path = payload.value("path", Json()).is_string() ? payload["path"].get<std::string>() : "";
    if (!m_prepare) {
        apply(received, path);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // Preparation may finish later, so the object's life is checked again, and a null project
    // drops the change.
    m_prepare(received, [this, alive, path](ProjectPtr prepared) {
        if (!alive.expired() && prepared) {
            apply(prepared, path);
        }
    });
}

void McpLiveSync::apply(const ProjectPtr& project, const std::string& path) {
    // The state change below restarts the quiet timer while Live is on. With this text recorded,
    // sendIfChanged finds no difference and sends nothing back.
    m_lastSyncedText = projectText(*project);
    // One ordinary recorded change: undo takes the assistant's edit back and the history before it stays.
    m_store.setState(EditorStatePatch{.project = project});
    m_store.addConsole(ConsoleLevel::Info, "MCP Live loaded external changes from " + path, kConsoleSource);
}

void McpLiveSync::setFlags(bool live, bool busy) {
    const bool changed = live != m_live || busy != m_busy;
    m_live = live;
    m_busy = busy;
    // Drops a pending send as soon as Live is off.
    if (!m_live) {
        m_timer->cancel();
    }
    // Runs after both flags are stored, so a listener that reads them back sees the new values.
    if (changed && m_onStateChange) {
        m_onStateChange();
    }
}

} // namespace zantu::editor
