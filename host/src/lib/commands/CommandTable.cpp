/*
 * Holds the list of commands the host accepts and checks a call's arguments against it before the
 * command runs. A caller looks a command up by name with findCommand and passes the entry to
 * prepareArguments, which returns a new object with just the declared arguments or throws
 * CommandCallError with a readable reason. Handlers can thus rely on each declared key being
 * present and of the declared kind.
 */
#include "lib/commands/CommandTable.h"

#include <string>

namespace zantu::host {
namespace {

std::string describeType(ArgumentType type) {
    switch (type) {
    case ArgumentType::Text:
        return "a text";
    case ArgumentType::Bool:
        return "true or false";
    case ArgumentType::Value:
        return "a value";
    case ArgumentType::ValueOrNull:
        return "a value or null";
    case ArgumentType::BuildRequest:
        return "a build request object with project and options";
    }
    // Reached only by a value outside the listed types; the switch has no default, so compilers
    // can warn when a new type is not handled.
    return "a value";
}

std::string describeValue(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

bool matches(ArgumentType type, const Json& value) {
    switch (type) {
    case ArgumentType::Text:
        return value.is_string();
    case ArgumentType::Bool:
        return value.is_boolean();
    case ArgumentType::Value:
    case ArgumentType::ValueOrNull:
        // A plain Value accepts null as well when the key is present; the two types differ only
        // when the key is absent, which prepareArguments decides.
        return true;
    case ArgumentType::BuildRequest:
        // The order matters: `contains` must come before the lookup, because reading a missing key
        // of a const object is undefined. Only `options` must be an object; `project` may be of
        // any kind.
        return value.is_object() && value.contains("project") && value.contains("options") &&
               value["options"].is_object();
    }
    return false;
}

} // namespace

const std::vector<CommandSpec>& hostCommandTable() {
    using enum ArgumentType;
    // Built once on first use and never changed, so the pointers findCommand returns stay valid
    // while the program runs.
    static const std::vector<CommandSpec> table = {
        {"current_project_path", {}},
        {"open_project_file", {{"projectPath", Text}}},
        {"open_recent_project", {{"projectPath", Text}}},
        {"get_recent_projects", {}},
        {"remember_recent_project", {{"projectPath", Text}, {"project", Value}, {"preview", ValueOrNull}}},
        {"consume_opened_project", {}},
        {"save_project_file", {{"projectPath", Text}, {"project", Value}}},
        {"reimport_project_assets", {{"project", Value}}},
        {"set_mcp_live", {{"enabled", Bool}, {"project", ValueOrNull}}},
        {"sync_mcp_project", {{"project", Value}}},
        {"get_mcp_live_state", {}},
        {"get_mcp_config", {{"project", ValueOrNull}}},
        {"get_portable_game", {}},
        {"get_game_preview_project", {}},
        {"set_game_preview_paused", {{"paused", Bool}}},
        {"set_game_preview_touch_controls", {{"visible", Bool}}},
        {"get_game_preview_touch_controls", {}},
        {"close_game_preview", {}},
        {"open_game_preview", {{"project", Value}}, CommandMode::AsyncTask},
        {"build_project", {{"request", BuildRequest}}, CommandMode::BlockingWork},
        {"desktop_platform", {}},
    };
    return table;
}

const CommandSpec* findCommand(std::string_view name) {
    for (const CommandSpec& command : hostCommandTable()) {
        // Names match exactly, including case; an unknown name gives a null pointer, which the
        // caller must test.
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

Json prepareArguments(const CommandSpec& command, Json arguments) {
    const std::string name(command.name);
    // Null stands for a call without arguments, which suits commands that declare none or only
    // optional ones.
    if (!arguments.is_null() && !arguments.is_object()) {
        throw CommandCallError("The host command " + name + " takes an object of named arguments, not " +
                               describeValue(arguments) + ".");
    }
    // Filled from the table rather than from the call, so undeclared keys are dropped. For
    // remember_recent_project, a call with projectPath, project and an extra "x" gives
    // projectPath, project and a null preview.
    Json prepared = Json::object();
    for (const ArgumentSpec& argument : command.arguments) {
        const std::string key(argument.name);
        const bool present = arguments.is_object() && arguments.contains(key);
        if (!present) {
            if (argument.type == ArgumentType::ValueOrNull) {
                prepared[key] = nullptr;
                continue;
            }
            throw CommandCallError("The host command " + name + " needs the argument " + key + " (" +
                                   describeType(argument.type) + ").");
        }
        Json& value = arguments.at(key);
        if (!matches(argument.type, value)) {
            throw CommandCallError("The argument " + key + " of the host command " + name + " must be " +
                                   describeType(argument.type) + ", not " + describeValue(value) + ".");
        }
        // The value is moved out, which avoids copying a whole project; `arguments` is this
        // function's own copy and each key is read once.
        prepared[key] = std::move(value);
    }
    return prepared;
}

} // namespace zantu::host
