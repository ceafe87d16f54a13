#pragma once

#include "shared/types/record.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

struct ComponentType;

/// A component record of an entity. Every component has a `type` and `enabled`; the types of which an
/// entity may hold several (scripts and colliders) also have an `id` that tells them apart.
///
/// Components are immutable once shared: edit a `clone()` and put the clone in place of the original.
struct Component : RecordBase {
    /// Instance id of scripts and colliders; empty for the other types.
    std::string id;
    bool enabled = true;

    virtual ~Component() = default;
    /// The registered type of this record.
    virtual const ComponentType& componentType() const = 0;
    /// The `type` field: the registered type's name, or the stored name of a type this program does not know.
    virtual std::string_view type() const;
    /// A copy to edit.
    virtual std::shared_ptr<Component> clone() const = 0;

protected:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;
};

using ComponentPtr = std::shared_ptr<const Component>;

/// What the program knows about one component type: its name, its field table, whether an entity may hold
/// several, and how its records are created, read and written. Each type is declared once, in its own
/// file, with ZANTU_DEFINE_COMPONENT, and listed once in the registry.
struct ComponentType {
    std::string name = {};
    /// Several per entity, told apart by `id` (scripts and colliders).
    bool multiple = false;
    /// The id prefix for new instances of a multiple type.
    std::string idPrefix = {};
    /// Every field, `type` excepted, in declaration order.
    const RecordInfo* fields = nullptr;
    /// The default record, with a fresh `id` for the multiple types.
    std::shared_ptr<Component> (*create)() = nullptr;
    /// A default record without an id, to read a stored one into.
    std::shared_ptr<Component> (*blank)() = nullptr;
    /// Copies the stored fields over a record (missing or wrong-typed keys keep the record's values).
    void (*read)(const Json& json, Component& into) = nullptr;
    Json (*write)(const Component& component) = nullptr;
    /// Finishes a record read from a stored component the way the type's factory would have made it: a
    /// fresh id when a multiple type has none, and the defaults that depend on other stored fields.
    void (*complete)(const Json& stored, Component& record) = nullptr;

    /// The inspector card's title ("Box Collider 2D").
    std::string title = {};
    /// The Add Component entry's label, the search keywords and the category it is listed under; an empty
    /// category means the type has no entry in the Add Component browser (Transform, Script).
    std::string entryLabel = {};
    std::string keywords = {};
    std::string category = {};
    /// A component type the entity must carry before this one can be added ("Tilemap"); empty for none.
    std::string requiredType = {};
};

/// Base of every concrete component record: gives it its registered type and copying.
template <class T>
struct ComponentOf : Component {
    const ComponentType& componentType() const override;
    std::shared_ptr<Component> clone() const override { return std::make_shared<T>(static_cast<const T&>(*this)); }
};

/// The registered type of component record T (defined by ZANTU_DEFINE_COMPONENT).
template <class T>
const ComponentType& componentTypeOf();

template <class T>
const ComponentType& ComponentOf<T>::componentType() const {
    return componentTypeOf<T>();
}

/// A component whose type this program does not know. It keeps every key it was read with and writes
/// them back unchanged.
struct UnknownComponent final : Component {
    std::string typeName;
    const ComponentType& componentType() const override;
    std::string_view type() const override { return typeName; }
    std::shared_ptr<Component> clone() const override { return std::make_shared<UnknownComponent>(*this); }
};

/// Every known component type, in the registry's order.
const std::vector<const ComponentType*>& componentTypes();
/// The known type with this name, or null.
const ComponentType* findComponentType(std::string_view name);
/// Reads a stored component of any type and completes it: the type's factory defaults (made with the
/// stored values the factory takes as arguments) overlaid with every stored field. A stored collider or
/// script without `id` receives a fresh one. An unknown type becomes an UnknownComponent kept whole.
ComponentPtr readComponent(const Json& json);
/// Writes a component with its `type`.
Json writeComponent(const Component& component);
/// The component as type T, or null when it is of another type.
template <class T>
const T* componentAs(const Component* component) {
    return component && &component->componentType() == &componentTypeOf<T>() ? static_cast<const T*>(component)
                                                                               : nullptr;
}

/// Declares the registered type of a component record; pairs with ZANTU_DEFINE_COMPONENT in its .cpp.
#define ZANTU_DECLARE_COMPONENT(Type)                                                                                  \
    template <>                                                                                                        \
    const ::zantu::ComponentType& componentTypeOf<Type>()

} // namespace zantu
