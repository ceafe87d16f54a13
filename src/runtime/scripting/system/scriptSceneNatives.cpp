/*
 * Gives scripts read access to the active scene and its entities, and applies the field changes
 * they send back. Reads are snapshots: live data is turned into JSON text and parsed into fresh
 * script values, so editing a result leaves the scene as it was. A change comes back as entity id,
 * field name and JSON text, which is decoded and passed to `writeEntityField` to be checked for
 * type and stored. Reading a missing entity throws, while writing to one is quietly dropped.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/nativeValues_private.h"

#include "engine/live/LiveScene.h"
#include "shared/types/components/component.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <vector>

namespace zantu::runtime {

using js::JsCall;
using js::JsValue;
using namespace natives;

void ScriptSystem::addGameServiceNatives(JsValue& natives) {
    // The active scene's own fields, read from the live scene on every access.
    define(natives, "sceneInfo", [this](const JsCall& call) -> JsValue {
        const std::string field = text(call.argument(0));
        LiveScene& scene = *m_setup.scene;
        if (field == "id") {
            return m_context.string(scene.id());
        }
        if (field == "name") {
            return m_context.string(scene.name());
        }
        if (field == "schemaVersion") {
            return m_context.number(scene.data().schemaVersion);
        }
        if (field == "settings") {
            const auto& settings = scene.data().settings;
            return settings ? m_context.parseJson(toJson(*settings).dump()) : JsValue{};
        }
        if (field == "roots") {
            std::vector<JsValue> ids;
            for (const std::string& id : scene.rootEntityIds()) {
                ids.push_back(m_context.string(id));
            }
            return m_context.array(ids);
        }
        throw js::JsThrow("The active scene has no field " + field);
    });
    define(natives, "entityRead", [this](const JsCall& call) -> JsValue {
        const EntityData* entity = m_setup.scene->find(text(call.argument(0)));
        if (entity == nullptr) {
            throw RuntimeError("Runtime entity " + text(call.argument(0)) + " no longer exists");
        }
        return m_context.parseJson(toJson(*entity).dump());
    });
    define(
        natives, "entityWrite",
        [this](const JsCall& call) -> JsValue {
            writeEntityField(text(call.argument(0)), text(call.argument(1)),
                             scriptJson(text(call.argument(2))));
            return JsValue{};
        },
        true);
}

void ScriptSystem::writeEntityField(const std::string& entityId, const std::string& field, const Json& value) {
    EntityData* entity = m_setup.scene->find(entityId);
    if (entity == nullptr) {
        return; // removed since the write; nothing left to change
    }
    RuntimeEntity view = this->view(entityId);
    // Name and tags are assigned to the record directly, while layer and enabled go through the
    // view's setters. A value of the wrong JSON type, or an unknown field, matches no branch and
    // is ignored.
    if (field == "name" && value.is_string()) {
        entity->name = value.get<std::string>();
    } else if (field == "layer" && value.is_string()) {
        view.setLayer(value.get<std::string>());
    } else if (field == "enabled" && value.is_boolean()) {
        view.setActive(value.get<bool>());
    } else if (field == "tags" && value.is_array()) {
        // The new list replaces the old one whole, minus entries that are not strings: ["a", 3,
        // "b"] is stored as a and b.
        std::vector<std::string> tags;
        for (const Json& tag : value) {
            if (tag.is_string()) {
                tags.push_back(tag.get<std::string>());
            }
        }
        entity->tags = std::move(tags);
    } else if (field == "components" && value.is_array()) {
        // Components are matched by position and type and changed in place; adding and removing go through the
        // entity's methods, which keep the scene's bookkeeping.
        const std::size_t count = std::min(value.size(), entity->components.size());
        // With three components sent and two on the entity, only the first two are compared.
        for (std::size_t i = 0; i < count; ++i) {
            const Json& stored = value[i];
            const ComponentPtr& component = entity->components[i];
            if (!component || !stored.is_object()) {
                continue;
            }
            const auto type = stored.find("type");
            // A component whose JSON already equals the sent one is skipped, so resending the
            // whole list reports no structure change for bodies that stayed the same.
            if (type == stored.end() || !type->is_string() ||
                type->get<std::string>() != component->componentType().name || writeComponent(*component) == stored) {
                continue;
            }
            Component& live = LiveScene::mutableComponent(component);
            live.componentType().read(stored, live);
            // Tested after the read, so it judges the component by its new values.
            if (shapesBodies(live)) {
                m_setup.structureChanged();
            }
        }
    }
}

} // namespace zantu::runtime
