#pragma once

// Defines component types from their field lists. Include only from a component's .cpp file.

#include "shared/types/components/component.h"
#include "shared/types/record_io.h"
#include "shared/utils/id.h"

namespace zantu {

/// How a component type is registered besides its fields.
struct ComponentOptions {
    /// Several per entity, told apart by an `id` made with this prefix (scripts: "script", colliders:
    /// "collider"). Empty for the types of which an entity holds at most one.
    const char* idPrefix = "";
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
        s_instance = this;
    }

    const ComponentType& type() const { return m_type; }
    const RecordDefinition<T>& record() const { return m_record; }

private:
    static std::shared_ptr<Component> create() {
        auto component = std::make_shared<T>();
        if (s_instance->m_type.multiple) {
            component->id = createId(s_instance->m_type.idPrefix);
        }
        return component;
    }
    static std::shared_ptr<Component> blank() { return std::make_shared<T>(); }
    static void read(const Json& json, Component& into) { s_instance->m_record.read(json, static_cast<T&>(into)); }
    static Json write(const Component& component) {
        return s_instance->m_record.write(static_cast<const T&>(component));
    }

    // The one definition of T; set when componentTypeOf<T>() first builds it, before any record is read.
    static inline const ComponentDefinition* s_instance = nullptr;

    RecordDefinition<T> m_record;
    ComponentType m_type;
};

} // namespace zantu

/// Defines the registered type of a component record, inside namespace zantu:
/// `ZANTU_DEFINE_COMPONENT(TransformComponent, "Transform", {}, field("rotation", ...), ...)`; the third
/// argument is a ComponentOptions initializer such as `{.idPrefix = "collider"}`.
#define ZANTU_DEFINE_COMPONENT(Type, Name, Options, ...)                                                               \
    template <>                                                                                                        \
    const ComponentType& componentTypeOf<Type>() {                                                                     \
        static const ComponentDefinition<Type> definition(Name, ComponentOptions Options __VA_OPT__(, ) __VA_ARGS__);   \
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
