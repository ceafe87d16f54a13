/*
 * Turns stored JSON into component records and back without naming any concrete type's fields.
 * Both directions run through the function pointers held in a ComponentType. Reading looks up the
 * name under "type", makes a blank record, lays the stored fields over it and then completes it. A
 * name that is not in the registry falls back to a private type, kept out of the list, whose
 * records carry their stored keys along until they are written.
 */
#include "shared/types/components/component.h"

#include "shared/types/components/animator.h"
#include "shared/types/components/audio.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/light.h"
#include "shared/types/components/parallax.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/json.h"

#include <algorithm>

namespace zantu {

// The one list of component types. A new type is its own header and .cpp file plus one line here.
const std::vector<const ComponentType*>& componentTypes() {
    // Built on the first call, which also builds each definition named here, so the order of
    // static initialization between files does not matter.
    static const std::vector<const ComponentType*> types = {
        &componentTypeOf<TransformComponent>(),
        &componentTypeOf<SpriteRendererComponent>(),
        &componentTypeOf<TextRendererComponent>(),
        &componentTypeOf<Camera2DComponent>(),
        &componentTypeOf<Rigidbody2DComponent>(),
        &componentTypeOf<BoxCollider2DComponent>(),
        &componentTypeOf<CircleCollider2DComponent>(),
        &componentTypeOf<CapsuleCollider2DComponent>(),
        &componentTypeOf<PolygonCollider2DComponent>(),
        &componentTypeOf<EdgeCollider2DComponent>(),
        &componentTypeOf<CompositeCollider2DComponent>(),
        &componentTypeOf<TilemapCollider2DComponent>(),
        &componentTypeOf<AnimatorComponent>(),
        &componentTypeOf<AudioSourceComponent>(),
        &componentTypeOf<ScriptComponent>(),
        &componentTypeOf<TilemapComponent>(),
        &componentTypeOf<ParticleEmitterComponent>(),
        &componentTypeOf<ParallaxLayerComponent>(),
        &componentTypeOf<Light2DComponent>(),
        &componentTypeOf<UICanvasComponent>(),
        &componentTypeOf<AnchorComponent>(),
        &componentTypeOf<UIButtonComponent>(),
        &componentTypeOf<UIHoverAnimationComponent>(),
        &componentTypeOf<UIPanelComponent>(),
        &componentTypeOf<DialogueBoxComponent>(),
    };
    return types;
}

std::string_view Component::type() const {
    return componentType().name;
}

// Names must match exactly, case included: "DialogueBox" is found, "dialoguebox" gives null.
const ComponentType* findComponentType(std::string_view name) {
    const auto& types = componentTypes();
    const auto found = std::find_if(types.begin(), types.end(), [&](const ComponentType* t) { return t->name == name; });
    return found == types.end() ? nullptr : *found;
}

namespace {

std::shared_ptr<Component> createUnknown() {
    return std::make_shared<UnknownComponent>();
}

// A known key of the wrong JSON type is passed over and leaves its member at the default. The cast
// holds because this function is reached through unknownComponentType(), whose `blank` makes an
// UnknownComponent.
void readUnknown(const Json& json, Component& into) {
    auto& component = static_cast<UnknownComponent&>(into);
    if (!json.is_object()) {
        return;
    }
    if (const auto type = json.find("type"); type != json.end() && type->is_string()) {
        component.typeName = type->get<std::string>();
    }
    if (const auto enabled = json.find("enabled"); enabled != json.end() && enabled->is_boolean()) {
        component.enabled = enabled->get<bool>();
    }
    if (const auto id = json.find("id"); id != json.end() && id->is_string()) {
        component.id = id->get<std::string>();
    }
    // Every stored key is kept, so that a record nobody edited is written back exactly as it came.
    component.unknownKeys.merge(json);
}

// Stored keys go in first and the members over them, so an edited member wins over the value it
// was read from. For example {"type":"Foo","speed":3} comes back with the same two keys, and gains
// "enabled": false once the component is switched off.
Json writeUnknown(const Component& component) {
    const auto& unknown = static_cast<const UnknownComponent&>(component);
    Json object = Json::object();
    unknown.unknownKeys.writeInto(object);
    if (!unknown.typeName.empty()) {
        object["type"] = unknown.typeName;
    }
    // `enabled` is written when it was stored or has been switched off since.
    if (object.contains("enabled") || !unknown.enabled) {
        object["enabled"] = unknown.enabled;
    }
    if (!unknown.id.empty()) {
        object["id"] = unknown.id;
    }
    return object;
}

// `complete` stays null, so no id is made up for these records. `noFields` is static because the
// type keeps a pointer to it.
const ComponentType& unknownComponentType() {
    static const RecordInfo noFields{"Unknown", {}};
    static const ComponentType type{.name = "",
                                    .fields = &noFields,
                                    .create = &createUnknown,
                                    .blank = &createUnknown,
                                    .read = &readUnknown,
                                    .write = &writeUnknown};
    return type;
}

} // namespace

const ComponentType& UnknownComponent::componentType() const {
    return unknownComponentType();
}

// Does not fail on odd input: JSON that is no object, or has no string under "type", gives an
// UnknownComponent just as an unlisted name does.
ComponentPtr readComponent(const Json& json) {
    const ComponentType* type = nullptr;
    if (json.is_object()) {
        if (const auto name = json.find("type"); name != json.end() && name->is_string()) {
            type = findComponentType(name->get_ref<const std::string&>());
        }
    }
    if (type == nullptr) {
        type = &unknownComponentType();
    }
    // Uses blank() because create() already completes its record with nothing stored, which would
    // give a multiple type a fresh id before its own was read. Completing after the read keeps a
    // stored id and replaces only an empty one.
    auto component = type->blank();
    type->read(json, *component);
    if (type->complete != nullptr) {
        type->complete(json, *component);
    }
    return component;
}

Json writeComponent(const Component& component) {
    return component.componentType().write(component);
}

} // namespace zantu
