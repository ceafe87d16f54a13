/*
 * Turns runtime log messages and script locations into editor console entries, either directly or
 * by way of a JSON host event. previewMessagePayload writes the event and forwardPreviewMessages
 * reads it back, so the key names in the two must stay the same. The reading side checks what it
 * gets and puts defaults in place of absent fields.
 */
#include "lib/preview/previewConsole.h"

#include "editor/store/EditorStore.h"

namespace zantu::host {

editor::ConsoleLevel consoleLevel(runtime::RuntimeLogLevel level) {
    switch (level) {
    case runtime::RuntimeLogLevel::Warning:
        return editor::ConsoleLevel::Warning;
    case runtime::RuntimeLogLevel::Error:
        return editor::ConsoleLevel::Error;
    case runtime::RuntimeLogLevel::Info:
        // Info shares the final return, which also covers a value outside the enumeration.
        break;
    }
    return editor::ConsoleLevel::Info;
}

editor::ConsoleLocation consoleLocation(const runtime::ScriptSourceLocation& at) {
    // Filled by position, so the order here must follow the field order of ConsoleLocation.
    return {at.assetId, at.file, at.line, at.column, at.method, at.stack};
}

Json previewMessagePayload(runtime::RuntimeLogLevel level, const std::string& message,
                           const std::optional<runtime::ScriptSourceLocation>& location) {
    Json payload = {{"level", runtime::logLevelName(level)}, {"message", message}};
    if (location) {
        Json at = {{"assetId", location->assetId},
                   {"file", location->file},
                   {"line", location->line},
                   {"column", location->column}};
        // An absent method or stack leaves its key out instead of writing null; the listener then
        // reads it back as an empty optional.
        if (location->method) {
            at["method"] = *location->method;
        }
        if (location->stack) {
            at["stack"] = *location->stack;
        }
        payload["location"] = std::move(at);
    }
    return payload;
}

namespace {

// A key that is missing and a value that is not a string both give nothing, so callers need only
// one fallback.
std::optional<std::string> optionalText(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
}

} // namespace

HostEvents::ListenerId forwardPreviewMessages(HostEvents& events, editor::EditorStore& store) {
    return events.listen(kMainWindowLabel, events::kPreviewMessage, [&store](const Json& payload) {
        if (!payload.is_object()) {
            return;
        }
        const std::string level = optionalText(payload, "level").value_or("info");
        // Level names other than "error" and "warning" are shown as Info, so an unknown level
        // still reaches the console.
        const editor::ConsoleLevel entryLevel = level == "error"     ? editor::ConsoleLevel::Error
                                                : level == "warning" ? editor::ConsoleLevel::Warning
                                                                     : editor::ConsoleLevel::Info;
        std::optional<editor::ConsoleLocation> location;
        if (const auto at = payload.find("location"); at != payload.end() && at->is_object()) {
            editor::ConsoleLocation made;
            made.assetId = optionalText(*at, "assetId").value_or("");
            made.file = optionalText(*at, "file").value_or("");
            made.line = at->value("line", 0);
            made.column = at->value("column", 0);
            made.method = optionalText(*at, "method");
            made.stack = optionalText(*at, "stack");
            location = std::move(made);
        }
        store.addConsole(entryLevel, optionalText(payload, "message").value_or(""), "Preview", std::move(location));
    });
}

} // namespace zantu::host
