#pragma once

// The machinery behind ZANTU_DEFINE_RECORD: JSON reading with defaults, writing, and reflection, all
// derived from one field list per record type. Include it only from the .cpp file that defines a record.

#include "shared/types/record.h"
#include "shared/types/vector2.h"
#include "shared/utils/json.h"
#include "shared/utils/persistent_vector.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zantu {

namespace detail {

template <class T>
concept JsonRecord = requires(const Json& json, T& record) {
    readJson(json, record);
    { toJson(std::as_const(record)) } -> std::same_as<Json>;
};

/// Writes a number the way the document's JavaScript-born files write it: whole numbers without a
/// fraction, non-finite numbers as null.
Json numberToJson(double value);

template <class T>
struct Codec;

template <>
struct Codec<bool> {
    static constexpr FieldKind kind = FieldKind::Boolean;
    static bool read(const Json& json, bool& value) {
        if (!json.is_boolean()) {
            return false;
        }
        value = json.get<bool>();
        return true;
    }
    static Json write(bool value) { return value; }
};

template <>
struct Codec<double> {
    static constexpr FieldKind kind = FieldKind::Number;
    static bool read(const Json& json, double& value) {
        if (!json.is_number()) {
            return false;
        }
        value = json.get<double>();
        return true;
    }
    static Json write(double value) { return numberToJson(value); }
};

template <>
struct Codec<int> {
    static constexpr FieldKind kind = FieldKind::Number;
    static bool read(const Json& json, int& value) {
        if (!json.is_number()) {
            return false;
        }
        const double number = json.get<double>();
        if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0) {
            return false;
        }
        value = static_cast<int>(std::floor(number));
        return true;
    }
    static Json write(int value) { return value; }
};

template <>
struct Codec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool read(const Json& json, std::string& value) {
        if (!json.is_string()) {
            return false;
        }
        value = json.get_ref<const std::string&>();
        return true;
    }
    static Json write(const std::string& value) { return value; }
};

template <>
struct Codec<Json> {
    static constexpr FieldKind kind = FieldKind::Any;
    static bool read(const Json& json, Json& value) {
        value = json;
        return true;
    }
    static Json write(const Json& value) { return value; }
};

template <JsonRecord T>
struct Codec<T> {
    static constexpr FieldKind kind = FieldKind::Object;
    static bool read(const Json& json, T& value) {
        if (!json.is_object()) {
            return false;
        }
        T fresh;
        readJson(json, fresh);
        value = std::move(fresh);
        return true;
    }
    static Json write(const T& value) { return toJson(value); }
};

template <class T>
struct Codec<std::shared_ptr<const T>> {
    static constexpr FieldKind kind = Codec<T>::kind;
    static bool read(const Json& json, std::shared_ptr<const T>& value) {
        auto fresh = std::make_shared<T>();
        if (!Codec<T>::read(json, *fresh)) {
            return false;
        }
        value = std::move(fresh);
        return true;
    }
    static Json write(const std::shared_ptr<const T>& value) {
        return value ? Codec<T>::write(*value) : Json(nullptr);
    }
};

/// Whether a codec can read the good parts of a value whose other parts do not read (lists and maps).
template <class C, class V>
concept Salvaging = requires(const Json& json, V& value) {
    { C::salvage(json, value) } -> std::same_as<bool>;
};

/// Reads one element for a salvaging read: strictly, or, when that fails, its own good parts.
template <class T>
bool readElementLeniently(const Json& json, T& item) {
    if (Codec<T>::read(json, item)) {
        return true;
    }
    if constexpr (Salvaging<Codec<T>, T>) {
        item = T{};
        return Codec<T>::salvage(json, item);
    }
    return false;
}

/// Lists (std::vector, PersistentVector): a strict read needs every element to read. `salvage` keeps the
/// elements that read and skips the others, for a record that keeps the stored list besides (see
/// RecordDefinition::read).
template <class List, class T>
struct ListCodec {
    static constexpr FieldKind kind = FieldKind::Array;
    static bool read(const Json& json, List& value) {
        if (!json.is_array()) {
            return false;
        }
        List items;
        if constexpr (requires { items.reserve(json.size()); }) {
            items.reserve(json.size());
        }
        for (const Json& element : json) {
            T item{};
            if (!Codec<T>::read(element, item)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        value = std::move(items);
        return true;
    }
    static bool salvage(const Json& json, List& value) {
        if (!json.is_array()) {
            return false;
        }
        List items;
        for (const Json& element : json) {
            T item{};
            if (readElementLeniently(element, item)) {
                items.push_back(std::move(item));
            }
        }
        value = std::move(items);
        return true;
    }
    static Json write(const List& value) {
        Json array = Json::array();
        array.get_ref<Json::array_t&>().reserve(value.size());
        for (const T& item : value) {
            array.push_back(Codec<T>::write(item));
        }
        return array;
    }
};

template <class T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>, T> {};

template <class T>
struct Codec<PersistentVector<T>> : ListCodec<PersistentVector<T>, T> {};

/// A vector is read leniently: a missing or non-numeric coordinate stays 0.
template <>
struct Codec<Vector2> {
    static constexpr FieldKind kind = FieldKind::Object;
    static bool read(const Json& json, Vector2& value) {
        if (!json.is_object()) {
            return false;
        }
        Vector2 fresh;
        if (const auto x = json.find("x"); x != json.end() && x->is_number()) {
            fresh.x = x->get<double>();
        }
        if (const auto y = json.find("y"); y != json.end() && y->is_number()) {
            fresh.y = y->get<double>();
        }
        value = fresh;
        return true;
    }
    static Json write(const Vector2& value) {
        return Json{{"x", numberToJson(value.x)}, {"y", numberToJson(value.y)}};
    }
};

template <class T>
struct Codec<std::map<std::string, T, std::less<>>> {
    using Map = std::map<std::string, T, std::less<>>;
    static constexpr FieldKind kind = FieldKind::Object;
    static bool read(const Json& json, Map& value) {
        if (!json.is_object()) {
            return false;
        }
        Map items;
        for (auto it = json.begin(); it != json.end(); ++it) {
            T item{};
            if (!Codec<T>::read(it.value(), item)) {
                return false;
            }
            items.emplace(it.key(), std::move(item));
        }
        value = std::move(items);
        return true;
    }
    /// Keeps the entries that read and skips the others (see ListCodec::salvage).
    static bool salvage(const Json& json, Map& value) {
        if (!json.is_object()) {
            return false;
        }
        Map items;
        for (auto it = json.begin(); it != json.end(); ++it) {
            T item{};
            if (readElementLeniently(it.value(), item)) {
                items.emplace(it.key(), std::move(item));
            }
        }
        value = std::move(items);
        return true;
    }
    static Json write(const Map& value) {
        Json object = Json::object();
        for (const auto& [key, item] : value) {
            object[key] = Codec<T>::write(item);
        }
        return object;
    }
};

template <class T>
struct Codec<Nullable<T>> {
    static constexpr FieldKind kind = Codec<T>::kind;
    static bool read(const Json& json, Nullable<T>& value) {
        if (json.is_null()) {
            value.reset();
            return true;
        }
        T item{};
        if (!Codec<T>::read(json, item)) {
            return false;
        }
        value = std::move(item);
        return true;
    }
    static Json write(const Nullable<T>& value) { return value ? Codec<T>::write(*value) : Json(nullptr); }
};

/// How one field of record type T is read, written and reflected.
template <class T>
struct FieldIO {
    std::string name;
    std::function<bool(const Json&, T&)> read;
    std::function<void(const T&, Json&)> write;
    /// Reads what can be read of a stored value that `read` refused (the good elements of a list); false
    /// when nothing can.
    std::function<bool(const Json&, T&)> salvage;
    /// The field as `write` would give it right after reading this refused stored value, so a writer can
    /// tell whether anyone changed the field since.
    std::function<Json(const Json&)> asRead;
    FieldInfo info;
};

template <class M>
struct FieldTraits {
    using Value = M;
    static constexpr bool optional = false;
};
template <class M>
struct FieldTraits<std::optional<M>> {
    using Value = M;
    static constexpr bool optional = true;
};

} // namespace detail

/// One entry of a record's field list: the key, the member that stores it, and its metadata.
template <class C, class M>
struct FieldDecl {
    const char* name;
    M C::*member;
    FieldMeta meta;
};

/// Declares a field: `field("rotation", &TransformComponent::rotation, {.step = 0.5})`. A member of type
/// std::optional<V> is an optional key (absent when empty); Nullable<V> is written as null when empty.
template <class C, class M>
FieldDecl<C, M> field(const char* name, M C::*member, FieldMeta meta = {}) {
    return {name, member, std::move(meta)};
}

/// The compiled field list of one record type; built once, used for every read, write and reflection.
template <class T>
class RecordDefinition {
public:
    template <class... Decls>
    explicit RecordDefinition(std::string name, Decls... decls) {
        m_info.name = std::move(name);
        (add(std::move(decls)), ...);
    }

    /// Reads a JSON object into a record: declared keys through their codecs, every other key into the
    /// record's unknown keys. A declared key whose stored value does not read (a value of the wrong type, a
    /// list with a bad element) is never lost: the record takes what can be read of it (the good elements of a
    /// list, else the default) and keeps the stored value among its unknown keys, and `write` gives the
    /// stored value back as long as the field was not changed since.
    void read(const Json& json, T& record) const {
        if (!json.is_object()) {
            return;
        }
        Json unknown;
        const auto keep = [&unknown](const std::string& key, const Json& value) {
            if (unknown.is_null()) {
                unknown = Json::object();
            }
            unknown[key] = value;
        };
        for (auto it = json.begin(); it != json.end(); ++it) {
            const auto found = m_index.find(it.key());
            if (found == m_index.end()) {
                keep(it.key(), it.value());
                continue;
            }
            const auto& field = m_fields[found->second];
            if (!field.read(it.value(), record)) {
                if (field.salvage) {
                    field.salvage(it.value(), record);
                }
                keep(it.key(), it.value());
            }
        }
        if (!unknown.is_null()) {
            record.unknownKeys.merge(std::move(unknown));
        }
    }

    /// Writes a record as a JSON object: its unknown keys, then every declared field, except a field whose
    /// stored value did not read and that nobody changed since: its stored value stays as it was.
    Json write(const T& record) const {
        Json object = Json::object();
        record.unknownKeys.writeInto(object);
        const bool mayKeep = !record.unknownKeys.empty();
        for (const auto& field : m_fields) {
            if (mayKeep && field.asRead) {
                if (const Json* stored = record.unknownKeys.find(field.name)) {
                    Json current = Json::object();
                    field.write(record, current);
                    const auto written = current.find(field.name);
                    const Json value = written == current.end() ? Json() : *written;
                    if (value == field.asRead(*stored)) {
                        continue;
                    }
                }
            }
            field.write(record, object);
        }
        return object;
    }

    const RecordInfo& info() const { return m_info; }

    /// Adds the fields of another declaration list (used for fields shared by a family of records).
    template <class... Decls>
    void extend(Decls... decls) {
        (add(std::move(decls)), ...);
    }

    /// Adds a key that is always written with a fixed value and never read into the record (a component's
    /// `type`). It is not part of the reflection table.
    void addConstant(const std::string& name, Json value) {
        detail::FieldIO<T> io;
        io.name = name;
        io.read = [](const Json&, T&) { return true; };
        io.write = [name, value = std::move(value)](const T&, Json& object) { object[name] = value; };
        m_index.emplace(name, m_fields.size());
        m_fields.push_back(std::move(io));
    }

private:
    template <class C, class M>
    void add(FieldDecl<C, M> decl) {
        static_assert(std::is_base_of_v<C, T>, "a field must belong to the record or a base of it");
        using Traits = detail::FieldTraits<M>;
        using Value = typename Traits::Value;
        using Codec = detail::Codec<Value>;
        const auto member = decl.member;
        const std::string name = decl.name;

        detail::FieldIO<T> io;
        io.name = name;
        if constexpr (Traits::optional) {
            io.read = [member](const Json& json, T& record) {
                if (json.is_null()) {
                    (record.*member).reset();
                    return true;
                }
                Value value{};
                if (!Codec::read(json, value)) {
                    return false;
                }
                record.*member = std::move(value);
                return true;
            };
            io.write = [member, name](const T& record, Json& object) {
                if (record.*member) {
                    object[name] = Codec::write(*(record.*member));
                }
            };
        } else {
            io.read = [member](const Json& json, T& record) { return Codec::read(json, record.*member); };
            io.write = [member, name](const T& record, Json& object) {
                object[name] = Codec::write(record.*member);
            };
        }
        // What the field holds right after a refused stored value was read: its salvaged part, else the
        // record's default.
        if constexpr (detail::Salvaging<Codec, Value>) {
            io.salvage = [member](const Json& json, T& record) {
                Value value{};
                if (!Codec::salvage(json, value)) {
                    return false;
                }
                record.*member = std::move(value);
                return true;
            };
        }
        io.asRead = [member](const Json& stored) {
            if constexpr (detail::Salvaging<Codec, Value>) {
                Value value{};
                if (Codec::salvage(stored, value)) {
                    return Codec::write(value);
                }
            }
            (void)stored;
            static const T defaults{};
            if constexpr (Traits::optional) {
                return defaults.*member ? Codec::write(*(defaults.*member)) : Json();
            } else {
                return Codec::write(defaults.*member);
            }
        };
        io.info.name = name;
        io.info.kind = Codec::kind;
        io.info.optional = Traits::optional;
        io.info.meta = std::move(decl.meta);
        io.info.get = [write = io.write, name](const void* record) {
            Json object = Json::object();
            write(*static_cast<const T*>(record), object);
            const auto found = object.find(name);
            return found == object.end() ? Json(nullptr) : *found;
        };
        io.info.set = [read = io.read, name](void* record, const Json& value) {
            T& target = *static_cast<T*>(record);
            T copy = target;
            if (!read(value, copy)) {
                return false;
            }
            if (copy.unknownKeys.find(name) != nullptr) {
                copy.unknownKeys.erase(name); // a stored value that did not read is replaced by this one
            }
            target = std::move(copy);
            return true;
        };
        m_index.emplace(name, m_fields.size());
        m_info.fields.push_back(io.info);
        m_fields.push_back(std::move(io));
    }

    RecordInfo m_info;
    std::vector<detail::FieldIO<T>> m_fields;
    std::unordered_map<std::string, std::size_t> m_index;
};

} // namespace zantu

/// Defines the JSON functions and reflection table of a record type from its field list.
#define ZANTU_DEFINE_RECORD(Type, Name, ...)                                                                          \
    static const ::zantu::RecordDefinition<Type>& zantuDefinitionOf(const Type*) {                                     \
        static const ::zantu::RecordDefinition<Type> definition(Name __VA_OPT__(, ) __VA_ARGS__);                      \
        return definition;                                                                                             \
    }                                                                                                                  \
    void readJson(const ::zantu::Json& json, Type& record) {                                                          \
        zantuDefinitionOf(static_cast<const Type*>(nullptr)).read(json, record);                                       \
    }                                                                                                                  \
    ::zantu::Json toJson(const Type& record) { return zantuDefinitionOf(static_cast<const Type*>(nullptr)).write(record); } \
    const ::zantu::RecordInfo& recordInfo(const Type*) {                                                               \
        return zantuDefinitionOf(static_cast<const Type*>(nullptr)).info();                                            \
    }
