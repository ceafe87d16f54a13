#pragma once

// Private to the JavaScriptCore adapter: the engine's C API and the pieces the adapter's files share.
// Nothing outside src/runtime/scripting/jsc/ includes this header.

#include "runtime/scripting/jsc/JsRuntime.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// Exported by the library but missing from its installed headers (they live in JSBasePrivate.h and
// JSContextRefPrivate.h), so they are declared here.
extern "C" {
bool JSConfigureSignalForGC(int signal);
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, JSShouldTerminateCallback callback,
                                         void* context);
void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
JSObjectRef JSGetMemoryUsageStatistics(JSContextRef ctx);
void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
// From the engine's GLib API (JSCOptions.h); gboolean is an int.
int jsc_options_set_boolean(const char* option, int value);
}

namespace zantu::js {

/// Per-runtime data shared by the runtime and its contexts. Plain C++ only: it may be destroyed from a garbage
/// collector finalizer, where the engine must not be called.
struct JsRuntime::State {
    /// Not owned (JsRuntime holds the reference); valid whenever JavaScript of this runtime runs.
    JSContextGroupRef group = nullptr;
    double limitSeconds = 0;
    JsTimeLimitHandler handler;
    /// The heap limit in bytes; 0 for none.
    std::size_t heapLimitBytes = 0;
    JsHeapLimitHandler heapHandler;
    /// The process's resident memory when the heap was last found under the limit.
    std::size_t residentUnderLimit = 0;
    /// When the resident memory was last compared with the limit for `heapNearLimit`, and the answer.
    std::chrono::steady_clock::time_point residentReadAt{};
    bool nearLimit = false;
    /// The period the engine's watchdog was last armed with: the time limit, or a shorter slice between heap
    /// checks while a heap limit is set.
    double armedSeconds = 0;
    /// CPU time run since the outermost entry began, counted in expired periods.
    double elapsedSeconds = 0;
    /// Set by the time-limit callback; cleared when the outermost entry into JavaScript returns.
    bool terminated = false;
    /// Set with `terminated` when the stop was for the heap limit rather than the time limit.
    bool outOfMemory = false;
    /// The engine's stack text where the watchdog stopped the script; empty when unknown.
    std::string stoppedStack;
    /// True while the limit is cut short to end the scripts that called into a stopped native callback.
    bool shortened = false;
    int entryDepth = 0;
};

/// The C++ side's reference to one global context: every JsContext and JsValue of the context shares it, so
/// the engine's context is retained once rather than once per value, and entries find their runtime state
/// without asking the engine.
struct ContextHandle {
    /// Retained by this handle.
    JSGlobalContextRef context;
    /// Kept alive by the context's ContextData, which lives as long as the context.
    JsRuntime::State* runtime;
    std::atomic<int> references{1};

    void retain() noexcept { references.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; the last one releases the engine's context.
    void release() noexcept;
};

/// Private data of a context's global object: how a bare JSContextRef (in a native callback) finds its runtime
/// and its handle.
struct ContextData {
    std::shared_ptr<JsRuntime::State> runtime;
    /// The live handle, or null while no C++ object refers to the context.
    ContextHandle* handle = nullptr;
};

/// The handle of the context a bare engine context belongs to, with one reference for the caller.
ContextHandle* acquireHandle(JSContextRef ctx);

/// Friend of JsValue and JsContext: builds handles from engine references.
struct JsAccess {
    /// A protected value; takes its own reference on the handle.
    static JsValue value(ContextHandle* handle, JSValueRef value) { return JsValue(handle, value, true); }
    /// An unprotected value, for arguments that the engine keeps alive for the duration of a native call.
    static JsValue borrowed(ContextHandle* handle, JSValueRef value) { return JsValue(handle, value, false); }
    static JSValueRef raw(const JsValue& value) { return value.m_value; }
    static ContextHandle* handle(const JsContext& context) { return context.m_handle; }
    /// A context handle that adopts one reference the caller already holds.
    static JsContext adopt(ContextHandle* retained) { return JsContext(retained); }
};

/// Marks one entry from C++ into JavaScript, so that a time-limit stop is attributed to the entries it ended.
class EntryScope {
public:
    explicit EntryScope(ContextHandle& handle);
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

    /// Turns the outcome of the entry into a result: the value, or the exception as a JsError.
    JsResult finish(JSValueRef value, JSValueRef exception) const;

private:
    ContextHandle& m_handle;
    JsRuntime::State& m_state;
};

/// Builds the error record of a thrown value.
JsError makeError(ContextHandle& handle, JSValueRef exception, const JsRuntime::State& state);

/// An owned engine string.
class JsString {
public:
    explicit JsString(std::string_view utf8);
    explicit JsString(JSStringRef adopted) noexcept : m_string(adopted) {}
    ~JsString();
    JsString(const JsString&) = delete;
    JsString& operator=(const JsString&) = delete;

    JSStringRef get() const noexcept { return m_string; }

private:
    JSStringRef m_string;
};

/// UTF-8 text of an engine string; unpaired surrogates become U+FFFD.
std::string toUtf8(JSStringRef string);
/// The string conversion of a value (as `String(value)`), or "" when it throws.
std::string valueToUtf8(JSContextRef ctx, JSValueRef value);

} // namespace zantu::js
