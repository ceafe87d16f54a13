#pragma once

#include "runtime/scripting/jsc/JsValue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::js {

/// A JavaScript exception as plain data: what was thrown and where.
struct JsError {
    /// The error's `name` ("TypeError", "Error"...); empty when the thrown value was not an object.
    std::string name;
    /// The error's `message`, or the thrown value as text when it was not an object.
    std::string message;
    /// Where it was thrown, as reported by the engine; empty and 0 when unknown. Lines and columns count from 1.
    std::string sourceUrl;
    int line = 0;
    int column = 0;
    /// The engine's stack text: one "function@url:line:column" frame per line.
    std::string stack;
    /// True when the thrown value was an Error instance (scripts may throw anything).
    bool isErrorObject = false;
    /// True when the runtime stopped the script at one of its limits (time or heap); message then says so.
    bool timedOut = false;
    /// True when that limit was the heap limit.
    bool outOfMemory = false;
    /// The thrown value itself; empty when the script was stopped by the time limit.
    JsValue thrown;

    /// One line for logs: "TypeError: message (url:line:column)".
    std::string describe() const;
};

/// The outcome of running JavaScript: a value, or the exception that ended it.
struct JsResult {
    JsValue value;
    std::optional<JsError> error;

    bool ok() const noexcept { return !error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
};

/// Thrown by a native function to raise a JavaScript Error with this message in the calling script.
/// (Any other std::exception escaping a native function is turned into an Error the same way.)
class JsThrow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsRuntime;
struct JsCall;

/// A native function callable from JavaScript. Its result becomes the call's value (an empty handle reads as
/// undefined).
using JsNativeFunction = std::function<JsValue(const JsCall& call)>;

/// A global object and everything reachable from it, living in a JsRuntime. JsContext is a handle: copies refer to
/// the same context, which lives until the last handle and the last JsValue of it are gone.
class JsContext {
public:
    /// A new, empty global context in the runtime's virtual machine.
    explicit JsContext(JsRuntime& runtime);
    JsContext(const JsContext& other);
    JsContext(JsContext&& other) noexcept;
    JsContext& operator=(const JsContext& other);
    JsContext& operator=(JsContext&& other) noexcept;
    ~JsContext();

    /// Runs a script. The source URL names the script in positions and stacks (the engine ignores
    /// `//# sourceURL=` comments); startingLine is the line number of its first line.
    JsResult evaluate(std::string_view source, std::string_view sourceUrl = {}, int startingLine = 1) const;

    JsValue globalObject() const;
    JsValue undefined() const;
    JsValue null() const;
    JsValue boolean(bool value) const;
    JsValue number(double value) const;
    /// A string from UTF-8 text (invalid sequences become U+FFFD).
    JsValue string(std::string_view utf8) const;
    JsValue object() const;
    JsValue array(std::span<const JsValue> elements = {}) const;
    /// JSON.parse of the text, or an empty handle when it is not valid JSON.
    JsValue parseJson(std::string_view json) const;
    /// A function object that calls back into C++. It behaves like a JavaScript function (`typeof`, `call`,
    /// `apply`, `bind`); the callback is destroyed when the function is garbage-collected.
    JsValue function(std::string_view name, JsNativeFunction callback) const;
    /// A Float64Array of `length` zeroed elements whose storage C++ reads and writes directly through `data`.
    /// The storage lives as long as the array: keep the returned handle while using `data`.
    JsValue sharedFloat64Array(std::size_t length, double*& data) const;

    /// Asks the engine to collect garbage now (tests and idle times).
    void collectGarbage() const;

private:
    friend class JsValue;
    friend struct JsAccess;
    explicit JsContext(ContextHandle* retainedHandle) noexcept;

    ContextHandle* m_handle = nullptr;
};

/// What a native function receives.
struct JsCall {
    JsContext context;
    JsValue thisObject;
    std::vector<JsValue> arguments;
    /// Undefined: what argument() gives past the last argument.
    JsValue missing;

    /// The argument at that position, or undefined when the caller passed fewer.
    const JsValue& argument(std::size_t index) const { return index < arguments.size() ? arguments[index] : missing; }
};

/// Decides what happens when a script has run past the time limit: return true to stop it, false to let it run
/// for another full period.
using JsTimeLimitHandler = std::function<bool()>;

/// Decides what happens when the heap is found over the limit while a script runs: return true to stop the
/// running script, false to let it go on (the caller then stops the script it holds to blame itself).
using JsHeapLimitHandler = std::function<bool()>;

/// One JavaScript virtual machine (a context group): its heap, its lock and its execution time limit. Use one
/// runtime per thread and never pass values between runtimes; calls into one runtime from two threads serialise
/// on its lock. The first runtime of the process configures the engine's process-wide settings.
class JsRuntime {
public:
    JsRuntime();
    ~JsRuntime();
    JsRuntime(const JsRuntime&) = delete;
    JsRuntime& operator=(const JsRuntime&) = delete;

    /// Limits how long one entry from C++ into JavaScript (evaluate, call, construct, a property read) may run,
    /// counted in CPU time from the outermost entry. A script that runs longer is stopped unless the handler asks
    /// for more time: the entry then fails with a JsError whose `timedOut` is set, and the context stays usable.
    void setExecutionTimeLimit(std::chrono::duration<double> limit, JsTimeLimitHandler handler = {});
    /// Removes the time limit.
    void clearExecutionTimeLimit();
    /// The current limit, if any.
    std::optional<std::chrono::duration<double>> executionTimeLimit() const;

    /// Limits the heap the runtime's scripts may hold (bytes; 0 removes the limit). While scripts run the heap is
    /// looked at every few milliseconds of CPU time; past the limit the script is stopped like one that ran out of
    /// time, and the entry fails with a JsError whose `outOfMemory` (and `timedOut`) is set.
    void setHeapLimit(std::size_t bytes, JsHeapLimitHandler handler = {});
    std::size_t heapLimit() const;
    /// The process's resident memory in bytes (0 when unknown): what grows when a script allocates.
    static std::size_t residentBytes();
    /// Starts counting again from the current resident memory: after a script was stopped for the heap, the
    /// next collection is only made once the process has grown again.
    void deferHeapCheck();
    /// Whether the process holds more than three quarters of the heap limit, a cheap sign that scripts may be
    /// close to it (false without a limit).
    bool heapNearLimit() const;
    /// Whether the heap holds more than the limit even after a garbage collection (false without a limit).
    /// May be called from a native function.
    /// `resident` is the process's resident memory when the caller has just read it.
    bool heapExceedsLimit(const JsContext& context, std::optional<std::size_t> resident = std::nullopt);
    /// What a script stopped at the heap limit is told.
    std::string heapLimitMessage() const;

    /// Applies the engine's process-wide settings: its garbage-collector signal moves off SIGUSR1 to a real-time
    /// signal, and script termination uses polling instead of signals. Runs once; every JsRuntime calls it, and a
    /// host may call it earlier. It must run before any other JavaScriptCore use in the process.
    static void configureProcess();

    struct State;

private:
    friend class JsContext;
    std::shared_ptr<State> m_state;
};

} // namespace zantu::js
