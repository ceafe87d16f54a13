/*
 * Carries out one named volume or mute operation on the audio mixer, with its arguments taken from
 * a JSON array. Getters return from inside the chain, while setters and names no branch knows end
 * at the empty value at the bottom. An argument that is absent reads as null, so a short array
 * never reads out of range.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "shared/utils/json.h"

#include <limits>

namespace zantu::runtime {

using js::JsValue;

JsValue ScriptSystem::audioCall(const std::string& op, const Json& args) {
    auto arg = [&args](std::size_t i) { return args.is_array() && i < args.size() ? args[i] : Json(nullptr); };
    // A value that is not a number leaves the volume as it is.
    auto volume = [](const Json& value) {
        return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
    };
    // Text is used as it stands and other values by their JSON form: 3 names the bus "3", a
    // missing argument the bus "null".
    const auto bus = [&arg] { return arg(0).is_string() ? arg(0).get<std::string>() : arg(0).dump(); };
    try {
        if (op == "setBusVolume") {
            m_mixer->setBusVolume(bus(), volume(arg(1)));
        } else if (op == "getBusVolume") {
            return m_context.number(m_mixer->busVolume(bus()));
        } else if (op == "setMasterVolume") {
            m_mixer->setMasterVolume(volume(arg(0)));
        } else if (op == "getMasterVolume") {
            return m_context.number(m_mixer->masterVolume());
        } else if (op == "setMuted") {
            // Null or a missing argument unmutes; other non-boolean values are compared with the
            // number 0, so 0 unmutes while 1 or text mutes.
            m_mixer->setMuted(arg(0).is_boolean() ? arg(0).get<bool>() : !arg(0).is_null() && arg(0) != 0);
        } else if (op == "isMuted") {
            return m_context.boolean(m_mixer->muted());
        }
    } catch (const std::invalid_argument& error) {
        // Turns a rejected argument into an error raised in the calling script; other exception
        // types pass through.
        throw js::JsThrow(error.what());
    }
    return JsValue{};
}

} // namespace zantu::runtime
