#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/scriptModules.h"

#include "engine/live/LiveScene.h"
#include "physics/Physics2DApi.h"
#include "runtime/core/RuntimeTime.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zantu::runtime {

namespace {

using js::JsCall;
using js::JsValue;

constexpr std::size_t kSlotSize = 8;
constexpr std::size_t kInitialSlots = 256;

std::string text(const JsValue& value) {
    return value.toString();
}

double number(const JsValue& value) {
    return value.toNumber();
}

Json jsonOf(const JsValue& value) {
    const auto json = value.toJson();
    if (!json) {
        return nullptr;
    }
    return Json::parse(*json, nullptr, false);
}

Json pair(zantu::Vector2 value) {
    return Json::array({value.x, value.y});
}

} // namespace

RuntimeEntity ScriptSystem::view(const std::string& entityId) const {
    return RuntimeEntity(m_setup.scene, entityId, m_hooks);
}

// ---- the shared transform buffer -----------------------------------------------------------------------------

int ScriptSystem::slotOf(const std::string& entityId) {
    const auto found = m_slotIndex.find(entityId);
    if (found != m_slotIndex.end()) {
        return found->second;
    }
    // Slot 0 is the header (the epoch); a slot is never handed to another entity, so a stale view cannot
    // read someone else's transform.
    if ((m_slots.size() + 2) * kSlotSize > m_capacity) {
        growBuffer();
    }
    m_slots.push_back(Slot{entityId, nullptr, nullptr, 0, ~std::uint64_t{0}});
    const int slot = static_cast<int>(m_slots.size());
    m_slotIndex.emplace(entityId, slot);
    m_data[slot * kSlotSize + 5] = -1;
    return slot;
}

void ScriptSystem::growBuffer() {
    const std::size_t capacity = std::max(kInitialSlots * kSlotSize, m_capacity * 2);
    double* data = nullptr;
    JsValue buffer = m_context.sharedFloat64Array(capacity, data);
    if (data == nullptr) {
        throw RuntimeError("Out of memory for transform views");
    }
    if (m_data != nullptr) {
        std::copy(m_data, m_data + m_capacity, data);
    }
    m_data = data;
    m_capacity = capacity;
    m_buffer = buffer;
    if (!m_onBufferReplaced.isEmpty()) {
        m_onBufferReplaced.call(std::array{m_buffer});
    }
}

bool ScriptSystem::resolve(Slot& slot) {
    const LiveScene& scene = *m_setup.scene;
    if (slot.version == scene.structureVersion() && slot.entity &&
        slot.transformIndex < slot.entity->components.size() &&
        slot.entity->components[slot.transformIndex].get() == slot.transform) {
        return true;
    }
    slot.entity.reset();
    slot.transform = nullptr;
    slot.version = scene.structureVersion();
    const auto index = scene.data().indexOf(slot.entityId);
    if (!index) {
        return false;
    }
    slot.entity = scene.data().entities[*index];
    for (std::size_t i = 0; i < slot.entity->components.size(); ++i) {
        if (componentAs<TransformComponent>(slot.entity->components[i].get()) != nullptr) {
            slot.transform = slot.entity->components[i].get();
            slot.transformIndex = i;
            return true;
        }
    }
    return false;
}

namespace {

/// Writes an entity's world transform into its slot's cells.
void writeCells(double* cell, const WorldTransform& world, double epoch, bool hasChildren) {
    cell[0] = world.position.x;
    cell[1] = world.position.y;
    cell[2] = world.rotation;
    cell[3] = world.scale.x;
    cell[4] = world.scale.y;
    cell[5] = epoch;
    cell[6] = 0;
    cell[7] = hasChildren ? 1 : 0;
}

WorldTransform worldOf(const LiveScene& scene, const EntityData& entity, const TransformComponent& transform) {
    if (!entity.parentId) {
        return {transform.position, transform.rotation, transform.scale};
    }
    return liveWorldTransform(scene, entity);
}

/// subtreeHasLiveCollider without its subtree walk for the common case of an entity without children.
bool hasLiveCollider(const LiveScene& scene, const EntityData& entity) {
    if (!entity.children.empty()) {
        return subtreeHasLiveCollider(scene, entity.id);
    }
    if (!entity.enabled) {
        return false;
    }
    bool collider = false;
    for (const ComponentPtr& component : entity.components) {
        const std::string_view type = component->type();
        if (type == "Rigidbody2D" && !component->enabled) {
            return false;
        }
        collider = collider || (component->enabled && type.size() >= 10 && type.substr(type.size() - 10) == "Collider2D");
    }
    return collider;
}

} // namespace

void ScriptSystem::refreshSlots() {
    const LiveScene& scene = *m_setup.scene;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (!resolve(slot)) {
            continue; // left stale: reading it reports why
        }
        const auto& transform = static_cast<const TransformComponent&>(*slot.transform);
        writeCells(m_data + (i + 1) * kSlotSize, worldOf(scene, *slot.entity, transform), m_data[0],
                   !slot.entity->children.empty());
    }
}

void ScriptSystem::loadSlot(int slot) {
    Slot& entry = m_slots.at(static_cast<std::size_t>(slot) - 1);
    if (!resolve(entry)) {
        // The entity view explains what is missing.
        view(entry.entityId).transform().world();
        throw RuntimeError("Runtime entity " + entry.entityId + " no longer exists");
    }
    const auto& transform = static_cast<const TransformComponent&>(*entry.transform);
    writeCells(m_data + static_cast<std::size_t>(slot) * kSlotSize, worldOf(*m_setup.scene, *entry.entity, transform),
               m_data[0], !entry.entity->children.empty());
}

void ScriptSystem::flushSlot(int slot) {
    double* cell = m_data + static_cast<std::size_t>(slot) * kSlotSize;
    const int dirty = static_cast<int>(cell[6]);
    cell[6] = 0;
    if (dirty == 0) {
        return;
    }
    Slot& entry = m_slots.at(static_cast<std::size_t>(slot) - 1);
    if (!resolve(entry)) {
        return;
    }
    if (!entry.entity->parentId) {
        // A scene root: its world values are its record's values.
        auto& transform = static_cast<TransformComponent&>(LiveScene::mutableComponent(entry.entity->components[entry.transformIndex]));
        if ((dirty & 1) != 0) {
            transform.position = {cell[0], cell[1]};
        }
        if ((dirty & 2) != 0) {
            transform.rotation = cell[2];
        }
        if ((dirty & 4) != 0) {
            transform.scale = {cell[3], cell[4]};
        }
        if (m_setup.structureChanged && hasLiveCollider(*m_setup.scene, *entry.entity)) {
            m_setup.structureChanged();
        }
    } else {
        RuntimeTransform transform = view(entry.entityId).transform();
        if ((dirty & 1) != 0) {
            transform.setPosition({cell[0], cell[1]});
        }
        if ((dirty & 2) != 0) {
            transform.setRotation(cell[2]);
        }
        if ((dirty & 4) != 0) {
            transform.setScale({cell[3], cell[4]});
        }
    }
    if (cell[7] != 0) {
        // Children moved with it: every world value read before is out of date.
        m_data[0] += 1;
    }
}

void ScriptSystem::flushAllSlots() {
    for (std::size_t slot = 1; slot <= m_slots.size(); ++slot) {
        try {
            flushSlot(static_cast<int>(slot));
        } catch (const std::exception&) {
            // An entity that lost its Transform keeps nothing to write back to.
        }
    }
}

// ---- modules ---------------------------------------------------------------------------------------------------

JsValue ScriptSystem::moduleFunction(const std::string& assetId) {
    const auto cached = m_moduleFunctions.find(assetId);
    if (cached != m_moduleFunctions.end()) {
        return cached->second;
    }
    const AssetData* asset = findAsset(assetId);
    if (asset == nullptr || !asset->compiledSource) {
        throw js::JsThrow("Script " + assetId + " has not compiled");
    }
    // Wrapping on the first line keeps the module's line numbers exact.
    std::string source =
        "(function (module, exports, require, __filename, __dirname, Script, Input, SceneManager, instantiate, "
        "destroy, console) {";
    source += std::string_view(*asset->compiledSource);
    source += "\n})";
    const js::JsResult result = m_context.evaluate(source, scripting::scriptSourceUrl(asset->name));
    if (!result) {
        if (result.error->timedOut) {
            throw js::JsThrow(result.error->message);
        }
        throw js::JsThrow(result.error->message);
    }
    m_moduleFunctions.emplace(assetId, result.value);
    return result.value;
}

// ---- the native bindings -------------------------------------------------------------------------------------

JsValue ScriptSystem::makeNatives() {
    JsValue natives = m_context.object();
    // Natives that may move entities start a new epoch, so transform views read the scene again.
    auto def = [&](const char* name, std::function<JsValue(const JsCall&)> body, bool moves = false) {
        natives.setProperty(name, m_context.function(name, [this, body = std::move(body), moves](const JsCall& call) {
            JsValue result = body(call);
            if (moves && m_data != nullptr) {
                m_data[0] += 1;
            }
            return result;
        }));
    };
    const js::JsContext& cx = m_context;
    auto json = [&cx](const Json& value) { return cx.parseJson(value.dump()); };
    auto entityOf = [this](const JsValue& id) { return view(text(id)); };

    // Logs and reports.
    def("log", [this](const JsCall& call) {
        const int level = static_cast<int>(number(call.argument(0)));
        const RuntimeLogLevel logLevel = level == 2   ? RuntimeLogLevel::Error
                                         : level == 1 ? RuntimeLogLevel::Warning
                                                      : RuntimeLogLevel::Info;
        std::optional<ScriptSourceLocation> location;
        if (call.argument(2).isString()) {
            if (const AssetData* asset = findAsset(text(call.argument(2)))) {
                location = locationOf(asset, text(call.argument(3)), std::nullopt);
            }
        }
        log(logLevel, text(call.argument(1)), location);
        return JsValue{};
    });
    def("report", [this](const JsCall& call) {
        const std::string method = text(call.argument(2));
        std::optional<ScriptSourceLocation> location;
        if (call.argument(0).isString()) {
            if (const AssetData* asset = findAsset(text(call.argument(0)))) {
                location = locationOf(asset, text(call.argument(4)), method);
            }
        }
        log(RuntimeLogLevel::Error, text(call.argument(1)) + "." + method + "(): " + text(call.argument(3)),
            location);
        return JsValue{};
    });

    // Transforms.
    growBuffer();
    def("transformBuffer", [this](const JsCall&) { return m_buffer; });
    def("onBufferReplaced", [this](const JsCall& call) {
        m_onBufferReplaced = call.argument(0);
        return JsValue{};
    });
    def("slotOf", [this](const JsCall& call) { return m_context.number(slotOf(text(call.argument(0)))); });
    def("loadSlot", [this](const JsCall& call) {
        loadSlot(static_cast<int>(number(call.argument(0))));
        return JsValue{};
    });
    def("flushSlots", [this](const JsCall& call) {
        const JsValue& list = call.argument(0);
        const double count = number(list.property("length"));
        if (count > 16) {
            flushAllSlots();
        } else {
            for (unsigned i = 0; i < count; ++i) {
                const int slot = static_cast<int>(number(list.at(i)));
                if (slot >= 1 && static_cast<std::size_t>(slot) <= m_slots.size()) {
                    try {
                        flushSlot(slot);
                    } catch (const std::exception&) {
                        // Nothing to write back to.
                    }
                }
            }
        }
        return JsValue{};
    });
    def("transformGet", [this, json](const JsCall& call) {
        const RuntimeTransform transform = view(text(call.argument(0))).transform();
        const std::string field = text(call.argument(1));
        if (field == "localPosition") {
            return json(pair(transform.localPosition().value()));
        }
        if (field == "localScale") {
            return json(pair(transform.localScale().value()));
        }
        return json(Json::array({transform.localRotation(), 0}));
    });
    def(
        "transformSet",
        [this](const JsCall& call) {
            RuntimeTransform transform = view(text(call.argument(0))).transform();
            const std::string field = text(call.argument(1));
            const zantu::Vector2 value{number(call.argument(2)), number(call.argument(3))};
            if (field == "localPosition") {
                transform.setLocalPosition(value);
            } else if (field == "localScale") {
                transform.setLocalScale(value);
            } else {
                transform.setLocalRotation(value.x);
            }
            return JsValue{};
        },
        true);
    def("transformParent", [this](const JsCall& call) {
        const auto parent = view(text(call.argument(0))).transform().parent();
        return parent ? m_context.string(parent->entityId()) : m_context.null();
    });
    def(
        "transformCall",
        [this, json](const JsCall& call) {
            RuntimeTransform transform = view(text(call.argument(0))).transform();
            const std::string op = text(call.argument(1));
            const zantu::Vector2 value{number(call.argument(2)), number(call.argument(3))};
            if (op == "translate") {
                transform.translate(value, call.argument(4).toBoolean());
            } else if (op == "rotate") {
                transform.rotate(value.x);
            } else if (op == "lookAt") {
                transform.lookAt(value);
            } else if (op == "localToWorld") {
                return json(pair(transform.localToWorld(value)));
            } else if (op == "worldToLocal") {
                return json(pair(transform.worldToLocal(value)));
            }
            return JsValue{};
        },
        true);

    // Entities.
    def("entityExists", [this](const JsCall& call) {
        return m_context.boolean(m_setup.scene->contains(text(call.argument(0))));
    });
    def("entityCheck", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).name();
        return JsValue{};
    });
    def("entityName", [this](const JsCall& call) {
        // Reports name entities that may be gone already; their id stands in.
        const std::string id = text(call.argument(0));
        const EntityData* entity = m_setup.scene->find(id);
        return m_context.string(entity != nullptr ? entity->name : id);
    });
    def("entityStrictName", [this, entityOf](const JsCall& call) {
        return m_context.string(entityOf(call.argument(0)).name());
    });
    def("entityEnabled", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).enabled());
    });
    def(
        "entitySetActive",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).setActive(call.argument(1).toBoolean());
            return JsValue{};
        },
        true);
    def("entityParent", [this, entityOf](const JsCall& call) {
        const auto parent = entityOf(call.argument(0)).parent();
        return parent ? m_context.string(parent->id()) : m_context.null();
    });
    def("entityChildren", [this, entityOf](const JsCall& call) {
        std::vector<JsValue> ids;
        for (const RuntimeEntity& child : entityOf(call.argument(0)).children()) {
            ids.push_back(m_context.string(child.id()));
        }
        return m_context.array(ids);
    });
    def("entityLayer", [this, entityOf](const JsCall& call) {
        return m_context.string(entityOf(call.argument(0)).layer());
    });
    def(
        "entitySetLayer",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).setLayer(text(call.argument(1)));
            return JsValue{};
        },
        true);
    def("entityTags", [json, entityOf](const JsCall& call) { return json(entityOf(call.argument(0)).tags()); });
    def("entityAddTag", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).addTag(text(call.argument(1)));
        return JsValue{};
    });
    def("entityRemoveTag", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).removeTag(text(call.argument(1)));
        return JsValue{};
    });
    def("entityHasTag", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).hasTag(text(call.argument(1))));
    });
    def("entityHasAnimator", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).animator().has_value());
    });
    def("entityHasComponent", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).hasComponent(text(call.argument(1))));
    });
    def("componentIds", [this, entityOf](const JsCall& call) {
        const RuntimeEntity entity = entityOf(call.argument(0));
        std::optional<std::string> type;
        if (call.argument(1).isString()) {
            type = text(call.argument(1));
        }
        const EntityData* record = m_setup.scene->find(entity.id());
        std::vector<JsValue> keys;
        entity.name(); // throws for a removed entity
        for (std::size_t i = 0; record != nullptr && i < record->components.size(); ++i) {
            const Component& component = *record->components[i];
            if (!type || component.type() == *type) {
                // Components without an instance id are named by position.
                keys.push_back(m_context.string(component.id.empty() ? "#" + std::to_string(i) : component.id));
            }
        }
        return m_context.array(keys);
    });
    auto findComponent = [this](const JsValue& entityId, const JsValue& key) -> Component* {
        EntityData* record = m_setup.scene->find(text(entityId));
        if (record == nullptr) {
            throw RuntimeError("Runtime entity " + text(entityId) + " no longer exists");
        }
        const std::string name = text(key);
        for (std::size_t i = 0; i < record->components.size(); ++i) {
            const ComponentPtr& component = record->components[i];
            if ((!component->id.empty() && component->id == name) || name == "#" + std::to_string(i)) {
                return &LiveScene::mutableComponent(component);
            }
        }
        return nullptr;
    };
    def("componentRead", [json, findComponent, this](const JsCall& call) {
        const Component* component = findComponent(call.argument(0), call.argument(1));
        return component != nullptr ? json(writeComponent(*component)) : m_context.null();
    });
    def(
        "componentWrite",
        [findComponent, this](const JsCall& call) {
            Component* component = findComponent(call.argument(0), call.argument(1));
            if (component == nullptr) {
                return JsValue{};
            }
            Json record = writeComponent(*component);
            record[text(call.argument(2))] = Json::parse(text(call.argument(3)), nullptr, false);
            component->componentType().read(record, *component);
            m_setup.structureChanged();
            return JsValue{};
        },
        true);
    def("entitySetText", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).setText(text(call.argument(1)));
        return JsValue{};
    });
    def(
        "entityAddComponent",
        [entityOf](const JsCall& call) {
            const Json stored = Json::parse(text(call.argument(1)), nullptr, false);
            const ComponentPtr component = readComponent(stored);
            if (!component) {
                throw RuntimeError("Not a component");
            }
            entityOf(call.argument(0)).addComponent(*component);
            return JsValue{};
        },
        true);
    def(
        "entityRemoveComponent",
        [entityOf](const JsCall& call) {
            std::optional<std::string> id;
            if (call.argument(2).isString()) {
                id = text(call.argument(2));
            }
            entityOf(call.argument(0)).removeComponent(text(call.argument(1)), id);
            return JsValue{};
        },
        true);
    def(
        "entitySetParent",
        [this, entityOf](const JsCall& call) {
            RuntimeEntity entity = entityOf(call.argument(0));
            if (call.argument(1).isString()) {
                const RuntimeEntity parent = view(text(call.argument(1)));
                entity.setParent(&parent);
            } else {
                entity.setParent(nullptr);
            }
            return JsValue{};
        },
        true);
    def(
        "entityRemoveChild",
        [this, entityOf](const JsCall& call) {
            entityOf(call.argument(0)).removeChild(view(text(call.argument(1))));
            return JsValue{};
        },
        true);
    def(
        "entityDestroy",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).destroy();
            return JsValue{};
        },
        true);
    def(
        "entityClone",
        [this, entityOf](const JsCall& call) { return m_context.string(entityOf(call.argument(0)).clone().id()); },
        true);
    def(
        "entityInstantiate",
        [this, entityOf](const JsCall& call) {
            RuntimeEntity from = entityOf(call.argument(0));
            const Json templ = Json::parse(text(call.argument(1)), nullptr, false);
            const Json options = Json::parse(text(call.argument(2)), nullptr, false);
            InstantiateOptions placed;
            std::optional<RuntimeEntity> parent;
            if (options.is_object()) {
                if (const auto p = options.find("position"); p != options.end() && p->is_object()) {
                    placed.position = zantu::Vector2{p->value("x", 0.0), p->value("y", 0.0)};
                }
                if (const auto r = options.find("rotation"); r != options.end() && r->is_number()) {
                    placed.rotation = r->get<double>();
                }
                if (const auto p = options.find("parent"); p != options.end() && p->is_string()) {
                    parent = view(p->get<std::string>());
                    placed.parent = &*parent;
                }
            }
            if (!templ.is_object()) {
                throw RuntimeError("instantiate needs an entity record or a prefab");
            }
            if (templ.contains("rootEntityId") && templ.contains("entities")) {
                PrefabData prefab;
                readJson(templ, prefab);
                return m_context.string(from.instantiate(prefab, placed).id());
            }
            EntityData entity;
            readJson(templ, entity);
            return m_context.string(from.instantiate(entity, placed).id());
        },
        true);
    def("entitySetVelocity", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).setVelocity(number(call.argument(1)), number(call.argument(2)));
        return JsValue{};
    });
    def("entityGetVelocity", [json, entityOf](const JsCall& call) {
        return json(pair(entityOf(call.argument(0)).getVelocity()));
    });
    def(
        "entityTeleport",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).teleport(number(call.argument(1)), number(call.argument(2)));
            return JsValue{};
        },
        true);
    def("entityPlayAudio", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).playAudio();
        return JsValue{};
    });
    def("entityPlayAnimation", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).playAnimation(text(call.argument(1)));
        return JsValue{};
    });
    def("entityStopAnimation", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).stopAnimation();
        return JsValue{};
    });

    // Colliders.
    auto colliderOf = [this](const JsCall& call) {
        auto materials = [this](std::string_view assetId) -> std::optional<PhysicsMaterial2D> {
            const AssetData* asset = findAsset(assetId);
            if (asset != nullptr && asset->physicsMaterial) {
                return *asset->physicsMaterial;
            }
            return std::nullopt;
        };
        Collider2D collider(*m_setup.scene, text(call.argument(0)), text(call.argument(1)), m_setup.structureChanged,
                            materials);
        if (!collider.exists()) {
            throw RuntimeError("Collider " + text(call.argument(1)) + " no longer exists");
        }
        return collider;
    };
    def("colliderGet", [this, json, colliderOf](const JsCall& call) {
        const Collider2D collider = colliderOf(call);
        const std::string field = text(call.argument(2));
        if (field == "name") {
            return m_context.string(collider.name());
        }
        if (field == "enabled") {
            return m_context.boolean(collider.enabled());
        }
        if (field == "isTrigger") {
            return m_context.boolean(collider.isTrigger());
        }
        if (field == "oneWay") {
            return m_context.boolean(collider.oneWay());
        }
        if (field == "layer") {
            return m_context.string(collider.layer());
        }
        if (field == "material") {
            const auto material = collider.material();
            return material ? json(toJson(*material)) : m_context.null();
        }
        if (field == "oneWayDirection") {
            return json(pair(collider.oneWayDirection()));
        }
        if (field == "offset") {
            return json(pair(collider.offset()));
        }
        return m_context.number(collider.oneWayTolerance());
    });
    def(
        "colliderSet",
        [colliderOf](const JsCall& call) {
            Collider2D collider = colliderOf(call);
            const std::string field = text(call.argument(2));
            const Json value = Json::parse(text(call.argument(3)), nullptr, false);
            auto vec = [&value] { return zantu::Vector2{value.value("x", 0.0), value.value("y", 0.0)}; };
            if (field == "name" && value.is_string()) {
                collider.setName(value.get<std::string>());
            } else if (field == "enabled" && value.is_boolean()) {
                collider.setEnabled(value.get<bool>());
            } else if (field == "isTrigger" && value.is_boolean()) {
                collider.setIsTrigger(value.get<bool>());
            } else if (field == "oneWay" && value.is_boolean()) {
                collider.setOneWay(value.get<bool>());
            } else if (field == "layer" && value.is_string()) {
                collider.setLayer(value.get<std::string>());
            } else if (field == "material") {
                if (value.is_object()) {
                    PhysicsMaterial2D material;
                    readJson(value, material);
                    collider.setMaterial(material);
                } else {
                    collider.setMaterial(value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt);
                }
            } else if (field == "oneWayDirection" && value.is_object()) {
                collider.setOneWayDirection(vec());
            } else if (field == "offset" && value.is_object()) {
                collider.setOffset(vec());
            } else if (field == "oneWayTolerance" && value.is_number()) {
                collider.setOneWayTolerance(value.get<double>());
            }
            return JsValue{};
        },
        true);
    def("colliderQuery", [this, json, colliderOf](const JsCall& call) {
        const Collider2D collider = colliderOf(call);
        const std::string op = text(call.argument(2));
        const zantu::Vector2 point{number(call.argument(3)), number(call.argument(4))};
        if (op == "containsPoint") {
            return m_context.boolean(collider.containsPoint(point));
        }
        if (op == "getBounds") {
            const Bounds2D bounds = collider.getBounds();
            return json(Json::array({bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y}));
        }
        return json(pair(collider.getClosestPoint(point)));
    });

    // Animators.
    def("animator", [this, json, entityOf](const JsCall& call) -> JsValue {
        auto animator = entityOf(call.argument(0)).animator();
        if (!animator) {
            throw RuntimeError("The entity has no Animator");
        }
        const std::string op = text(call.argument(1));
        const std::string name = text(call.argument(2));
        const JsValue& value = call.argument(3);
        auto optionalText = [this](const std::optional<std::string>& v) {
            return v ? m_context.string(*v) : m_context.null();
        };
        if (op == "play") animator->play(name);
        else if (op == "playClip") animator->playClip(std::string_view(name));
        else if (op == "pause") animator->pause();
        else if (op == "resume") animator->resume();
        else if (op == "stop") animator->stop();
        else if (op == "setBool") animator->setBool(name, value.toBoolean());
        else if (op == "setFloat") animator->setFloat(name, value.toNumber());
        else if (op == "setInteger") animator->setInteger(name, value.toNumber());
        else if (op == "setTrigger") animator->setTrigger(name);
        else if (op == "resetTrigger") animator->resetTrigger(name);
        else if (op == "getBool") return m_context.boolean(animator->getBool(name));
        else if (op == "getFloat") return m_context.number(animator->getFloat(name));
        else if (op == "getInteger") return m_context.number(animator->getInteger(name));
        else if (op == "hasState") return m_context.boolean(animator->hasState(name));
        else if (op == "hasAnimation") return m_context.boolean(animator->hasAnimation(name));
        else if (op == "speed") return m_context.number(animator->speed());
        else if (op == "setSpeed") animator->setSpeed(call.argument(2).toNumber());
        else if (op == "currentState") return optionalText(animator->currentState());
        else if (op == "currentAnimation") return optionalText(animator->currentAnimation());
        else if (op == "normalizedTime") return m_context.number(animator->normalizedTime());
        else if (op == "isPlaying") return m_context.boolean(animator->isPlaying());
        return JsValue{};
    });
    def("animatorOnComplete", [this, entityOf](const JsCall& call) {
        auto animator = entityOf(call.argument(0)).animator();
        if (!animator) {
            throw RuntimeError("The entity has no Animator");
        }
        const std::string name = text(call.argument(1));
        const JsValue callback = call.argument(2);
        const std::string owner = text(call.argument(3));
        const std::uint64_t handle = m_nextCallback++;
        const JsValue ownerValue = m_context.string(owner);
        auto unsubscribe = animator->onComplete(
            name,
            [this, callback, ownerValue, name] {
                if (!m_destroyed) {
                    enter(m_animationComplete, std::array{ownerValue, callback, m_context.string(name)});
                }
            },
            owner);
        m_animatorCallbacks.emplace(handle, std::make_pair(owner, std::move(unsubscribe)));
        return m_context.number(static_cast<double>(handle));
    });
    def("animatorCancel", [this](const JsCall& call) {
        const auto found = m_animatorCallbacks.find(static_cast<std::uint64_t>(number(call.argument(0))));
        if (found != m_animatorCallbacks.end()) {
            auto unsubscribe = std::move(found->second.second);
            m_animatorCallbacks.erase(found);
            if (unsubscribe) {
                unsubscribe();
            }
        }
        return JsValue{};
    });
    def("dropAnimatorCallbacks", [this](const JsCall& call) {
        const std::string owner = text(call.argument(0));
        for (auto it = m_animatorCallbacks.begin(); it != m_animatorCallbacks.end();) {
            if (it->second.first == owner) {
                auto unsubscribe = std::move(it->second.second);
                it = m_animatorCallbacks.erase(it);
                if (unsubscribe) {
                    unsubscribe();
                }
            } else {
                ++it;
            }
        }
        return JsValue{};
    });

    // Scene queries.
    auto layerMatches = [](const EntityData& entity, const Json& mask) {
        if (!mask.is_array()) {
            return true;
        }
        const std::string layer = entity.layer && !entity.layer->empty() ? *entity.layer : "Default";
        for (const Json& name : mask) {
            if (name == "*" || name == layer) {
                return true;
            }
        }
        return false;
    };
    def("sceneEntityIds", [this, layerMatches](const JsCall& call) {
        const Json mask = jsonOf(call.argument(0));
        std::vector<JsValue> ids;
        const LiveScene& scene = *m_setup.scene;
        for (std::size_t i = 0; i < scene.size(); ++i) {
            if (layerMatches(scene.at(i), mask)) {
                ids.push_back(m_context.string(scene.at(i).id));
            }
        }
        return m_context.array(ids);
    });
    def("sceneFind", [this, layerMatches](const JsCall& call) {
        const std::string by = text(call.argument(0));
        const std::string value = text(call.argument(1));
        const Json mask = jsonOf(call.argument(2));
        const bool all = call.argument(3).toBoolean();
        std::vector<JsValue> ids;
        const LiveScene& scene = *m_setup.scene;
        for (std::size_t i = 0; i < scene.size() && (all || ids.empty()); ++i) {
            const EntityData& entity = scene.at(i);
            bool match = false;
            if (by == "name") {
                match = entity.name == value;
            } else if (by == "id") {
                match = entity.id == value;
            } else if (by == "tag") {
                match = layerMatches(entity, mask) && entity.tags &&
                        std::find(entity.tags->begin(), entity.tags->end(), value) != entity.tags->end();
            } else {
                match = layerMatches(entity, mask) &&
                        std::any_of(entity.components.begin(), entity.components.end(),
                                    [&](const ComponentPtr& c) { return c->type() == value; });
            }
            if (match) {
                ids.push_back(m_context.string(entity.id));
            }
        }
        return m_context.array(ids);
    });

    // Physics queries.
    def("physics", [this, json](const JsCall& call) {
        PhysicsWorld* world = m_setup.physics.world();
        const std::string op = text(call.argument(0));
        if (world == nullptr) {
            return m_context.array();
        }
        const Physics2DApi api(*world, *m_setup.scene, m_setup.structureChanged);
        auto vec = [](const JsValue& v) { return zantu::Vector2{number(v.at(0)), number(v.at(1))}; };
        const zantu::Vector2 a = vec(call.argument(1));
        const Json options = Json::parse(text(call.argument(4)), nullptr, false);
        auto base = [&options](PhysicsQueryOptions& o) {
            if (options.contains("layerMask") && options["layerMask"].is_array()) {
                o.layerMask = options["layerMask"].get<std::vector<std::string>>();
            }
            o.includeTriggers = options.value("includeTriggers", false);
        };
        RaycastOptions ray;
        base(ray);
        if (options.contains("distance") && options["distance"].is_number()) {
            ray.distance = options["distance"].get<double>();
        }
        ShapeCastOptions shape;
        static_cast<RaycastOptions&>(shape) = ray;
        if (options.contains("rotation") && options["rotation"].is_number()) {
            shape.rotation = options["rotation"].get<double>();
        }
        Json hits = Json::array();
        auto addHit = [&hits](const std::optional<RaycastHit2D>& hit) {
            if (hit) {
                hits.push_back({{"entityId", hit->entityId},
                                {"colliderId", hit->collider.id()},
                                {"point", pair(hit->point)},
                                {"normal", pair(hit->normal)},
                                {"distance", hit->distance}});
            }
        };
        auto addColliders = [&hits](const std::vector<Collider2D>& colliders) {
            for (const Collider2D& collider : colliders) {
                hits.push_back({{"entityId", collider.entityId()}, {"colliderId", collider.id()}});
            }
        };
        if (op == "raycast") {
            addHit(api.raycast(a, vec(call.argument(2)), ray));
        } else if (op == "raycastAll") {
            for (const RaycastHit2D& hit : api.raycastAll(a, vec(call.argument(2)), ray)) {
                addHit(hit);
            }
        } else if (op == "linecast") {
            PhysicsQueryOptions plain;
            base(plain);
            addHit(api.linecast(a, vec(call.argument(2)), plain));
        } else if (op == "circleCast") {
            addHit(api.circleCast(a, number(call.argument(3)), vec(call.argument(2)), shape));
        } else if (op == "boxCast") {
            addHit(api.boxCast(a, vec(call.argument(3)), vec(call.argument(2)), shape));
        } else if (op == "capsuleCast") {
            addHit(api.capsuleCast(a, vec(call.argument(3)), vec(call.argument(2)), shape));
        } else if (op == "overlapPoint") {
            PhysicsQueryOptions plain;
            base(plain);
            addColliders(api.overlapPoint(a, plain));
        } else if (op == "overlapCircle") {
            PhysicsQueryOptions plain;
            base(plain);
            addColliders(api.overlapCircle(a, number(call.argument(3)), plain));
        } else if (op == "overlapBox") {
            BoxQueryOptions box;
            base(box);
            if (options.contains("rotation") && options["rotation"].is_number()) {
                box.rotation = options["rotation"].get<double>();
            }
            addColliders(api.overlapBox(a, vec(call.argument(3)), box));
        } else if (op == "overlapCapsule") {
            CapsuleQueryOptions capsule;
            base(capsule);
            if (options.contains("rotation") && options["rotation"].is_number()) {
                capsule.rotation = options["rotation"].get<double>();
            }
            if (options.contains("direction") && options["direction"].is_string()) {
                capsule.direction = options["direction"].get<std::string>();
            }
            addColliders(api.overlapCapsule(a, vec(call.argument(3)), capsule));
        }
        return json(hits);
    });

    // Input, time, scenes and the game.
    def("input", [this, json](const JsCall& call) -> JsValue {
        InputManager* input = m_setup.input.manager();
        const std::string op = text(call.argument(0));
        const JsValue& a = call.argument(1);
        const JsValue& b = call.argument(2);
        if (input == nullptr) {
            if (op == "getAxis" || op == "getAxis2" || op == "getGamepadAxis") {
                return m_context.number(0);
            }
            if (op == "touches") {
                return m_context.array();
            }
            if (op == "mousePosition" || op == "mouseWorldPosition" || op == "touchStick") {
                return json(Json::array({0, 0}));
            }
            return m_context.boolean(false);
        }
        const auto slot = [&a] { return static_cast<int>(number(a)); };
        if (op == "isPressed") return m_context.boolean(input->isPressed(text(a)));
        if (op == "isJustPressed") return m_context.boolean(input->isJustPressed(text(a)));
        if (op == "isJustReleased") return m_context.boolean(input->isJustReleased(text(a)));
        if (op == "getAxis") return m_context.number(input->getAxis(text(a)));
        if (op == "getAxis2") return m_context.number(input->getAxis(text(a), text(b)));
        if (op == "mousePosition") return json(pair(input->mousePosition()));
        if (op == "mouseWorldPosition") return json(pair(input->mouseWorldPosition()));
        if (op == "touchStick") return json(pair(input->touchStick()));
        if (op == "touches") {
            Json list = Json::array();
            for (const zantu::Vector2& touch : input->touches()) {
                list.push_back(pair(touch));
            }
            return json(list);
        }
        if (op == "mouseButton") return m_context.boolean(input->mouseButton(slot()));
        if (op == "mouseButtonDown") return m_context.boolean(input->mouseButtonDown(slot()));
        if (op == "mouseButtonUp") return m_context.boolean(input->mouseButtonUp(slot()));
        if (op == "touchControl") return m_context.boolean(input->touchControl(text(a)));
        if (op == "gamepadConnected") return m_context.boolean(input->gamepadConnected(slot()));
        const int index = static_cast<int>(number(b));
        if (op == "getGamepadAxis") return m_context.number(input->getGamepadAxis(slot(), index));
        if (op == "getGamepadButton") return m_context.boolean(input->getGamepadButton(slot(), index));
        if (op == "getGamepadButtonDown") return m_context.boolean(input->getGamepadButtonDown(slot(), index));
        if (op == "getGamepadButtonUp") return m_context.boolean(input->getGamepadButtonUp(slot(), index));
        return m_context.boolean(false);
    });
    def("time", [this](const JsCall& call) {
        const RuntimeTime& time = m_setup.time;
        const std::string field = text(call.argument(0));
        double value = time.timeScale();
        if (field == "deltaTime") value = time.deltaTime();
        else if (field == "unscaledDeltaTime") value = time.unscaledDeltaTime();
        else if (field == "fixedDeltaTime") value = time.fixedDeltaTime();
        else if (field == "elapsed") value = time.elapsed();
        else if (field == "unscaledElapsed") value = time.unscaledElapsed();
        else if (field == "frameCount") value = static_cast<double>(time.frameCount());
        return m_context.number(value);
    });
    def("setTimeScale", [this](const JsCall& call) {
        m_setup.time.setTimeScale(number(call.argument(0)));
        return JsValue{};
    });
    def("sceneManager", [this, json](const JsCall& call) {
        const std::string op = text(call.argument(0));
        if (op == "load" && m_setup.loadScene) {
            m_setup.loadScene(text(call.argument(1)));
        } else if (op == "reload" && m_setup.reloadScene) {
            m_setup.reloadScene();
        } else if (op == "active") {
            return json(toJson(*m_setup.scene->snapshot()));
        }
        return JsValue{};
    });
    def("game", [this](const JsCall& call) {
        const std::string op = text(call.argument(0));
        if (op == "pause" && m_setup.pause) {
            m_setup.pause();
        } else if (op == "resume" && m_setup.resume) {
            m_setup.resume();
        } else if (op == "paused") {
            return m_context.boolean(m_setup.paused && m_setup.paused());
        }
        return JsValue{};
    });
    def("service", [this, json](const JsCall& call) -> JsValue {
        const std::string name = text(call.argument(0));
        const std::string op = text(call.argument(1));
        const Json args = Json::parse(text(call.argument(2)), nullptr, false);
        auto arg = [&args](std::size_t i) { return args.is_array() && i < args.size() ? args[i] : Json(nullptr); };
        if (name == "Save") {
            const std::string key = arg(0).is_string() ? arg(0).get<std::string>() : arg(0).dump();
            if (op == "set") {
                m_saved[key] = arg(1);
            } else if (op == "get") {
                const auto found = m_saved.find(key);
                return json(found != m_saved.end() ? found->second : arg(1));
            } else if (op == "has") {
                return m_context.boolean(m_saved.contains(key));
            } else if (op == "delete") {
                m_saved.erase(key);
            } else if (op == "clear") {
                m_saved.clear();
            } else if (op == "keys") {
                Json keys = Json::array();
                for (const auto& [k, v] : m_saved) {
                    keys.push_back(k);
                }
                return json(keys);
            }
            return JsValue{};
        }
        if (name == "Audio") {
            auto clamp01 = [](const Json& v) { return v.is_number() ? std::clamp(v.get<double>(), 0.0, 1.0) : 1.0; };
            const std::string bus = arg(0).is_string() ? arg(0).get<std::string>() : "";
            if (op == "setBusVolume") {
                m_volumes[bus] = clamp01(arg(1));
            } else if (op == "getBusVolume") {
                const auto found = m_volumes.find(bus);
                return m_context.number(found != m_volumes.end() ? found->second : 1.0);
            } else if (op == "setMasterVolume") {
                m_volumes["*master"] = clamp01(arg(0));
            } else if (op == "getMasterVolume") {
                const auto found = m_volumes.find("*master");
                return m_context.number(found != m_volumes.end() ? found->second : 1.0);
            } else if (op == "setMuted") {
                m_muted = arg(0).is_boolean() && arg(0).get<bool>();
            } else if (op == "isMuted") {
                return m_context.boolean(m_muted);
            }
            return JsValue{};
        }
        // Dialogue: no dialogue system answers here yet; nothing is active.
        if (op == "isActive") {
            return m_context.boolean(false);
        }
        if (op == "currentLineId") {
            return m_context.null();
        }
        return JsValue{};
    });
    def("navigation", [this, json](const JsCall& call) -> JsValue {
        // Path finding belongs to the navigation system; without one no cell is walkable and no path exists.
        const std::string op = text(call.argument(0));
        if (op == "worldToCell") {
            return json(Json{{"x", 0}, {"y", 0}});
        }
        if (op == "cellToWorld") {
            return json(Json::array({0, 0}));
        }
        if (op == "isWalkable") {
            return m_context.boolean(false);
        }
        return m_context.array();
    });

    // Assets, prefabs and modules.
    def("assetInfo", [this, json](const JsCall& call) {
        const AssetData* asset = findAsset(text(call.argument(0)));
        if (asset == nullptr) {
            throw RuntimeError("Script asset " + text(call.argument(0)) + " was not found");
        }
        Json info{{"id", asset->id},
                  {"name", asset->name},
                  {"compiled", asset->compiledSource.has_value()},
                  {"diagnostics", asset->diagnostics.value_or(std::vector<std::string>{})}};
        return json(info);
    });
    def("moduleFunction", [this](const JsCall& call) { return moduleFunction(text(call.argument(0))); });
    def("resolve", [this](const JsCall& call) {
        const AssetData* from = findAsset(text(call.argument(0)));
        const std::string fromName = from != nullptr ? from->name : std::string();
        try {
            return m_context.string(
                scripting::resolveScriptImport(m_setup.project.assets, fromName, text(call.argument(1))));
        } catch (const std::runtime_error& error) {
            throw js::JsThrow(error.what());
        }
    });
    def("prefabRecord", [this, json](const JsCall& call) {
        const std::string id = text(call.argument(0));
        for (const PrefabPtr& prefab : m_setup.project.prefabs) {
            if (prefab && prefab->id == id) {
                return json(toJson(*prefab));
            }
        }
        return m_context.null();
    });
    def("assetRecord", [this, json](const JsCall& call) {
        const AssetData* asset = findAsset(text(call.argument(0)));
        return asset != nullptr ? json(toJson(*asset)) : m_context.null();
    });
    return natives;
}

} // namespace zantu::runtime
