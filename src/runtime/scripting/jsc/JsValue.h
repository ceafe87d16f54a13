#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The engine's own opaque handle types; their definitions stay inside the adapter's .cpp files.
struct OpaqueJSContext;
struct OpaqueJSValue;

namespace zantu::js {

class JsContext;
struct JsResult;
struct ContextHandle;

/// A JavaScript value kept alive for as long as this handle exists (protected from the garbage collector), so it
/// may be stored anywhere on the C++ side. The handle also keeps its context alive. An empty handle holds no value.
///
/// Like everything in a JsRuntime, a value must only be used on the thread that owns its runtime.
class JsValue {
public:
    JsValue() noexcept = default;
    JsValue(const JsValue& other);
    JsValue(JsValue&& other) noexcept;
    JsValue& operator=(const JsValue& other);
    JsValue& operator=(JsValue&& other) noexcept;
    ~JsValue();

    /// True when the handle holds no value (a default-constructed handle, or the value of a failed operation).
    bool isEmpty() const noexcept { return m_value == nullptr; }
    bool isUndefined() const;
    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isFunction() const;

    /// JavaScript truthiness; false for an empty handle.
    bool toBoolean() const;
    /// JavaScript number conversion; NaN when the conversion throws or the handle is empty.
    double toNumber() const;
    /// JavaScript string conversion as UTF-8; "" when the conversion throws or the handle is empty.
    std::string toString() const;
    /// JSON.stringify of the value with the given indentation, or nothing when it has no JSON form.
    std::optional<std::string> toJson(unsigned indent = 0) const;

    /// A property's value; undefined when it is missing, when a getter throws, or when this is not an object.
    JsValue property(std::string_view name) const;
    /// An indexed element, with the same rules as property().
    JsValue at(unsigned index) const;
    /// Sets a property; false when this is not an object or a setter throws.
    bool setProperty(std::string_view name, const JsValue& value) const;
    /// Sets an indexed element; false when this is not an object or a setter throws.
    bool setAt(unsigned index, const JsValue& value) const;
    /// The object's own enumerable property names, in the engine's order.
    std::vector<std::string> propertyNames() const;

    /// Calls this function with the given `this` (undefined when empty); an exception comes back as an error.
    JsResult call(std::span<const JsValue> arguments = {}, const JsValue& thisObject = {}) const;
    /// Calls the method of that name on this object.
    JsResult callMethod(std::string_view name, std::span<const JsValue> arguments = {}) const;
    /// Calls this function as a constructor (`new`).
    JsResult construct(std::span<const JsValue> arguments = {}) const;

    /// JavaScript `===`; two empty handles are equal.
    bool strictEquals(const JsValue& other) const;

    /// The context this value belongs to; only valid for a non-empty handle.
    JsContext context() const;

private:
    friend class JsContext;
    friend struct JsAccess;
    JsValue(ContextHandle* handle, const OpaqueJSValue* value, bool protect);

    ContextHandle* m_handle = nullptr;
    const OpaqueJSValue* m_value = nullptr;
    /// False only for the arguments lent to a native function, which the call itself keeps alive; any copy or
    /// move of such a value is protected.
    bool m_protected = false;
};

} // namespace zantu::js
