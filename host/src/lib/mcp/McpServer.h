#pragma once

#include "shared/utils/json.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::mcp {

/// The answer of one tool call: MCP content blocks (text, images) and whether the call failed.
struct McpToolResult {
    Json content = Json::array();
    bool isError = false;

    /// A successful answer holding one text block.
    static McpToolResult text(std::string message);
    /// A failed answer holding one text block that says why.
    static McpToolResult error(std::string message);
    /// Appends a text block.
    McpToolResult& addText(std::string message);
    /// Appends an image block of base64 data.
    McpToolResult& addImage(std::string base64Data, std::string mimeType);
};

/// A refused tool call; the message goes back to the assistant as the tool's error text.
class McpToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One tool the server offers: its name, what it does, the JSON Schema of its arguments and its behaviour.
/// Arguments are checked against the schema before `call` runs; `call` throws McpToolError (or any
/// std::exception) to fail with a message.
struct McpTool {
    std::string name;
    std::string title;
    std::string description;
    Json inputSchema;
    std::function<McpToolResult(const Json& arguments)> call = {};
    /// The tool changes nothing (an annotation clients may use to skip confirmation).
    bool readOnly = false;
};

/// One resource the server offers for reading.
struct McpResource {
    std::string uri;
    std::string name;
    std::string title;
    std::string description;
    std::string mimeType;
    std::function<std::string()> read;
};

/// JSON-RPC error codes the server answers with.
namespace rpc {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;
} // namespace rpc

/// The protocol versions the server speaks, newest first.
const std::vector<std::string>& supportedProtocolVersions();

/// Checks a value against the subset of JSON Schema the tools' schemas use (type, properties, required,
/// additionalProperties false, items, enum, minimum, maximum, anyOf). Returns the first fault as a sentence
/// naming the argument, or nothing when the value fits.
std::optional<std::string> schemaViolation(const Json& schema, const Json& value, const std::string& path = {});

/// Whether the client cancelled the tool call running on this thread (notifications/cancelled). Long tools look
/// between steps and stop early; false outside a call served by McpServer::serve.
bool toolCallCancelled();

/// A Model Context Protocol server over newline-delimited JSON-RPC 2.0 messages (the stdio transport).
///
/// It answers initialize, ping, tools/list, tools/call, resources/list and resources/read; notifications get no
/// answer; anything malformed gets the JSON-RPC error it deserves and changes nothing. Requests that touch the
/// project (tools/call, resources/read) are handled one at a time, in order, on a worker thread, so that a long
/// call never keeps ping or a cancellation waiting.
class McpServer {
public:
    McpServer(std::string name, std::string version, std::string instructions, std::vector<McpTool> tools,
              std::vector<McpResource> resources);

    /// Handles one message (one line of the transport) and returns the answer to send, if any.
    std::optional<Json> handleMessage(std::string_view text);

    /// Reads messages from `in` until it ends and writes each answer as one line to `out`, flushed at once.
    /// Everything else is answered at once while the worker runs the project's requests; notifications/cancelled
    /// drops a waiting request and tells a running tool to stop (a cancelled request gets no answer). At the end
    /// of `in` the requests already read are finished. Returns false when writing an answer failed (the client
    /// closed its end), true otherwise.
    bool serve(std::istream& in, std::ostream& out);

    /// The tools, in the order tools/list gives them.
    const std::vector<McpTool>& tools() const { return m_tools; }
    /// The resources, in the order resources/list gives them.
    const std::vector<McpResource>& resources() const { return m_resources; }

private:
    std::optional<Json> handleParsed(const Json& message);
    Json handleRequest(const std::string& method, const Json& params);
    Json callTool(const Json& params);
    Json readResource(const Json& params);

    std::string m_name;
    std::string m_version;
    std::string m_instructions;
    std::vector<McpTool> m_tools;
    std::vector<McpResource> m_resources;
};

} // namespace zantu::mcp
