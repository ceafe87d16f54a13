#pragma once

#include "shared/utils/json.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace zantu::host {

/// What an argument of a host command must be. Arguments are checked before a command runs.
enum class ArgumentType {
    /// A JSON string.
    Text,
    /// A JSON boolean.
    Bool,
    /// Any JSON value, but present (a project document is checked by the command itself).
    Value,
    /// Any JSON value; left out counts as null.
    ValueOrNull,
    /// A build request: an object with a `project` and an `options` object.
    BuildRequest,
};

/// Where a command runs.
enum class CommandMode {
    /// To completion on the main thread when called.
    MainThread,
    /// As a task of the asynchronous runtime (a pool thread); its window work goes back to the main thread.
    AsyncTask,
    /// On a blocking-work thread of the pool.
    BlockingWork,
};

/// One named argument of a host command (camelCase, as the UI sends it).
struct ArgumentSpec {
    std::string_view name;
    ArgumentType type;
};

/// One row of the host command table.
struct CommandSpec {
    std::string_view name;
    std::vector<ArgumentSpec> arguments;
    CommandMode mode = CommandMode::MainThread;
};

/// A command call refused before it ran: unknown name or bad arguments. The message is for the user.
class CommandCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The complete table of host commands, in the order the documentation lists them.
const std::vector<CommandSpec>& hostCommandTable();

/// The row of a command, or nullptr for a name the host does not know.
const CommandSpec* findCommand(std::string_view name);

/// Checks a call's arguments against its row and returns them with every left-out "or null" argument set to
/// null. Throws CommandCallError naming the command and the argument when one is missing or mistyped.
/// Arguments the command does not take are ignored. Values are moved, not copied: documents can be large.
Json prepareArguments(const CommandSpec& command, Json arguments);

} // namespace zantu::host
