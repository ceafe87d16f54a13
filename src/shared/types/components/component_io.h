#pragma once

// Defines component types from their field lists. Include only from a component's .cpp file.

#include "shared/types/components/component.h"
#include "shared/types/record_io.h"
#include "shared/utils/id.h"

namespace zantu {

/// Reads the objects of a stored list one by one, skipping entries that are not objects, so that one
/// damaged entry does not cost the others (the plain list codec keeps the default for a damaged list).
template <class T>
std::vector<T> readEachObject(const Json& list) {
    std::vector<T> items;
    if (!list.is_array()) {
        return items;
    }
    items.reserve(list.size());
    for (const Json& entry : list) {
        if (entry.is_object()) {
            T item{};
            readJson(entry, item);
            items.push_back(std::move(item));
        }
    }
    return items;
}

/// Whether every entry of a stored list is an object: then the plain list codec has read the whole list
/// and a lenient second reading (readEachObject) is not needed.
inline bool allObjects(const Json& list) {
    for (const Json& entry : list) {
        if (!entry.is_object()) {
            return false;
        }
    }
    return true;
}

/// The stored value of a key, or null when the key is absent (or the stored record is not an object).
inline const Json* storedKey(const Json& stored, const char* key) {
    if (!stored.is_object()) {
        return nullptr;
    }
    const auto found = stored.find(key);
    return found == stored.end() ? nullptr : &*found;
}

/// The stored array, object, string or number under a key; null when absent or of another JSON type.
inline const Json* storedArray(const Json& stored, const char* key) {
    const Json* value = storedKey(stored, key);
    return value != nullptr && value->is_array() ? value : nullptr;
}
inline const Json* storedObject(const Json& stored, const char* key) {
    const Json* value = storedKey(stored, key);
    return value != nullptr && value->is_object() ? value : nullptr;
}
inline const Json* storedString(const Json& stored, const char* key) {
    const Json* value = storedKey(stored, key);
    return value != nullptr && value->is_string() ? value : nullptr;
}
inline const Json* storedNumber(const Json& stored, const char* key) {
    const Json* value = storedKey(stored, key);
    return value != nullptr && value->is_number() ? value : nullptr;
}

/// How a component type is registered besides its fields. Declare it as a named constant when it sets
/// more than one member (a macro argument cannot hold a braced list with commas):
/// `constexpr ComponentOptions kBoxOptions{.idPrefix = "collider", .title = "Box Collider 2D", ...};`
struct ComponentOptions {
    /// Several per entity, told apart by an `id` made with this prefix (scripts: "script", colliders:
    /// "collider"). Empty for the types of which an entity holds at most one.
    const char* idPrefix = "";
    /// The inspector card's title.
    const char* title = "";
    /// The Add Component entry's label when it differs from the title.
    const char* entryLabel = "";
    /// The Add Component category and search keywords; no category means no entry.
    const char* category = "";
    const char* keywords = "";
    /// A component the entity must already carry for the entry to be usable.
    const char* requiredType = "";
    /// Completes a record after the stored fields were read over its defaults (also run with an empty
    /// object for a new record): defaults that depend on other fields, lists rebuilt from older forms.
    void (*complete)(const Json& stored, Component& record) = nullptr;
};

/// The field table and registered type of component record T: `type` (constant), `enabled`, `id` for the
/// types that have one, then the type's own fields.
template <class T>
class ComponentDefinition {
public:
    template <class... Decls>
    ComponentDefinition(const char* name, ComponentOptions options, Decls... decls) : m_record(name) {
        m_record.addConstant("type", name);
        m_record.extend(field("enabled", &Component::enabled));
        const bool multiple = options.idPrefix != nullptr && *options.idPrefix != '\0';
        if (multiple) {
            m_record.extend(field("id", &Component::id));
        }
        m_record.extend(std::move(decls)...);
        m_type.name = name;
        m_type.multiple = multiple;
        m_type.idPrefix = multiple ? options.idPrefix : "";
        m_type.fields = &m_record.info();
        m_type.create = &create;
        m_type.blank = &blank;
        m_type.read = &read;
        m_type.write = &write;
        m_type.complete = &complete;
        m_type.title = text(options.title);
        m_type.entryLabel = *text(options.entryLabel) != '\0' ? options.entryLabel : m_type.title;
        m_type.keywords = text(options.keywords);
        m_type.category = text(options.category);
        m_type.requiredType = text(options.requiredType);
        m_completeType = options.complete;
        s_instance = this;
    }

    const ComponentType& type() const { return m_type; }
    const RecordDefinition<T>& record() const { return m_record; }

private:
    static const char* text(const char* value) { return value != nullptr ? value : ""; }

    static std::shared_ptr<Component> create() {
        auto component = std::make_shared<T>();
        static const Json nothingStored = Json::object();
        complete(nothingStored, *component);
        return component;
    }
    static std::shared_ptr<Component> blank() { return std::make_shared<T>(); }
    static void complete(const Json& stored, Component& record) {
        if (s_instance->m_type.multiple && record.id.empty()) {
            record.id = createId(s_instance->m_type.idPrefix);
        }
        if (s_instance->m_completeType != nullptr) {
            s_instance->m_completeType(stored, record);
        }
    }
    static void read(const Json& json, Component& into) { s_instance->m_record.read(json, static_cast<T&>(into)); }
    static Json write(const Component& component) {
        return s_instance->m_record.write(static_cast<const T&>(component));
    }

    // The one definition of T; set when componentTypeOf<T>() first builds it, before any record is read.
    static inline const ComponentDefinition* s_instance = nullptr;

    RecordDefinition<T> m_record;
    ComponentType m_type;
    void (*m_completeType)(const Json& stored, Component& record) = nullptr;
};

} // namespace zantu

/// Defines the registered type of a component record, inside namespace zantu:
/// `ZANTU_DEFINE_COMPONENT(TransformComponent, "Transform", kTransformOptions, field("rotation", ...), ...)`;
/// the third argument is a ComponentOptions value: a named constant, or a braced initializer with at most
/// one member such as `{.idPrefix = "collider"}`.
#define ZANTU_DEFINE_COMPONENT(Type, Name, Options, ...)                                                               \
    template <>                                                                                                        \
    const ComponentType& componentTypeOf<Type>() {                                                                     \
        static const ComponentDefinition<Type> definition(Name, ComponentOptions(Options) __VA_OPT__(, ) __VA_ARGS__); \
        return definition.type();                                                                                      \
    }

namespace zantu::detail {

/// Components are read and written through the registry, whatever their type.
template <>
struct Codec<ComponentPtr> {
    static constexpr FieldKind kind = FieldKind::Object;
    static bool read(const Json& json, ComponentPtr& value) {
        value = readComponent(json);
        return true;
    }
    static Json write(const ComponentPtr& value) { return value ? writeComponent(*value) : Json(nullptr); }
};

} // namespace zantu::detail
