#pragma once

// Runtime messages on their way to the editor's console: the in-editor game hands them over directly, the Game
// Preview window sends them to the main window as host events.

#include "editor/store/EditorState.h"
#include "lib/commands/HostEvents.h"
#include "runtime/core/RuntimeSystems.h"

#include <optional>
#include <string>

namespace zantu::editor {
class EditorStore;
}

namespace zantu::host {

namespace events {
/// A runtime message of the Game Preview for the editor's console, sent to the main window.
inline constexpr const char* kPreviewMessage = "zantu:preview-message";
} // namespace events

/// The editor's console level of a runtime message.
editor::ConsoleLevel consoleLevel(runtime::RuntimeLogLevel level);
/// A script location as the editor's console keeps it (so the entry can be clicked).
editor::ConsoleLocation consoleLocation(const runtime::ScriptSourceLocation& at);

/// The host event payload of one Game Preview message: {level, message, location?}.
Json previewMessagePayload(runtime::RuntimeLogLevel level, const std::string& message,
                           const std::optional<runtime::ScriptSourceLocation>& location);

/// Adds every Game Preview message sent to the main window to the store's console, with the source "Preview" and
/// the script location when there is one. The store must outlive the registration: unlisten before it goes.
HostEvents::ListenerId forwardPreviewMessages(HostEvents& events, editor::EditorStore& store);

} // namespace zantu::host
