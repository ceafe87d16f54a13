/*
 * Implements the value handle on top of the engine's C API. A non-empty handle holds a reference
 * on its ContextHandle and, unless it is a lent argument, a protection on the engine value;
 * copies, moves and destruction keep the two balanced. Operations that may run script open an
 * EntryScope first, so that a stop at a limit is attributed to the right entry. Conversions and
 * property access reduce an exception to a fallback value, while call and construct pass it
 * through EntryScope::finish into a JsResult.
 */
#include "runtime/scripting/jsc/JscPrivate.h"

#include <array>
#include <limits>

namespace zantu::js {
namespace {

/// Raw engine arguments for a call; small calls need no allocation.
class RawArguments {
public:
    // Stores bare engine references without protecting them, so the handles in the span must
    // outlive this object. Empty handles are passed as undefined, which keeps later arguments in
    // position.
    RawArguments(JSContextRef ctx, std::span<const JsValue> arguments) {
        if (arguments.size() > m_small.size()) {
            m_large.resize(arguments.size());
        }
        JSValueRef* out = data();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            out[i] = arguments[i].isEmpty() ? JSValueMakeUndefined(ctx) : JsAccess::raw(arguments[i]);
        }
        m_count = arguments.size();
    }

    // The vector is filled only beyond eight arguments, so its emptiness tells which storage is in
    // use: eight stay in the array, nine go to the vector.
    JSValueRef* data() { return m_large.empty() ? m_small.data() : m_large.data(); }
    std::size_t size() const { return m_count; }

private:
    std::array<JSValueRef, 8> m_small{};
    std::vector<JSValueRef> m_large;
    std::size_t m_count = 0;
};

/// The error of calling something that cannot be called; nothing ran, so there is no position.
JsResult notCallable(const std::string& what) {
    JsError error;
    error.name = "TypeError";
    error.message = "Value is not " + what;
    return {JsValue{}, std::move(error)};
}

/// The object behind a value already known to be an object (the C API's own idiom).
JSObjectRef asObject(JSValueRef value) {
    return const_cast<JSObjectRef>(value);
}

} // namespace

// An empty value takes neither reference nor protection, so the destructor has nothing to undo for
// it.
JsValue::JsValue(ContextHandle* handle, const OpaqueJSValue* value, bool protect)
    : m_handle(handle), m_value(value), m_protected(protect) {
    if (m_value) {
        m_handle->retain();
        if (m_protected) {
            JSValueProtect(m_handle->context, m_value);
        }
    }
}

// Asks for protection even when the source is a lent argument, so the copy may outlive the native
// call.
JsValue::JsValue(const JsValue& other) : JsValue(other.m_handle, other.m_value, true) {}

// Moving from a protected handle transfers its reference and protection without touching the
// engine and leaves the source empty. Moving from a lent one leaves the source as it was.
JsValue::JsValue(JsValue&& other) noexcept : m_handle(other.m_handle), m_value(other.m_value), m_protected(true) {
    if (!m_value) {
        return;
    }
    if (other.m_protected) {
        other.m_handle = nullptr;
        other.m_value = nullptr;
    } else {
        // A lent argument stays with the call; the new handle needs its own protection.
        m_handle->retain();
        JSValueProtect(m_handle->context, m_value);
    }
}

JsValue& JsValue::operator=(const JsValue& other) {
    if (this != &other) {
        // The new value is retained and protected before the old one is dropped: after the swaps,
        // the old state leaves with the temporary. The flag is swapped too, so that a lent old
        // value is not unprotected.
        JsValue copy(other);
        std::swap(m_handle, copy.m_handle);
        std::swap(m_value, copy.m_value);
        std::swap(m_protected, copy.m_protected);
    }
    return *this;
}

JsValue& JsValue::operator=(JsValue&& other) noexcept {
    if (this != &other) {
        // Goes through the move constructor so that a lent source gains its own protection here as
        // well.
        JsValue moved(std::move(other));
        std::swap(m_handle, moved.m_handle);
        std::swap(m_value, moved.m_value);
        std::swap(m_protected, moved.m_protected);
    }
    return *this;
}

JsValue::~JsValue() {
    if (m_value) {
        if (m_protected) {
            // Unprotecting needs a live context, so it comes before the release, which may drop
            // the last reference to it.
            JSValueUnprotect(m_handle->context, m_value);
        }
        m_handle->release();
    }
}

// As in the other type tests, the value is checked first because an empty handle has no context to
// ask; the answer is then false.
bool JsValue::isUndefined() const {
    return m_value && JSValueIsUndefined(m_handle->context, m_value);
}

bool JsValue::isNull() const {
    return m_value && JSValueIsNull(m_handle->context, m_value);
}

bool JsValue::isBoolean() const {
    return m_value && JSValueIsBoolean(m_handle->context, m_value);
}

bool JsValue::isNumber() const {
    return m_value && JSValueIsNumber(m_handle->context, m_value);
}

bool JsValue::isString() const {
    return m_value && JSValueIsString(m_handle->context, m_value);
}

bool JsValue::isObject() const {
    return m_value && JSValueIsObject(m_handle->context, m_value);
}

bool JsValue::isArray() const {
    return m_value && JSValueIsArray(m_handle->context, m_value);
}

bool JsValue::isFunction() const {
    return isObject() && JSObjectIsFunction(m_handle->context, asObject(m_value));
}

bool JsValue::toBoolean() const {
    return m_value && JSValueToBoolean(m_handle->context, m_value);
}

double JsValue::toNumber() const {
    if (!m_value) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Number conversion of an object can run its valueOf or toString, so it counts as an entry
    // into script.
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const double number = JSValueToNumber(m_handle->context, m_value, &exception);
    return exception ? std::numeric_limits<double>::quiet_NaN() : number;
}

std::string JsValue::toString() const {
    if (!m_value) {
        return {};
    }
    EntryScope entry(*m_handle);
    return valueToUtf8(m_handle->context, m_value);
}

std::optional<std::string> JsValue::toJson(unsigned indent) const {
    if (!m_value) {
        return std::nullopt;
    }
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    JSStringRef json = JSValueCreateJSONString(m_handle->context, m_value, indent, &exception);
    // Values such as undefined or a function have no JSON form and give no string; a throwing
    // toJSON or a cyclic structure gives an exception. Both end as nullopt, and a string that came
    // with an exception is still released.
    if (!json || exception) {
        if (json) {
            JSStringRelease(json);
        }
        return std::nullopt;
    }
    const JsString owned(json);
    return toUtf8(owned.get());
}

JsValue JsValue::property(std::string_view name) const {
    if (!m_value) {
        return {};
    }
    const JSContextRef ctx = m_handle->context;
    if (!JSValueIsObject(ctx, m_value)) {
        // Reading from a primitive gives undefined without asking the engine, so even the length
        // of a string is not available this way.
        return JsAccess::value(m_handle, JSValueMakeUndefined(ctx));
    }
    const JsString key(name);
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const JSValueRef value = JSObjectGetProperty(ctx, asObject(m_value), key.get(), &exception);
    // The result is protected before the entry closes. A caller cannot tell a throwing getter from
    // a missing property.
    return JsAccess::value(m_handle, exception || !value ? JSValueMakeUndefined(ctx) : value);
}

JsValue JsValue::at(unsigned index) const {
    if (!m_value) {
        return {};
    }
    const JSContextRef ctx = m_handle->context;
    if (!JSValueIsObject(ctx, m_value)) {
        return JsAccess::value(m_handle, JSValueMakeUndefined(ctx));
    }
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const JSValueRef value = JSObjectGetPropertyAtIndex(ctx, asObject(m_value), index, &exception);
    return JsAccess::value(m_handle, exception || !value ? JSValueMakeUndefined(ctx) : value);
}

bool JsValue::setProperty(std::string_view name, const JsValue& value) const {
    if (!isObject()) {
        return false;
    }
    const JSContextRef ctx = m_handle->context;
    const JsString key(name);
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    // An empty handle is stored as undefined; the property is set, not removed.
    JSObjectSetProperty(ctx, asObject(m_value), key.get(), value.isEmpty() ? JSValueMakeUndefined(ctx) : value.m_value,
                        kJSPropertyAttributeNone, &exception);
    return exception == nullptr;
}

bool JsValue::setAt(unsigned index, const JsValue& value) const {
    if (!isObject()) {
        return false;
    }
    const JSContextRef ctx = m_handle->context;
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    JSObjectSetPropertyAtIndex(ctx, asObject(m_value), index,
                               value.isEmpty() ? JSValueMakeUndefined(ctx) : value.m_value, &exception);
    return exception == nullptr;
}

std::vector<std::string> JsValue::propertyNames() const {
    std::vector<std::string> names;
    if (!isObject()) {
        return names;
    }
    JSPropertyNameArrayRef array = JSObjectCopyPropertyNames(m_handle->context, asObject(m_value));
    const std::size_t count = JSPropertyNameArrayGetCount(array);
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The name belongs to the array, so it is copied into a std::string before the array is
        // released.
        names.push_back(toUtf8(JSPropertyNameArrayGetNameAtIndex(array, i)));
    }
    JSPropertyNameArrayRelease(array);
    return names;
}

JsResult JsValue::call(std::span<const JsValue> arguments, const JsValue& thisObject) const {
    if (!isObject()) {
        return notCallable("a function");
    }
    const JSContextRef ctx = m_handle->context;
    RawArguments raw(ctx, arguments);
    // A `this` that is not an object, such as a number or an empty handle, is not passed on; the
    // engine gets null.
    const JSObjectRef self = thisObject.isObject() ? asObject(thisObject.m_value) : nullptr;
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const JSValueRef result = JSObjectCallAsFunction(ctx, asObject(m_value), self, raw.size(), raw.data(), &exception);
    if (!result && !exception) {
        // The engine answers a call of a non-callable object with nothing at all.
        return notCallable("a function");
    }
    // The result is built while the scope is still open, because closing the outermost entry
    // clears the flags that mark a stop at a limit.
    return entry.finish(result, exception);
}

JsResult JsValue::callMethod(std::string_view name, std::span<const JsValue> arguments) const {
    // Looking up the method is an entry of its own, separate from the call. A missing method, a
    // throwing getter and an empty handle all end in the same TypeError, which carries the name.
    const JsValue method = property(name);
    if (!method.isFunction()) {
        return notCallable("a function: " + std::string(name));
    }
    return method.call(arguments, *this);
}

JsResult JsValue::construct(std::span<const JsValue> arguments) const {
    // Checked up front, so a plain object or a function that cannot be used with `new` gets a
    // TypeError without any script running.
    if (!isObject() || !JSObjectIsConstructor(m_handle->context, asObject(m_value))) {
        return notCallable("a constructor");
    }
    const JSContextRef ctx = m_handle->context;
    RawArguments raw(ctx, arguments);
    EntryScope entry(*m_handle);
    JSValueRef exception = nullptr;
    const JSObjectRef result = JSObjectCallAsConstructor(ctx, asObject(m_value), raw.size(), raw.data(), &exception);
    return entry.finish(result, exception);
}

bool JsValue::strictEquals(const JsValue& other) const {
    // With one empty handle the result is false, even when the other holds undefined.
    if (!m_value || !other.m_value) {
        return !m_value && !other.m_value;
    }
    return JSValueIsStrictEqual(m_handle->context, m_value, other.m_value);
}

JsContext JsValue::context() const {
    // The new JsContext adopts a reference instead of taking one, so it is added here; its
    // destructor would otherwise release the one this value holds.
    m_handle->retain();
    return JsAccess::adopt(m_handle);
}

} // namespace zantu::js
