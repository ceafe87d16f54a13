#include "runtime/scripting/jsc/JscPrivate.h"

#include <array>
#include <limits>

namespace zantu::js {
namespace {

/// Raw engine arguments for a call; small calls need no allocation.
class RawArguments {
public:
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

} // namespace

JsValue JsAccess::value(JSContextRef ctx, JSValueRef value) {
    return JsValue(JSContextGetGlobalContext(ctx), value);
}

JsContext JsAccess::context(JSContextRef ctx) {
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    JSGlobalContextRetain(global);
    return JsContext(global);
}

JsValue::JsValue(OpaqueJSContext* context, const OpaqueJSValue* value) : m_context(context), m_value(value) {
    if (m_value) {
        JSGlobalContextRetain(m_context);
        JSValueProtect(m_context, m_value);
    }
}

JsValue::JsValue(const JsValue& other) : JsValue(other.m_context, other.m_value) {}

JsValue::JsValue(JsValue&& other) noexcept : m_context(other.m_context), m_value(other.m_value) {
    other.m_context = nullptr;
    other.m_value = nullptr;
}

JsValue& JsValue::operator=(const JsValue& other) {
    if (this != &other) {
        JsValue copy(other);
        std::swap(m_context, copy.m_context);
        std::swap(m_value, copy.m_value);
    }
    return *this;
}

JsValue& JsValue::operator=(JsValue&& other) noexcept {
    std::swap(m_context, other.m_context);
    std::swap(m_value, other.m_value);
    return *this;
}

JsValue::~JsValue() {
    if (m_value) {
        JSValueUnprotect(m_context, m_value);
        JSGlobalContextRelease(m_context);
    }
}

bool JsValue::isUndefined() const {
    return m_value && JSValueIsUndefined(m_context, m_value);
}

bool JsValue::isNull() const {
    return m_value && JSValueIsNull(m_context, m_value);
}

bool JsValue::isBoolean() const {
    return m_value && JSValueIsBoolean(m_context, m_value);
}

bool JsValue::isNumber() const {
    return m_value && JSValueIsNumber(m_context, m_value);
}

bool JsValue::isString() const {
    return m_value && JSValueIsString(m_context, m_value);
}

bool JsValue::isObject() const {
    return m_value && JSValueIsObject(m_context, m_value);
}

bool JsValue::isArray() const {
    return m_value && JSValueIsArray(m_context, m_value);
}

bool JsValue::isFunction() const {
    if (!isObject()) {
        return false;
    }
    return JSObjectIsFunction(m_context, JSValueToObject(m_context, m_value, nullptr));
}

bool JsValue::toBoolean() const {
    return m_value && JSValueToBoolean(m_context, m_value);
}

double JsValue::toNumber() const {
    if (!m_value) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    const double number = JSValueToNumber(m_context, m_value, &exception);
    return exception ? std::numeric_limits<double>::quiet_NaN() : number;
}

std::string JsValue::toString() const {
    if (!m_value) {
        return {};
    }
    EntryScope entry(m_context);
    return valueToUtf8(m_context, m_value);
}

std::optional<std::string> JsValue::toJson(unsigned indent) const {
    if (!m_value) {
        return std::nullopt;
    }
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    JSStringRef json = JSValueCreateJSONString(m_context, m_value, indent, &exception);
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
    if (!isObject()) {
        return m_value ? JsAccess::value(m_context, JSValueMakeUndefined(m_context)) : JsValue{};
    }
    const JsString key(name);
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    const JSValueRef value =
        JSObjectGetProperty(m_context, JSValueToObject(m_context, m_value, nullptr), key.get(), &exception);
    return JsAccess::value(m_context, exception || !value ? JSValueMakeUndefined(m_context) : value);
}

JsValue JsValue::at(unsigned index) const {
    if (!isObject()) {
        return m_value ? JsAccess::value(m_context, JSValueMakeUndefined(m_context)) : JsValue{};
    }
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    const JSValueRef value =
        JSObjectGetPropertyAtIndex(m_context, JSValueToObject(m_context, m_value, nullptr), index, &exception);
    return JsAccess::value(m_context, exception || !value ? JSValueMakeUndefined(m_context) : value);
}

bool JsValue::setProperty(std::string_view name, const JsValue& value) const {
    if (!isObject()) {
        return false;
    }
    const JsString key(name);
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    JSObjectSetProperty(m_context, JSValueToObject(m_context, m_value, nullptr), key.get(),
                        value.isEmpty() ? JSValueMakeUndefined(m_context) : value.m_value, kJSPropertyAttributeNone,
                        &exception);
    return exception == nullptr;
}

bool JsValue::setAt(unsigned index, const JsValue& value) const {
    if (!isObject()) {
        return false;
    }
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    JSObjectSetPropertyAtIndex(m_context, JSValueToObject(m_context, m_value, nullptr), index,
                               value.isEmpty() ? JSValueMakeUndefined(m_context) : value.m_value, &exception);
    return exception == nullptr;
}

std::vector<std::string> JsValue::propertyNames() const {
    std::vector<std::string> names;
    if (!isObject()) {
        return names;
    }
    JSPropertyNameArrayRef array = JSObjectCopyPropertyNames(m_context, JSValueToObject(m_context, m_value, nullptr));
    const std::size_t count = JSPropertyNameArrayGetCount(array);
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back(toUtf8(JSPropertyNameArrayGetNameAtIndex(array, i)));
    }
    JSPropertyNameArrayRelease(array);
    return names;
}

JsResult JsValue::call(std::span<const JsValue> arguments, const JsValue& thisObject) const {
    if (!isFunction()) {
        return notCallable("a function");
    }
    RawArguments raw(m_context, arguments);
    const JSObjectRef self = thisObject.isObject() ? JSValueToObject(m_context, thisObject.m_value, nullptr) : nullptr;
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    const JSValueRef result = JSObjectCallAsFunction(m_context, JSValueToObject(m_context, m_value, nullptr), self,
                                                     raw.size(), raw.data(), &exception);
    return entry.finish(result, exception);
}

JsResult JsValue::callMethod(std::string_view name, std::span<const JsValue> arguments) const {
    const JsValue method = property(name);
    if (!method.isFunction()) {
        return notCallable("a function: " + std::string(name));
    }
    return method.call(arguments, *this);
}

JsResult JsValue::construct(std::span<const JsValue> arguments) const {
    if (!isObject() || !JSObjectIsConstructor(m_context, JSValueToObject(m_context, m_value, nullptr))) {
        return notCallable("a constructor");
    }
    RawArguments raw(m_context, arguments);
    EntryScope entry(m_context);
    JSValueRef exception = nullptr;
    const JSObjectRef result = JSObjectCallAsConstructor(m_context, JSValueToObject(m_context, m_value, nullptr),
                                                         raw.size(), raw.data(), &exception);
    return entry.finish(result, exception);
}

bool JsValue::strictEquals(const JsValue& other) const {
    if (!m_value || !other.m_value) {
        return !m_value && !other.m_value;
    }
    return JSValueIsStrictEqual(m_context, m_value, other.m_value);
}

JsContext JsValue::context() const {
    return JsAccess::context(m_context);
}

} // namespace zantu::js
