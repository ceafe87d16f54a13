#pragma once

#include "lib/commands/CommandTable.h"
#include "shared/utils/json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QObject;
class QThreadPool;

namespace zantu::host {

/// The answer to a host command: a JSON result or a plain error text for the user.
struct CommandResult {
    /// The result when the command succeeded (null for commands that answer nothing).
    Json value;
    /// The error text when it failed.
    std::optional<std::string> error;

    /// Whether the command succeeded.
    bool ok() const { return !error.has_value(); }
    /// A successful answer.
    static CommandResult success(Json value);
    /// A failed answer with a user-facing sentence.
    static CommandResult failure(std::string message);
};

/// The host command dispatcher: every command of the host's table, callable by its snake_case name with a JSON
/// object of camelCase arguments.
///
/// Arguments are checked against the table before a handler runs. Handlers return their JSON result or throw
/// an exception whose message is the error text. A command in the table without a handler yet answers that it
/// is not available. Handlers are registered and calls are made on the main thread; commands marked
/// asynchronous in the table run on a pool thread and their answer comes back to the main thread.
class HostCommands {
public:
    /// A command's behaviour: takes the prepared arguments (its own copy, free to move from), returns the result
    /// or throws the error text.
    using Handler = std::function<Json(Json arguments)>;
    /// Receives a command's answer on the main thread.
    using Reply = std::function<void(const CommandResult&)>;

    HostCommands();
    ~HostCommands();
    HostCommands(const HostCommands&) = delete;
    HostCommands& operator=(const HostCommands&) = delete;

    /// Installs the behaviour of a command of the table. Throws std::logic_error for a name not in the table.
    void setHandler(std::string_view name, Handler handler);

    /// The installed behaviour of a command, or an empty function.
    Handler handler(std::string_view name) const;

    /// Calls a command on the calling thread and returns its answer, also for asynchronous commands.
    /// Scripting and tests use this; the UI uses call().
    CommandResult invoke(std::string_view name, Json arguments) const;

    /// Calls a command the way the UI does: a main-thread command runs now, an asynchronous one on the pool;
    /// either way `reply` runs later on the main thread, and never when `receiver` was given and is gone.
    void call(std::string_view name, Json arguments, QObject* receiver, Reply reply);

    /// Waits until every asynchronous command started by call() has finished (their replies may still be queued).
    void waitForAsyncCommands();

private:
    CommandResult run(const CommandSpec* command, std::string_view name, Json arguments, const Handler& handler) const;

    std::map<std::string, Handler, std::less<>> m_handlers;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace zantu::host
