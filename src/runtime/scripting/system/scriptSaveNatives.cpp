#include "runtime/scripting/system/ScriptSystem_private.h"

#include "shared/utils/json.h"

namespace zantu::runtime {

using js::JsValue;

JsValue ScriptSystem::saveCall(const std::string& op, const Json& args) {
    auto arg = [&args](std::size_t i) { return args.is_array() && i < args.size() ? args[i] : Json(nullptr); };
    const auto toValue = [this](const Json& value) { return m_context.parseJson(value.dump()); };
    // Keys are strings; anything else is keyed by its JSON text, as JavaScript's own String() would not
    // tell objects apart.
    const Json first = arg(0);
    const std::string key = first.is_string() ? first.get<std::string>() : first.dump();
    if (op == "set") {
        m_save->set(key, arg(1));
    } else if (op == "get") {
        const Json* found = m_save->find(key);
        return toValue(found != nullptr ? *found : arg(1));
    } else if (op == "has") {
        return m_context.boolean(m_save->has(key));
    } else if (op == "delete") {
        m_save->remove(key);
    } else if (op == "clear") {
        m_save->clear();
    } else if (op == "keys") {
        return toValue(Json(m_save->keys()));
    }
    return JsValue{};
}

} // namespace zantu::runtime
