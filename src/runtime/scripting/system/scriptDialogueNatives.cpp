// The scripts' `Dialogue` API, answered by the scene's dialogue system.

#include "runtime/scripting/system/ScriptSystem_private.h"

#include "shared/utils/json.h"

namespace zantu::runtime {

namespace {

/// An entity id as scripts pass it: the id text itself, or an object carrying it.
std::string idArgument(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_object()) {
        for (const char* key : {"id", "_id"}) {
            if (const auto found = value.find(key); found != value.end() && found->is_string()) {
                return found->get<std::string>();
            }
        }
    }
    return {};
}

} // namespace

js::JsValue ScriptSystem::dialogueService(const std::string& op, const Json& args) {
    const auto arg = [&args](std::size_t i) { return args.is_array() && i < args.size() ? args[i] : Json(nullptr); };
    RuntimeDialogue& dialogue = m_setup.dialogue;
    const std::string entityId = idArgument(arg(0));
    if (op == "isActive") {
        return m_context.boolean(!entityId.empty() && dialogue.isActive(entityId));
    }
    if (op == "currentLineId") {
        const auto line = entityId.empty() ? std::nullopt : dialogue.currentLineId(entityId);
        return line ? m_context.string(*line) : m_context.null();
    }
    if (entityId.empty()) {
        return js::JsValue{};
    }
    if (op == "start") {
        dialogue.start(entityId);
    } else if (op == "advance") {
        dialogue.advance(entityId);
    } else if (op == "choose") {
        dialogue.choose(entityId, idArgument(arg(1)));
    } else if (op == "end") {
        dialogue.end(entityId);
    } else {
        return js::JsValue{};
    }
    // The conversation may have shown, hidden or made entities: scripts read the scene again.
    invalidateSlots();
    return js::JsValue{};
}

} // namespace zantu::runtime
