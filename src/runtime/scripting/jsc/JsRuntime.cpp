#include "runtime/scripting/jsc/JscPrivate.h"

#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace zantu::js {
namespace {

// ---- process-wide classes ------------------------------------------------------------------------------------

/// How soon scripts are stopped again after a stop inside a nested call.
constexpr double kStopAgainSeconds = 0.001;

bool shouldTerminate(JSContextRef, void* data);
std::string timeoutMessage(double limitSeconds);

void finalizeGlobal(JSObjectRef object) {
    delete static_cast<ContextData*>(JSObjectGetPrivate(object));
}

JSClassRef globalClass() {
    static const JSClassRef cls = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "global";
        definition.finalize = finalizeGlobal;
        return JSClassCreate(&definition);
    }();
    return cls;
}

JSValueRef callNative(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                      const JSValueRef arguments[], JSValueRef* exception) {
    const auto* callback = static_cast<const JsNativeFunction*>(JSObjectGetPrivate(function));
    ContextHandle* handle = acquireHandle(ctx);
    JsRuntime::State& state = *handle->runtime;
    std::string failure;
    try {
        // The arguments are only lent: the engine keeps them alive until this call returns.
        JsCall call{JsAccess::adopt(handle),
                    thisObject ? JsAccess::borrowed(handle, thisObject) : JsValue{},
                    {},
                    JsAccess::borrowed(handle, JSValueMakeUndefined(ctx))};
        call.arguments.reserve(argumentCount);
        for (size_t i = 0; i < argumentCount; ++i) {
            call.arguments.push_back(JsAccess::borrowed(handle, arguments[i]));
        }
        const JsValue result = (*callback)(call);
        if (!state.terminated) {
            // The returned handle is released when this function returns; the engine takes the value from here.
            return result.isEmpty() ? JSValueMakeUndefined(ctx) : JsAccess::raw(result);
        }
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Native function failed";
    }
    if (state.terminated) {
        // A call this callback made was stopped by the time limit, but the engine only ends that inner call. End
        // the scripts that led here too: unwind with an error now, and let the limit fire again at once in case
        // they catch it.
        if (!state.shortened) {
            state.shortened = true;
            JSContextGroupSetExecutionTimeLimit(state.group, kStopAgainSeconds, shouldTerminate, &state);
        }
        failure = timeoutMessage(state.limitSeconds);
    }
    // C++ exceptions must never unwind through engine frames: they become a JavaScript Error.
    const JsString message(failure);
    const JSValueRef messageValue = JSValueMakeString(ctx, message.get());
    *exception = JSObjectMakeError(ctx, 1, &messageValue, nullptr);
    return JSValueMakeUndefined(ctx);
}

void finalizeNative(JSObjectRef object) {
    delete static_cast<JsNativeFunction*>(JSObjectGetPrivate(object));
}

JSClassRef nativeFunctionClass() {
    static const JSClassRef cls = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "Function";
        definition.callAsFunction = callNative;
        definition.finalize = finalizeNative;
        return JSClassCreate(&definition);
    }();
    return cls;
}

/// Called by the engine's watchdog on the script's own thread once the limit has passed.
bool shouldTerminate(JSContextRef, void* data) {
    auto* state = static_cast<JsRuntime::State*>(data);
    if (!state->terminated && state->handler && !state->handler()) {
        // The engine does not start another period by itself after a "no": arm the limit again.
        JSContextGroupSetExecutionTimeLimit(state->group, state->limitSeconds, shouldTerminate, state);
        return false;
    }
    state->terminated = true;
    return true;
}

std::string formatSeconds(double seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", seconds);
    return std::string(text.data()) + (seconds == 1.0 ? " second" : " seconds");
}

std::string timeoutMessage(double limitSeconds) {
    return "Script execution took longer than " + formatSeconds(limitSeconds) +
           " and was stopped (is there an endless loop?)";
}

ContextData& contextData(JSContextRef ctx) {
    return *static_cast<ContextData*>(JSObjectGetPrivate(JSContextGetGlobalObject(ctx)));
}

} // namespace

// ---- JsRuntime ---------------------------------------------------------------------------------------------------

void JsRuntime::configureProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The collector suspends threads with SIGUSR1 by default, which hosts and debuggers use too.
        JSConfigureSignalForGC(SIGRTMIN + 4);
        // Without polling traps, stopping a script at its time limit also relies on signals.
        jsc_options_set_boolean("usePollingTraps", 1);
    });
}

JsRuntime::JsRuntime() : m_state(std::make_shared<State>()) {
    configureProcess();
    m_state->group = JSContextGroupCreate();
}

JsRuntime::~JsRuntime() {
    if (m_state->limitSeconds > 0) {
        JSContextGroupClearExecutionTimeLimit(m_state->group);
        m_state->limitSeconds = 0;
    }
    // Contexts still alive keep the virtual machine (and the shared state) alive through their own references.
    JSContextGroupRelease(m_state->group);
}

void JsRuntime::setExecutionTimeLimit(std::chrono::duration<double> limit, JsTimeLimitHandler handler) {
    if (!(limit.count() > 0) || !std::isfinite(limit.count())) {
        clearExecutionTimeLimit();
        return;
    }
    m_state->limitSeconds = limit.count();
    m_state->handler = std::move(handler);
    JSContextGroupSetExecutionTimeLimit(m_state->group, m_state->limitSeconds, shouldTerminate, m_state.get());
}

void JsRuntime::clearExecutionTimeLimit() {
    JSContextGroupClearExecutionTimeLimit(m_state->group);
    m_state->limitSeconds = 0;
    m_state->handler = nullptr;
}

std::optional<std::chrono::duration<double>> JsRuntime::executionTimeLimit() const {
    if (m_state->limitSeconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(m_state->limitSeconds);
}

// ---- entries and errors ------------------------------------------------------------------------------------------

void ContextHandle::release() noexcept {
    if (references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    contextData(context).handle = nullptr;
    JSGlobalContextRelease(context);
    delete this;
}

ContextHandle* acquireHandle(JSContextRef ctx) {
    ContextData& data = contextData(ctx);
    if (data.handle) {
        data.handle->retain();
        return data.handle;
    }
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    JSGlobalContextRetain(global);
    data.handle = new ContextHandle{global, data.runtime.get()};
    return data.handle;
}

EntryScope::EntryScope(ContextHandle& handle) : m_handle(handle), m_state(*handle.runtime) {
    ++m_state.entryDepth;
}

EntryScope::~EntryScope() {
    if (--m_state.entryDepth != 0) {
        return;
    }
    if (m_state.shortened) {
        // The stop asked for after a nested stop may not have been delivered yet when the scripts ended on their
        // own, and the engine would deliver it to the next, innocent entry. Collect it now: this loop ends within
        // the shortened limit either way.
        const JsString drain("for (;;) {}");
        JSEvaluateScript(m_handle.context, drain.get(), nullptr, nullptr, 1, nullptr);
        m_state.shortened = false;
        if (m_state.limitSeconds > 0) {
            JSContextGroupSetExecutionTimeLimit(m_state.group, m_state.limitSeconds, shouldTerminate, &m_state);
        }
    }
    m_state.terminated = false;
}

JsResult EntryScope::finish(JSValueRef value, JSValueRef exception) const {
    // A stop anywhere inside this entry fails it, even when the script ran on to a normal end afterwards.
    if (!exception && !m_state.terminated) {
        return {JsAccess::value(&m_handle, value ? value : JSValueMakeUndefined(m_handle.context)), std::nullopt};
    }
    return {JsValue{}, makeError(m_handle, exception, m_state.terminated, m_state.limitSeconds)};
}

JsError makeError(ContextHandle& handle, JSValueRef exception, bool timedOut, double limitSeconds) {
    JsError error;
    if (timedOut) {
        // The engine throws an uncatchable string without a position; say plainly what happened instead.
        error.timedOut = true;
        error.name = "TimeoutError";
        error.message = timeoutMessage(limitSeconds);
        return error;
    }
    const JSContextRef ctx = handle.context;
    error.thrown = JsAccess::value(&handle, exception);
    if (!JSValueIsObject(ctx, exception)) {
        error.message = valueToUtf8(ctx, exception);
        return error;
    }
    const JsValue& thrown = error.thrown;
    const JsString errorName("Error");
    const JSValueRef errorConstructor =
        JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), errorName.get(), nullptr);
    error.isErrorObject =
        JSValueIsObject(ctx, errorConstructor) &&
        JSValueIsInstanceOfConstructor(ctx, exception, const_cast<JSObjectRef>(errorConstructor), nullptr);
    const JsValue name = thrown.property("name");
    const JsValue message = thrown.property("message");
    error.name = name.isUndefined() ? std::string() : name.toString();
    error.message =
        message.isUndefined() ? (error.isErrorObject ? std::string() : thrown.toString()) : message.toString();
    const JsValue url = thrown.property("sourceURL");
    if (url.isString()) {
        error.sourceUrl = url.toString();
    }
    const JsValue line = thrown.property("line");
    const JsValue column = thrown.property("column");
    if (line.isNumber()) {
        error.line = static_cast<int>(line.toNumber());
    }
    if (column.isNumber()) {
        error.column = static_cast<int>(column.toNumber());
    }
    const JsValue stack = thrown.property("stack");
    if (stack.isString()) {
        error.stack = stack.toString();
    }
    return error;
}

std::string JsError::describe() const {
    std::string text = name.empty() ? message : (message.empty() ? name : name + ": " + message);
    if (!sourceUrl.empty()) {
        text += " (" + sourceUrl;
        if (line > 0) {
            text += ":" + std::to_string(line) + ":" + std::to_string(column);
        }
        text += ")";
    }
    return text;
}

// ---- JsContext ---------------------------------------------------------------------------------------------------

JsContext::JsContext(JsRuntime& runtime) {
    JSGlobalContextRef global = JSGlobalContextCreateInGroup(runtime.m_state->group, globalClass());
    auto* data = new ContextData{runtime.m_state, nullptr};
    JSObjectSetPrivate(JSContextGetGlobalObject(global), data);
    // The handle takes over the reference the engine gave with the new context.
    m_handle = new ContextHandle{global, data->runtime.get()};
    data->handle = m_handle;
}

JsContext::JsContext(ContextHandle* retainedHandle) noexcept : m_handle(retainedHandle) {}

JsContext::JsContext(const JsContext& other) : m_handle(other.m_handle) {
    if (m_handle) {
        m_handle->retain();
    }
}

JsContext::JsContext(JsContext&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = nullptr;
}

JsContext& JsContext::operator=(const JsContext& other) {
    if (this != &other) {
        JsContext copy(other);
        std::swap(m_handle, copy.m_handle);
    }
    return *this;
}

JsContext& JsContext::operator=(JsContext&& other) noexcept {
    std::swap(m_handle, other.m_handle);
    return *this;
}

JsContext::~JsContext() {
    if (m_handle) {
        m_handle->release();
    }
}

JsResult JsContext::evaluate(std::string_view source, std::string_view sourceUrl, int startingLine) const {
    const JsString script(source);
    const JsString url(sourceUrl);
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const JSValueRef value = JSEvaluateScript(m_handle->context, script.get(), nullptr,
                                              sourceUrl.empty() ? nullptr : url.get(), startingLine, &exception);
    return entry.finish(value, exception);
}

JsValue JsContext::globalObject() const {
    return JsAccess::value(m_handle, JSContextGetGlobalObject(m_handle->context));
}

JsValue JsContext::undefined() const {
    return JsAccess::value(m_handle, JSValueMakeUndefined(m_handle->context));
}

JsValue JsContext::null() const {
    return JsAccess::value(m_handle, JSValueMakeNull(m_handle->context));
}

JsValue JsContext::boolean(bool value) const {
    return JsAccess::value(m_handle, JSValueMakeBoolean(m_handle->context, value));
}

JsValue JsContext::number(double value) const {
    return JsAccess::value(m_handle, JSValueMakeNumber(m_handle->context, value));
}

JsValue JsContext::string(std::string_view utf8) const {
    const JsString text(utf8);
    return JsAccess::value(m_handle, JSValueMakeString(m_handle->context, text.get()));
}

JsValue JsContext::object() const {
    return JsAccess::value(m_handle, JSObjectMake(m_handle->context, nullptr, nullptr));
}

JsValue JsContext::array(std::span<const JsValue> elements) const {
    std::vector<JSValueRef> raw;
    raw.reserve(elements.size());
    for (const JsValue& element : elements) {
        raw.push_back(element.isEmpty() ? JSValueMakeUndefined(m_handle->context) : JsAccess::raw(element));
    }
    return JsAccess::value(m_handle, JSObjectMakeArray(m_handle->context, raw.size(), raw.data(), nullptr));
}

JsValue JsContext::parseJson(std::string_view json) const {
    const JsString text(json);
    const JSValueRef value = JSValueMakeFromJSONString(m_handle->context, text.get());
    return value ? JsAccess::value(m_handle, value) : JsValue{};
}

JsValue JsContext::function(std::string_view name, JsNativeFunction callback) const {
    const JSContextRef ctx = m_handle->context;
    JSObjectRef function = JSObjectMake(ctx, nativeFunctionClass(), new JsNativeFunction(std::move(callback)));
    const JsValue handle = JsAccess::value(m_handle, function);
    // The name goes first: once the prototype is set, its read-only `name` would refuse the assignment.
    const JsString nameKey("name");
    const JsString nameText(name);
    JSObjectSetProperty(ctx, function, nameKey.get(), JSValueMakeString(ctx, nameText.get()),
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
    // The standard function prototype makes call, apply, bind and instanceof Function work.
    const JsValue prototype = globalObject().property("Function").property("prototype");
    JSObjectSetPrototype(ctx, function, JsAccess::raw(prototype));
    return handle;
}

JsValue JsContext::sharedFloat64Array(std::size_t length, double*& data) const {
    auto* storage = new double[length == 0 ? 1 : length]();
    data = storage;
    const auto release = [](void* bytes, void*) { delete[] static_cast<double*>(bytes); };
    JSObjectRef array = JSObjectMakeTypedArrayWithBytesNoCopy(m_handle->context, kJSTypedArrayTypeFloat64Array, storage,
                                                              length * sizeof(double), release, nullptr, nullptr);
    if (array == nullptr) {
        delete[] storage;
        data = nullptr;
        return {};
    }
    return JsAccess::value(m_handle, array);
}

void JsContext::collectGarbage() const {
    JSGarbageCollect(m_handle->context);
}

} // namespace zantu::js
