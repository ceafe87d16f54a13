#include "runtime/scripting/jsc/JscPrivate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zantu::js {
namespace {

// ---- process-wide classes ------------------------------------------------------------------------------------

/// How soon scripts are stopped again after a stop inside a nested call.
constexpr double kStopAgainSeconds = 0.001;
/// How often a running script's heap is looked at while a heap limit is set (CPU seconds).
constexpr double kHeapCheckSeconds = 0.01;
/// Address space the engine reserves when its first virtual machine starts: its structure heap (4 GB, a fixed
/// size), the shrunken code pool below and room for its other regions. It aborts the process when it cannot.
constexpr std::size_t kEngineAddressSpace = (std::size_t{4} << 30) + (std::size_t{192} << 20);
/// The machine-code pool asked for under an address-space limit, instead of the engine's own 1 GB.
constexpr std::size_t kLimitedCodePool = std::size_t{64} << 20;

/// The soft address-space limit (ulimit -v) in bytes, when there is one.
std::optional<std::size_t> addressSpaceLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

/// Refuses to start the engine where it could not reserve what it needs: it would abort the process with no
/// word. Tried once per start until the engine runs (the reservation is made by its first virtual machine).
void requireEngineAddressSpace() {
    static std::atomic<bool> started = false;
    if (started || !addressSpaceLimit()) {
        return;
    }
    void* probe = ::mmap(nullptr, kEngineAddressSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) {
        const std::size_t limitMb = *addressSpaceLimit() >> 20;
        throw std::runtime_error("The script engine cannot start: it needs about " +
                                 std::to_string(kEngineAddressSpace >> 20) +
                                 " MB of address space beyond what the program uses, and this process is limited to " +
                                 std::to_string(limitMb) + " MB in all (ulimit -v). Raise the limit to at least 6 GB, "
                                 "or remove it.");
    }
    ::munmap(probe, kEngineAddressSpace);
    started = true;
}

/// The message of the error the engine throws when it cannot allocate.
constexpr std::string_view kEngineOutOfMemory = "Out of memory";

bool shouldTerminate(JSContextRef, void* data);
std::string timeoutMessage(double limitSeconds);
std::string outOfMemoryMessage(std::size_t limitBytes);

/// The message of a stop by either limit.
std::string stopMessage(const JsRuntime::State& state) {
    return state.outOfMemory ? outOfMemoryMessage(state.heapLimitBytes) : timeoutMessage(state.limitSeconds);
}

/// Arms the engine's watchdog for the next period: the time limit, cut into short slices while a heap limit is
/// set so the heap is looked at while scripts run.
void arm(JsRuntime::State& state) {
    double period = state.limitSeconds;
    if (state.heapLimitBytes > 0) {
        period = period > 0 ? std::min(period, kHeapCheckSeconds) : kHeapCheckSeconds;
    }
    state.armedSeconds = period;
    if (period > 0) {
        JSContextGroupSetExecutionTimeLimit(state.group, period, shouldTerminate, &state);
    } else {
        JSContextGroupClearExecutionTimeLimit(state.group);
    }
}

} // namespace

/// A cheap upper bound of the script heap, read first so the engine's own, slower count is only asked for when
/// the limit may have been passed.
std::size_t JsRuntime::residentBytes() {
    // Read near the limit before and after every hook: one system call on a file kept open, not three.
    static const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (file < 0) {
        return 0;
    }
    std::array<char, 128> text{};
    const ssize_t length = ::pread(file, text.data(), text.size() - 1, 0);
    if (length <= 0) {
        return 0;
    }
    // "size resident shared ...", in pages.
    const char* end = text.data() + length;
    const char* at = std::find(static_cast<const char*>(text.data()), end, ' ');
    std::size_t pages = 0;
    if (at == end || std::from_chars(at + 1, end, pages).ec != std::errc()) {
        return 0;
    }
    return pages * pageSize;
}

namespace {

/// The bytes the engine's heap holds (objects and the memory they own outside it).
std::size_t heapBytes(JSContextRef ctx) {
    JSObjectRef statistics = JSGetMemoryUsageStatistics(ctx);
    if (statistics == nullptr) {
        return 0;
    }
    // The heap size counts the memory objects own outside the heap (array buffers, strings) too.
    const JsString key("heapSize");
    const JSValueRef value = JSObjectGetProperty(ctx, statistics, key.get(), nullptr);
    const double total = value != nullptr && JSValueIsNumber(ctx, value) ? JSValueToNumber(ctx, value, nullptr) : 0;
    return total > 0 ? static_cast<std::size_t>(total) : 0;
}

/// Whether the scripts hold more than the heap limit: what is still reachable after a collection counts. The
/// process's resident memory is read first, so the engine is only made to collect (and asked) when the process
/// is over the limit and has grown by an eighth of it since the heap was last found under it.
bool heapExceeds(JsRuntime::State& state, JSContextRef ctx, std::optional<std::size_t> residentNow = std::nullopt) {
    const std::size_t limit = state.heapLimitBytes;
    if (limit == 0) {
        return false;
    }
    const std::size_t resident = residentNow ? *residentNow : JsRuntime::residentBytes();
    if (resident != 0 && (resident <= limit || resident < state.residentUnderLimit + limit / 8)) {
        return false;
    }
    // The engine counts what was live at its last collection, so collect first.
    JSSynchronousGarbageCollectForDebugging(ctx);
    if (heapBytes(ctx) > limit) {
        return true;
    }
    state.residentUnderLimit = resident;
    return false;
}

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
        failure = stopMessage(state);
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

/// Where the running script is: the watchdog calls back on the script's own thread with its frames still on the
/// stack, so a stack taken here leads through them. The stop itself carries no position.
std::string stackHere(JSContextRef ctx) {
    const JsString probe("new Error().stack");
    JSValueRef exception = nullptr;
    const JSValueRef stack = JSEvaluateScript(ctx, probe.get(), nullptr, nullptr, 1, &exception);
    return stack != nullptr && exception == nullptr && JSValueIsString(ctx, stack) ? valueToUtf8(ctx, stack)
                                                                                   : std::string();
}

bool terminate(JsRuntime::State& state, JSContextRef ctx, bool outOfMemory) {
    state.outOfMemory = outOfMemory;
    state.stoppedStack = stackHere(ctx);
    state.terminated = true;
    return true;
}

/// Called by the engine's watchdog on the script's own thread once the armed period has passed.
bool shouldTerminate(JSContextRef ctx, void* data) {
    auto* state = static_cast<JsRuntime::State*>(data);
    if (state->terminated) {
        return true;
    }
    state->elapsedSeconds += state->armedSeconds;
    if (heapExceeds(*state, ctx)) {
        if (!state->heapHandler || state->heapHandler()) {
            return terminate(*state, ctx, true);
        }
        // Another script is to blame; its stop is up to the handler's owner. No collection until more growth.
        state->residentUnderLimit = JsRuntime::residentBytes();
    }
    // A small tolerance: the slices add up to the limit only within rounding.
    if (state->limitSeconds > 0 && state->elapsedSeconds >= state->limitSeconds * (1 - 1e-9)) {
        if (!state->handler || state->handler()) {
            return terminate(*state, ctx, false);
        }
        state->elapsedSeconds = 0;
    }
    // The engine does not start another period by itself after a "no": arm it again.
    arm(*state);
    return false;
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

std::string outOfMemoryMessage(std::size_t limitBytes) {
    return "Script ran out of memory: it holds more than the " + std::to_string(limitBytes / (1024 * 1024)) +
           " MB heap limit and was stopped";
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
        if (addressSpaceLimit()) {
            // Under an address-space limit every reserved gigabyte counts; game scripts need far less code space.
            // The engine reads its options from the environment once, when the first option is set.
            ::setenv("JSC_jitMemoryReservationSize", std::to_string(kLimitedCodePool).c_str(), 0);
        }
        // Without polling traps, stopping a script at its time limit also relies on signals.
        jsc_options_set_boolean("usePollingTraps", 1);
    });
}

JsRuntime::JsRuntime() : m_state(std::make_shared<State>()) {
    configureProcess();
    requireEngineAddressSpace();
    m_state->group = JSContextGroupCreate();
}

JsRuntime::~JsRuntime() {
    if (m_state->armedSeconds > 0) {
        JSContextGroupClearExecutionTimeLimit(m_state->group);
        m_state->limitSeconds = 0;
        m_state->armedSeconds = 0;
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
    arm(*m_state);
}

void JsRuntime::clearExecutionTimeLimit() {
    m_state->limitSeconds = 0;
    m_state->handler = nullptr;
    arm(*m_state);
}

std::optional<std::chrono::duration<double>> JsRuntime::executionTimeLimit() const {
    if (m_state->limitSeconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(m_state->limitSeconds);
}

void JsRuntime::setHeapLimit(std::size_t bytes, JsHeapLimitHandler handler) {
    m_state->heapLimitBytes = bytes;
    m_state->heapHandler = std::move(handler);
    arm(*m_state);
}

void JsRuntime::deferHeapCheck() {
    m_state->residentUnderLimit = residentBytes();
}

std::size_t JsRuntime::heapLimit() const {
    return m_state->heapLimitBytes;
}

bool JsRuntime::heapNearLimit() const {
    const std::size_t limit = m_state->heapLimitBytes;
    if (limit == 0) {
        return false;
    }
    // Asked after every entry (thousands a frame with many collisions): the file is read every few ms at most.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_state->residentReadAt >= std::chrono::milliseconds(5)) {
        m_state->residentReadAt = now;
        m_state->nearLimit = residentBytes() > limit / 4 * 3;
    }
    return m_state->nearLimit;
}

std::string JsRuntime::heapLimitMessage() const {
    return outOfMemoryMessage(m_state->heapLimitBytes);
}

bool JsRuntime::heapExceedsLimit(const JsContext& context, std::optional<std::size_t> resident) {
    return heapExceeds(*m_state, JsAccess::handle(context)->context, resident);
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
    if (m_state.entryDepth++ == 0) {
        // The engine restarts the armed period at every outermost entry; the limit counts from here too.
        m_state.elapsedSeconds = 0;
    }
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
        arm(m_state);
    }
    m_state.terminated = false;
    m_state.outOfMemory = false;
    m_state.stoppedStack.clear();
}

JsResult EntryScope::finish(JSValueRef value, JSValueRef exception) const {
    // A stop anywhere inside this entry fails it, even when the script ran on to a normal end afterwards.
    if (!exception && !m_state.terminated) {
        return {JsAccess::value(&m_handle, value ? value : JSValueMakeUndefined(m_handle.context)), std::nullopt};
    }
    return {JsValue{}, makeError(m_handle, exception, m_state)};
}

JsError makeError(ContextHandle& handle, JSValueRef exception, const JsRuntime::State& state) {
    JsError error;
    if (state.terminated) {
        // The engine throws an uncatchable string without a position; say plainly what happened instead.
        error.timedOut = true;
        error.outOfMemory = state.outOfMemory;
        error.name = state.outOfMemory ? "OutOfMemoryError" : "TimeoutError";
        error.message = stopMessage(state);
        error.stack = state.stoppedStack;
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
    if (state.heapLimitBytes > 0 && error.isErrorObject && error.message == kEngineOutOfMemory) {
        // The engine refused an allocation before the heap was found over the limit (memory it hands out
        // untouched does not show in the process's size): the same stop as at the limit.
        error.timedOut = true;
        error.outOfMemory = true;
        error.name = "OutOfMemoryError";
        error.message = outOfMemoryMessage(state.heapLimitBytes);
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
