#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

using Json = nlohmann::json;

/// The keys of a stored record that its type does not declare. They are kept, shared and untouched,
/// so a document written by a newer program (or edited by hand) survives reading, editing and writing.
class UnknownKeys {
public:
    bool empty() const { return m_object == nullptr; }
    /// The value stored under a key, or null when there is none.
    const Json* find(std::string_view key) const;
    /// Sets one key (copying the shared object first, so other holders are unaffected).
    void set(const std::string& key, Json value);
    void erase(const std::string& key);
    /// Adds every key of a JSON object (replacing keys already kept).
    void merge(Json object);
    /// Writes every kept key into a JSON object.
    void writeInto(Json& object) const;
    friend bool operator==(const UnknownKeys& a, const UnknownKeys& b);

private:
    std::shared_ptr<const Json> m_object;
};

/// A value that is written as JSON null when empty (an id "or null"), unlike std::optional, whose empty
/// state means the key is absent.
template <class T>
struct Nullable : std::optional<T> {
    using std::optional<T>::optional;
    using std::optional<T>::operator=;
};

/// The part every document record shares: the keys its declaration does not name.
struct RecordBase {
    UnknownKeys unknownKeys;
    friend bool operator==(const RecordBase&, const RecordBase&) = default;
};

/// How a field is presented and constrained by the inspector, and what the document's tools must know
/// about it. Filled with designated initializers in a record's declaration: `{.step = 0.5}`.
struct FieldMeta {
    /// The inspector's label when it is not derived from the field name.
    const char* label = nullptr;
    /// Range the inspector enforces: typed values outside it are clamped.
    std::optional<double> min = std::nullopt;
    std::optional<double> max = std::nullopt;
    /// Bounds offered by a control that does not clamp typed values.
    std::optional<double> offeredMin = std::nullopt;
    std::optional<double> offeredMax = std::nullopt;
    /// Increment of a number control.
    std::optional<double> step = std::nullopt;
    /// Whole numbers only.
    bool integer = false;
    /// A colour string.
    bool color = false;
    /// The allowed strings of an enumeration, in the order the inspector offers them.
    std::vector<std::string_view> options = {};
    /// The field holds an entity id (or a list of them) that must follow when a subtree is copied.
    bool entityReference = false;
};

/// The JSON shape a field's value takes.
enum class FieldKind { Boolean, Number, String, Array, Object, Any };

/// One declared field of a record type, reachable by name (inspector, scripts, MCP).
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Any;
    bool optional = false;
    FieldMeta meta;
    /// Reads the field of a record as JSON (null for an absent optional field).
    std::function<Json(const void* record)> get;
    /// Sets the field of a record from JSON. Returns false, leaving the record unchanged, when the value
    /// does not have the field's type.
    std::function<bool(void* record, const Json& value)> set;
};

/// The reflection table of a record type: its name and its fields in declaration order.
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;

    /// The field with this name, or null.
    const FieldInfo* find(std::string_view name) const;
};

/// Declares the JSON functions of a record type; the matching ZANTU_DEFINE_RECORD in a .cpp file
/// generates them from the type's field list.
#define ZANTU_DECLARE_RECORD(Type)                                                                                     \
    void readJson(const ::zantu::Json& json, Type& record);                                                            \
    ::zantu::Json toJson(const Type& record);                                                                          \
    const ::zantu::RecordInfo& recordInfo(const Type*)

/// The reflection table of record type T.
template <class T>
const RecordInfo& recordInfoOf() {
    return recordInfo(static_cast<const T*>(nullptr));
}

} // namespace zantu
