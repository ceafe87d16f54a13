#pragma once

#include "shared/utils/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace zantu::host {

/// Names of the host events, the host-to-UI messages.
namespace events {
inline constexpr const char* kProjectFileOpened = "zantu:project-file-opened";
inline constexpr const char* kMcpProjectChanged = "zantu:mcp-project-changed";
inline constexpr const char* kPreviewState = "zantu:preview-state";
inline constexpr const char* kPreviewControl = "zantu:preview-control";
inline constexpr const char* kPreviewTouchControls = "zantu:preview-touch-controls";
inline constexpr const char* kPreviewReload = "zantu:preview-reload";
} // namespace events

/// Label of the editor's main window.
inline constexpr const char* kMainWindowLabel = "main";
/// Label of the Game Preview window.
inline constexpr const char* kGamePreviewWindowLabel = "game-preview";

/// Delivers host events, (name, JSON payload) messages, to the windows that listen for them.
///
/// Events may be sent from any thread; delivery always happens later on the main thread, in the order they were
/// sent, so a listener never runs inside the code that sent the event. Listening and unlistening happen on the
/// main thread.
class HostEvents {
public:
    /// Receives an event's payload.
    using Listener = std::function<void(const Json& payload)>;
    /// Identifies one registration, for unlisten().
    using ListenerId = std::uint64_t;

    HostEvents();
    ~HostEvents();
    HostEvents(const HostEvents&) = delete;
    HostEvents& operator=(const HostEvents&) = delete;

    /// Registers a listener of the window `windowLabel` for the event `name`.
    ListenerId listen(std::string windowLabel, std::string name, Listener listener);

    /// Removes a registration; unknown ids are ignored. Safe inside a listener.
    void unlisten(ListenerId id);

    /// Sends an event to every window.
    void emitToAll(std::string name, Json payload);

    /// Sends an event to the listeners of one window only.
    void emitTo(std::string windowLabel, std::string name, Json payload);

private:
    struct Registration {
        std::string windowLabel;
        std::string name;
        std::shared_ptr<Listener> listener;
    };

    void post(std::optional<std::string> windowLabel, std::string name, Json payload);
    void deliver(const std::optional<std::string>& windowLabel, const std::string& name, const Json& payload);

    std::map<ListenerId, Registration> m_registrations;
    ListenerId m_nextId = 1;
    std::unique_ptr<QObject> m_context;
};

} // namespace zantu::host
