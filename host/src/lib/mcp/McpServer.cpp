/*
 * Answers JSON-RPC messages for an MCP server, offering a fixed set of tools and resources over
 * line-based streams. Text enters through handleMessage() or serve(), handleParsed() checks the
 * envelope, and handleRequest() picks the method, handing tool calls and resource reads to their
 * own functions. Failures inside those travel up as exceptions, which handleParsed() turns into
 * error answers. serve() splits the work between two threads: the caller's thread reads lines and
 * answers quick requests at once, while a worker takes tool calls and resource reads one by one.
 * The two share a queue, the running request and the output, under two mutexes.
 */
#include "lib/mcp/McpServer.h"

#include "shared/utils/jsonDepth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace zantu::mcp {

namespace {

/// The cancellation flag of the tool call running on this thread, set by serve()'s worker.
thread_local const std::atomic<bool>* t_cancelled = nullptr;

/// A request answered with a JSON-RPC error instead of a result.
struct RpcError {
    // RpcError does not derive from std::exception, so handleParsed() needs a separate catch for
    // it to keep this code in the answer.
    int code;
    std::string message;
};

// The id is null when the message had none or its id could not be used, as after a parse failure.
Json errorResponse(const Json& id, int code, std::string message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", std::move(message)}}}};
}

// The wording fits the end of schemaViolation()'s sentence, as in "must be of type string, not a
// number."
std::string kindName(const Json& value) {
    if (value.is_null()) {
        return "null";
    }
    if (value.is_boolean()) {
        return "a boolean";
    }
    if (value.is_number()) {
        return "a number";
    }
    if (value.is_string()) {
        return "a text";
    }
    if (value.is_array()) {
        return "a list";
    }
    return "an object";
}

// Tests a value against one JSON Schema type name, given without regard to the schema's other
// keywords.
bool hasType(const Json& value, std::string_view type) {
    if (type == "object") {
        return value.is_object();
    }
    if (type == "array") {
        return value.is_array();
    }
    if (type == "string") {
        return value.is_string();
    }
    if (type == "boolean") {
        return value.is_boolean();
    }
    if (type == "null") {
        return value.is_null();
    }
    if (type == "integer") {
        // A float with no fractional part counts as an integer: 2.0 passes and 2.5 fails. The
        // isfinite test comes first because infinity equals its own floor.
        return value.is_number_integer() || (value.is_number_float() && std::isfinite(value.get<double>()) &&
                                             std::floor(value.get<double>()) == value.get<double>());
    }
    if (type == "number") {
        return value.is_number();
    }
    // A type name not listed above puts no limit on the value.
    return true;
}

} // namespace

McpToolResult McpToolResult::text(std::string message) {
    McpToolResult result;
    result.addText(std::move(message));
    return result;
}

// Building on text() puts the message in the first content item, where callTool() looks for it
// when it logs a refusal.
McpToolResult McpToolResult::error(std::string message) {
    McpToolResult result = text(std::move(message));
    result.isError = true;
    return result;
}

// Returns the result itself, so that calls can be chained to build up several content items in
// order.
McpToolResult& McpToolResult::addText(std::string message) {
    content.push_back({{"type", "text"}, {"text", std::move(message)}});
    return *this;
}

McpToolResult& McpToolResult::addImage(std::string base64Data, std::string mimeType) {
    content.push_back({{"type", "image"}, {"data", std::move(base64Data)}, {"mimeType", std::move(mimeType)}});
    return *this;
}

// Meant to be polled by a tool while it works. It gives false outside a call made by serve()'s
// worker, for example when handleMessage() is called directly, because the pointer is null there.
bool toolCallCancelled() {
    return t_cancelled != nullptr && t_cancelled->load();
}

// The order matters: initialize falls back to the first entry when the client asks for a version
// that is not in the list.
const std::vector<std::string>& supportedProtocolVersions() {
    static const std::vector<std::string> versions = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
    return versions;
}

// Checks the value against the schema keywords handled below and returns a sentence about the
// first fault, or nullopt if there is none. It calls itself for nested values and extends the path
// on the way, so a fault deep inside reads like `filter.tags[1]`. Keywords it does not look at are
// passed over silently.
std::optional<std::string> schemaViolation(const Json& schema, const Json& value, const std::string& path) {
    // An empty path means the top level, which has no name to quote.
    const std::string where = path.empty() ? std::string("The arguments") : "`" + path + "`";
    // One fitting option is enough, and the options' own fault texts are dropped. A match does not
    // end the check: keywords beside anyOf must hold too.
    if (const auto anyOf = schema.find("anyOf"); anyOf != schema.end()) {
        const bool fits = std::any_of(anyOf->begin(), anyOf->end(),
                                      [&](const Json& option) { return !schemaViolation(option, value, path); });
        if (!fits) {
            return where + " does not have any of the allowed forms.";
        }
    }
    // The type may be one name or a list such as ["string", "null"], where one match is enough.
    if (const auto type = schema.find("type"); type != schema.end()) {
        bool fits = false;
        if (type->is_array()) {
            fits = std::any_of(type->begin(), type->end(),
                               [&](const Json& one) { return hasType(value, one.get<std::string>()); });
        } else {
            fits = hasType(value, type->get<std::string>());
        }
        if (!fits) {
            const std::string wanted = type->is_array() ? type->dump() : type->get<std::string>();
            return where + " must be of type " + wanted + ", not " + kindName(value) + ".";
        }
    }
    // Values are compared as JSON, not as text, so the number 1 matches 1.0 but not the string
    // "1".
    if (const auto allowed = schema.find("enum"); allowed != schema.end()) {
        if (std::find(allowed->begin(), allowed->end(), value) == allowed->end()) {
            std::string list;
            for (const auto& option : *allowed) {
                list += (list.empty() ? "" : ", ") + option.dump();
            }
            return where + " must be one of " + list + ", not " + value.dump() + ".";
        }
    }
    // Both bounds are inclusive: with a minimum of 1, the value 1 passes and 0.5 fails. Values of
    // other kinds skip the bounds, leaving the type check to reject them.
    if (value.is_number()) {
        const double number = value.get<double>();
        if (const auto minimum = schema.find("minimum"); minimum != schema.end() && number < minimum->get<double>()) {
            return where + " must be at least " + minimum->dump() + ".";
        }
        if (const auto maximum = schema.find("maximum"); maximum != schema.end() && number > maximum->get<double>()) {
            return where + " must be at most " + maximum->dump() + ".";
        }
    }
    if (value.is_object()) {
        const auto properties = schema.find("properties");
        // Only presence counts here. A required key whose value is null passes this step and is
        // judged by its own schema below.
        if (const auto required = schema.find("required"); required != schema.end()) {
            for (const auto& name : *required) {
                if (!value.contains(name.get<std::string>())) {
                    return where + " must include `" + name.get<std::string>() + "`.";
                }
            }
        }
        for (const auto& [key, item] : value.items()) {
            // At the top level the key stands alone, so `name` does not become `.name`.
            const std::string itemPath = path.empty() ? key : path + "." + key;
            if (properties != schema.end() && properties->contains(key)) {
                if (auto fault = schemaViolation(properties->at(key), item, itemPath)) {
                    // A key not listed under properties is judged by additionalProperties: false
                    // rejects it, an object serves as its schema, and true or a missing keyword
                    // lets it through.
                    return fault;
                }
            } else if (const auto extra = schema.find("additionalProperties"); extra != schema.end()) {
                if (extra->is_boolean() && !extra->get<bool>()) {
                    return "`" + itemPath + "` is not a known argument here.";
                }
                if (extra->is_object()) {
                    if (auto fault = schemaViolation(*extra, item, itemPath)) {
                        return fault;
                    }
                }
            }
        }
    }
    if (value.is_array()) {
        if (const auto items = schema.find("items"); items != schema.end()) {
            // The index is added without a dot, so the second item of `tags` is reported as
            // `tags[1]`.
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (auto fault = schemaViolation(*items, value[i], path + "[" + std::to_string(i) + "]")) {
                    return fault;
                }
            }
        }
    }
    return std::nullopt;
}

// While serve() runs, both of its threads read these members without a lock. That relies on
// nothing changing them after construction.
McpServer::McpServer(std::string name, std::string version, std::string instructions, std::vector<McpTool> tools,
                     std::vector<McpResource> resources)
    : m_name(std::move(name)), m_version(std::move(version)), m_instructions(std::move(instructions)),
      m_tools(std::move(tools)), m_resources(std::move(resources)) {}

// The depth check runs before the parser, so text nested too deeply is refused without being
// parsed. Both failures answer with a null id, since no id has been read yet.
std::optional<Json> McpServer::handleMessage(std::string_view text) {
    if (jsonTextExceedsDepth(text)) {
        return errorResponse(nullptr, rpc::kParseError, std::string(kJsonTooDeepMessage));
    }
    Json message;
    try {
        message = Json::parse(text);
    } catch (const std::exception& error) {
        return errorResponse(nullptr, rpc::kParseError, std::string("Parse error: ") + error.what());
    }
    return handleParsed(message);
}

// Returns the answer to send, or nullopt when the message calls for none. The id is checked before
// the other fields because later errors have to repeat it. serve() calls this from both of its
// threads, so it keeps its working data in locals.
std::optional<Json> McpServer::handleParsed(const Json& message) {
    if (!message.is_object()) {
        // Batches are not part of the protocol since 2025-06-18.
        return errorResponse(nullptr, rpc::kInvalidRequest, "Invalid Request: a message must be one JSON object");
    }
    const auto id = message.find("id");
    const bool hasId = id != message.end();
    // An id that is null, fractional or of another kind cannot be echoed, so this error goes out
    // with a null id.
    if (hasId && !id->is_string() && !id->is_number_integer()) {
        return errorResponse(nullptr, rpc::kInvalidRequest, "Invalid Request: id must be a text or a whole number");
    }
    const Json answerId = hasId ? *id : Json(nullptr);
    const auto method = message.find("method");
    // A wrong or missing version is reported only if the message has an id or a method. An object
    // such as {} with neither is dropped in silence.
    if (message.value("jsonrpc", Json()) != "2.0") {
        return hasId || method != message.end()
                   ? std::optional<Json>(
                         errorResponse(answerId, rpc::kInvalidRequest, "Invalid Request: jsonrpc must be \"2.0\""))
                   : std::nullopt;
    }
    if (method == message.end()) {
        // A response to a request of ours; the server sends none, so there is nothing to match.
        if (message.contains("result") || message.contains("error")) {
            return std::nullopt;
        }
        // This is answered even without an id, in which case the id sent back is null.
        return errorResponse(answerId, rpc::kInvalidRequest, "Invalid Request: method is missing");
    }
    if (!method->is_string()) {
        return errorResponse(answerId, rpc::kInvalidRequest, "Invalid Request: method must be a text");
    }
    // A list gets past this check, but handleRequest() then refuses it with kInvalidParams. A
    // notification with bad params gets no error, as nobody waits for an answer to it.
    const auto params = message.find("params");
    if (params != message.end() && !params->is_object() && !params->is_array()) {
        return hasId ? std::optional<Json>(
                           errorResponse(answerId, rpc::kInvalidRequest, "Invalid Request: params must be an object"))
                     : std::nullopt;
    }
    if (!hasId) {
        // Notifications (initialized, cancelled, roots changed) need no answer and change nothing here.
        return std::nullopt;
    }
    try {
        // Missing params become an empty object, so the methods below can look up fields without a
        // special case.
        Json result = handleRequest(method->get<std::string>(), params == message.end() ? Json::object() : *params);
        return Json{{"jsonrpc", "2.0"}, {"id", answerId}, {"result", std::move(result)}};
    } catch (const RpcError& error) {
        return errorResponse(answerId, error.code, error.message);
    } catch (const std::exception& error) {
        return errorResponse(answerId, rpc::kInternalError, error.what());
    }
}

// Returns the bare result, which handleParsed() wraps with the id. Errors leave by throwing
// RpcError, so a method here has no need to know the request's id.
Json McpServer::handleRequest(const std::string& method, const Json& params) {
    if (!params.is_object()) {
        throw RpcError{rpc::kInvalidParams, "Invalid params: " + method + " takes an object"};
    }
    // A known version is echoed and another gets the newest: asking for "2025-03-26" returns that,
    // while an unknown or missing one returns "2025-11-25". Nothing is remembered from this
    // exchange, so later requests do not depend on it.
    if (method == "initialize") {
        const Json asked = params.value("protocolVersion", Json());
        const auto& versions = supportedProtocolVersions();
        std::string version = versions.front();
        if (asked.is_string() &&
            std::find(versions.begin(), versions.end(), asked.get<std::string>()) != versions.end()) {
            version = asked.get<std::string>();
        }
        Json result = {
            {"protocolVersion", version},
            {"capabilities", {{"tools", {{"listChanged", false}}}, {"resources", {{"listChanged", false}}}}},
            {"serverInfo", {{"name", m_name}, {"title", "Zantu"}, {"version", m_version}}},
        };
        if (!m_instructions.empty()) {
            result["instructions"] = m_instructions;
        }
        return result;
    }
    if (method == "ping") {
        return Json::object();
    }
    if (method == "tools/list") {
        Json tools = Json::array();
        for (const auto& tool : m_tools) {
            Json entry = {{"name", tool.name}, {"description", tool.description}, {"inputSchema", tool.inputSchema}};
            // The title is sent both on the tool itself and inside its annotations. Without one,
            // both fields are left out instead of being sent empty.
            if (!tool.title.empty()) {
                entry["title"] = tool.title;
                entry["annotations"]["title"] = tool.title;
            }
            entry["annotations"]["readOnlyHint"] = tool.readOnly;
            entry["annotations"]["openWorldHint"] = false;
            tools.push_back(std::move(entry));
        }
        return {{"tools", std::move(tools)}};
    }
    if (method == "tools/call") {
        return callTool(params);
    }
    if (method == "resources/list") {
        Json resources = Json::array();
        for (const auto& resource : m_resources) {
            resources.push_back({{"uri", resource.uri},
                                 {"name", resource.name},
                                 {"title", resource.title},
                                 {"description", resource.description},
                                 {"mimeType", resource.mimeType}});
        }
        return {{"resources", std::move(resources)}};
    }
    // This list and the prompts list below are answered as empty, so a client that asks gets a
    // result and not a method-not-found error.
    if (method == "resources/templates/list") {
        return {{"resourceTemplates", Json::array()}};
    }
    if (method == "resources/read") {
        return readResource(params);
    }
    if (method == "prompts/list") {
        return {{"prompts", Json::array()}};
    }
    // Accepted so that the client gets a success answer; the level has no effect on what is
    // logged.
    if (method == "logging/setLevel") {
        return Json::object();
    }
    throw RpcError{rpc::kMethodNotFound, "Method not found: " + method};
}

// Tells two kinds of failure apart. A malformed call or an unknown tool throws RpcError and
// becomes a protocol error. Arguments that break the schema, or an exception from the tool, come
// back as a normal result with isError set, so the caller can read the reason in the content.
Json McpServer::callTool(const Json& params) {
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        throw RpcError{rpc::kInvalidParams, "Invalid params: tools/call needs the tool's name"};
    }
    const auto tool = std::find_if(m_tools.begin(), m_tools.end(), [&](const McpTool& candidate) {
        return candidate.name == name->get<std::string>();
    });
    if (tool == m_tools.end()) {
        throw RpcError{rpc::kInvalidParams, "Unknown tool: " + name->get<std::string>()};
    }
    // Missing arguments count as an empty object and still go through the schema, so a tool with
    // required fields reports which one is absent.
    const Json arguments = params.value("arguments", Json::object());
    if (!arguments.is_object()) {
        throw RpcError{rpc::kInvalidParams, "Invalid params: arguments must be an object"};
    }
    McpToolResult result;
    if (auto fault = schemaViolation(tool->inputSchema, arguments)) {
        result = McpToolResult::error(*fault);
    } else {
        // Caught here, the exception becomes part of the tool's result; left to handleParsed(), it
        // would turn into an internal error.
        try {
            result = tool->call(arguments);
        } catch (const std::exception& error) {
            result = McpToolResult::error(error.what());
        }
    }
    // The log goes to standard error, where a client shows it apart from the protocol.
    std::cerr << tool->name
              << (result.isError ? ": refused: " + result.content[0].value("text", std::string()) : ": ok")
              << std::endl;
    // The content is moved out only now because the log line above still reads it.
    return {{"content", std::move(result.content)}, {"isError", result.isError}};
}

// The text is fetched by read() on each request and not kept. A std::exception thrown there
// reaches handleParsed() and is answered as an internal error.
Json McpServer::readResource(const Json& params) {
    const auto uri = params.find("uri");
    if (uri == params.end() || !uri->is_string()) {
        throw RpcError{rpc::kInvalidParams, "Invalid params: resources/read needs a uri"};
    }
    const auto resource = std::find_if(m_resources.begin(), m_resources.end(), [&](const McpResource& candidate) {
        return candidate.uri == uri->get<std::string>();
    });
    if (resource == m_resources.end()) {
        throw RpcError{rpc::kResourceNotFound, "Resource not found: " + uri->get<std::string>()};
    }
    return {{"contents",
             Json::array({{{"uri", resource->uri}, {"mimeType", resource->mimeType}, {"text", resource->read()}}})}};
}

namespace {

/// A request waiting for the worker, with the flag a cancellation sets.
struct QueuedRequest {
    Json message;
    // A std::atomic cannot be moved, so a plain member would keep the request from moving through
    // the queue. Behind a pointer, the flag also stays at one address while the request moves.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

/// Whether a message is a request that reads or changes the project, which the worker takes in order.
bool isProjectRequest(const Json& message) {
    // Malformed requests and those without an id are left to the reading thread, where
    // handleParsed() refuses or drops them at once.
    if (!message.is_object() || !message.contains("id") || message.value("jsonrpc", Json()) != "2.0") {
        return false;
    }
    const Json method = message.value("method", Json());
    return method == "tools/call" || method == "resources/read";
}

} // namespace

// Runs until the input ends or a write fails, and returns false in the second case. Requests still
// queued at the end of the input are finished before it returns.
bool McpServer::serve(std::istream& in, std::ostream& out) {
    // Both threads send answers, and this lock keeps one message from being written into the
    // middle of another.
    std::mutex outputMutex;
    std::atomic<bool> outputFailed = false;
    // Invalid UTF-8 in a text is replaced while dumping; the strict setting would throw instead
    // and lose the answer.
    const auto send = [&](const Json& answer) {
        const std::lock_guard lock(outputMutex);
        // dump() escapes line breaks inside texts, so each message stays on one line as the transport requires.
        out << answer.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        // Without the flush an answer could sit in the buffer while the client waits for it.
        out.flush();
        if (!out) {
            outputFailed = true; // the client is gone
        }
    };

    // Guards the queue, the running request and inputEnded, which the reading thread and the
    // worker both use.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<QueuedRequest> queue;
    std::shared_ptr<QueuedRequest> running;
    bool inputEnded = false;
    std::thread worker([&] {
        while (true) {
            std::unique_lock lock(queueMutex);
            queueChanged.wait(lock, [&] { return !queue.empty() || inputEnded; });
            // After the wait, an empty queue can only mean that the input has ended. Testing the
            // queue and not inputEnded lets the remaining requests run first.
            if (queue.empty()) {
                return;
            }
            // The request moves from the queue to running under one lock, so cancel() finds it in
            // one place or the other.
            running = std::make_shared<QueuedRequest>(std::move(queue.front()));
            queue.pop_front();
            // This copy keeps the request alive after running is reset, since its flag is read
            // once more before sending.
            const std::shared_ptr<QueuedRequest> request = running;
            // The call runs without the lock, so the reading thread can go on queueing and
            // cancelling meanwhile.
            lock.unlock();
            // A request cancelled while it waited is not started. Once the output has failed, the
            // rest of the queue is emptied the same way.
            if (request->cancelled->load() || outputFailed) {
                continue;
            }
            // The raw pointer borrows the flag from the request, so it is cleared as soon as the
            // call returns.
            t_cancelled = request->cancelled.get();
            std::optional<Json> answer = handleParsed(request->message);
            t_cancelled = nullptr;
            // The reading thread may be looking at running inside cancel(), so the reset needs the
            // lock.
            lock.lock();
            running.reset();
            lock.unlock();
            // A cancelled request gets no answer: the client has stopped waiting for it.
            if (answer && !request->cancelled->load()) {
                send(*answer);
            }
        }
    });
    // Sets the flag on the matching request, waiting or running; an id that matches neither
    // changes nothing. A running tool stops early only if it polls toolCallCancelled(), but its
    // answer is held back either way.
    const auto cancel = [&](const Json& requestId) {
        const std::lock_guard lock(queueMutex);
        for (auto& request : queue) {
            if (request.message.value("id", Json()) == requestId) {
                *request.cancelled = true;
            }
        }
        if (running && running->message.value("id", Json()) == requestId) {
            *running->cancelled = true;
        }
    };

    std::string line;
    while (!outputFailed && std::getline(in, line)) {
        // std::getline() splits at the line feed, so lines ending in CRLF still carry the carriage
        // return.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines are skipped, as they would otherwise be answered with a parse error.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        // Stays empty when the text is nested too deeply or does not parse. The raw line then goes
        // to handleMessage(), which meets the same failure and builds the error answer.
        std::optional<Json> message;
        if (!jsonTextExceedsDepth(line)) {
            try {
                message = Json::parse(line);
            } catch (const std::exception&) {
                // handleMessage answers with the parser's own words
            }
        }
        if (message && isProjectRequest(*message)) {
            const std::lock_guard lock(queueMutex);
            queue.push_back(QueuedRequest{std::move(*message)});
            queueChanged.notify_one();
            // The message has been moved into the queue, so the steps below must not use it.
            continue;
        }
        // Handled on the reading thread so that a cancellation takes effect while the worker is
        // still busy with the call it names.
        if (message && message->is_object() && message->value("method", Json()) == "notifications/cancelled") {
            const Json params = message->value("params", Json::object());
            if (params.is_object() && params.contains("requestId")) {
                cancel(params["requestId"]);
            }
        }
        // Answers from here do not wait for the worker, so a ping can overtake a tool call that
        // was sent earlier. Notifications yield no answer and nothing is written.
        if (auto answer = message ? handleParsed(*message) : handleMessage(line)) {
            send(*answer);
        }
    }
    {
        // Set under the lock so that the change cannot fall between the worker's test of its
        // condition and its going to sleep, which would lose the wake-up.
        const std::lock_guard lock(queueMutex);
        inputEnded = true;
        queueChanged.notify_one();
    }
    // The worker uses this function's locals by reference, so it has to finish before they go
    // away.
    worker.join();
    return !outputFailed;
}

} // namespace zantu::mcp
