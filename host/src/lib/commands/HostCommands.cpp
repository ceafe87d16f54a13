/*
 * Looks a command up in the host's table, checks its arguments and turns whatever the handler
 * returns or throws into one CommandResult. Both ways in, invoke() and call(), end in run(), so
 * they share the same checks and error texts. call() adds the choice of thread and posts the
 * answer through m_context, which belongs to the thread that built the dispatcher. A handler must
 * be installed before the call that needs it, because each call takes its copy up front.
 */
#include "lib/commands/HostCommands.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <stdexcept>

namespace zantu::host {

CommandResult CommandResult::success(Json value) {
    CommandResult result;
    result.value = std::move(value);
    return result;
}

CommandResult CommandResult::failure(std::string message) {
    CommandResult result;
    result.error = std::move(message);
    return result;
}

HostCommands::HostCommands() : m_context(std::make_unique<QObject>()), m_pool(std::make_unique<QThreadPool>()) {}

HostCommands::~HostCommands() {
    // Pool threads may still post answers through m_context; finish them before it goes away.
    m_pool->waitForDone();
}

void HostCommands::setHandler(std::string_view name, Handler handler) {
    if (findCommand(name) == nullptr) {
        throw std::logic_error("setHandler: " + std::string(name) + " is not a host command");
    }
    m_handlers[std::string(name)] = std::move(handler);
}

HostCommands::Handler HostCommands::handler(std::string_view name) const {
    const auto found = m_handlers.find(name);
    return found == m_handlers.end() ? Handler() : found->second;
}

// The order of the checks decides the text a caller sees: unknown name, then bad arguments, then
// no handler. What the checks or the handler throw becomes a failed answer, so no such exception
// leaves a pool thread, where it would end the program.
CommandResult HostCommands::run(const CommandSpec* command, std::string_view name, Json arguments,
                                const Handler& handler) const {
    if (command == nullptr) {
        return CommandResult::failure("Unknown host command: " + std::string(name) + ".");
    }
    try {
        Json prepared = prepareArguments(*command, std::move(arguments));
        if (!handler) {
            return CommandResult::failure("The host command " + std::string(name) +
                                          " is not available in this version of Zantu yet.");
        }
        return CommandResult::success(handler(std::move(prepared)));
    } catch (const std::exception& error) {
        return CommandResult::failure(error.what());
    } catch (...) {
        return CommandResult::failure("The host command " + std::string(name) + " failed unexpectedly.");
    }
}

CommandResult HostCommands::invoke(std::string_view name, Json arguments) const {
    return run(findCommand(name), name, std::move(arguments), handler(name));
}

void HostCommands::call(std::string_view name, Json arguments, QObject* receiver, Reply reply) {
    const CommandSpec* command = findCommand(name);
    // A QPointer is null both when no receiver was given and when the receiver was destroyed; this
    // flag tells the two apart.
    const bool guarded = receiver != nullptr;
    QPointer<QObject> target(receiver);
    auto deliver = [guarded, target, reply = std::move(reply)](const CommandResult& result) {
        if (reply && (!guarded || target)) {
            reply(result);
        }
    };
    // An unknown name takes this path too, so its error also arrives through the queue and never
    // from inside call().
    if (command == nullptr || command->mode == CommandMode::MainThread) {
        CommandResult result = run(command, name, std::move(arguments), handler(name));
        QMetaObject::invokeMethod(
            m_context.get(), [deliver, result = std::move(result)] { deliver(result); }, Qt::QueuedConnection);
        return;
    }
    // The handler is copied here, on the main thread, so the pool never reads the handler table.
    m_pool->start([this, command, name = std::string(name), arguments = std::move(arguments), deliver,
                   handler = handler(name)]() mutable {
        // The name was copied into a string because the caller's view may be gone by now.
        CommandResult result = run(command, name, std::move(arguments), handler);
        QMetaObject::invokeMethod(
            m_context.get(), [deliver, result = std::move(result)] { deliver(result); }, Qt::QueuedConnection);
    });
}

void HostCommands::waitForAsyncCommands() {
    m_pool->waitForDone();
}

} // namespace zantu::host
