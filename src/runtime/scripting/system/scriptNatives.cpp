/*
 * Builds the object of native functions through which scripts reach logging, transforms, entities,
 * input, time, services and assets. makeNatives creates it and passes it through the add methods,
 * which register lambdas with define. A typical native turns its JsCall arguments into text and
 * numbers, opens a RuntimeEntity through view, acts on it and converts the answer back to a
 * JsValue. Structured data crosses as JSON text both ways, so each side works on its own copy.
 * Natives flagged as moving raise the epoch counter in m_data[0] after they run. moduleFunction
 * compiles script assets into callable functions and caches them by asset id.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/nativeValues_private.h"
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

using js::JsCall;
using js::JsValue;
using namespace natives;

// Makes a new handle for every call instead of keeping one, so no stored handle has to be dropped
// when an entity goes. Building it is not relied on as an existence check: entityCheck and
// componentIds read the name for that.
RuntimeEntity ScriptSystem::view(const std::string& entityId) const {
    return RuntimeEntity(m_setup.scene, entityId, m_hooks);
}

// ---- modules ---------------------------------------------------------------------------------------------------

JsValue ScriptSystem::moduleFunction(const std::string& assetId) {
    // The cache is consulted before the asset is looked up, so a cached function is returned even
    // if the asset's compiled source has changed since. New source takes effect only once the
    // entry for that id has been removed.
    const auto cached = m_moduleFunctions.find(assetId);
    if (cached != m_moduleFunctions.end()) {
        return cached->second;
    }
    const AssetData* asset = findAsset(assetId);
    // An unknown asset and one that has no compiled source end in the same error. The message uses
    // the id because there may be no asset to take a name from.
    if (asset == nullptr || !asset->compiledSource) {
        throw js::JsThrow("Script " + assetId + " has not compiled");
    }
    // Wrapping on the first line keeps the module's line numbers exact.
    std::string source =
        "(function (module, exports, require, __filename, __dirname, Script, Input, SceneManager, instantiate, "
        "destroy, console) {";
    source += std::string_view(*asset->compiledSource);
    // The newline before the closing brace matters when the source ends in a line comment: without
    // it, a last line such as "// end" would swallow the "})" and the wrapper would not parse.
    source += "\n})";
    // Evaluating the parenthesised function expression only yields the function; the module's own
    // code runs when the caller invokes it. The caller has to pass the eleven arguments in the
    // order of the parameter list above. The URL given here is the form that firstScriptFrame
    // looks for in a stack.
    const js::JsResult result = m_context.evaluate(source, scripting::scriptSourceUrl(asset->name));
    if (!result) {
        if (result.error->timedOut) {
            throw js::JsThrow(result.error->message);
        }
        throw js::JsThrow(result.error->message);
    }
    // Only a successful evaluation is stored, so a module that failed is evaluated again on the
    // next request and throws again until its source is good.
    m_moduleFunctions.emplace(assetId, result.value);
    return result.value;
}

// ---- the native bindings -------------------------------------------------------------------------------------

JsValue ScriptSystem::makeNatives() {
    // Every group writes into this one object, so native names have to be unique across the
    // groups; a name defined twice would keep the later function.
    JsValue natives = m_context.object();
    growBuffer();
    addCoreNatives(natives);
    addEntityNatives(natives);
    addWorldNatives(natives);
    addServiceNatives(natives);
    addGameServiceNatives(natives);
    return natives;
}

// Registers body under name, wrapped so that the epoch is handled in one place. The wrapper
// captures this, so the functions must not be called once the ScriptSystem is gone.
void ScriptSystem::define(JsValue& natives, const char* name, NativeBody body, bool moves) {
    // Natives that may move entities start a new epoch, so transform views read the scene again.
    natives.setProperty(name, m_context.function(name, [this, body = std::move(body), moves](const JsCall& call) {
        JsValue result = body(call);
        // Counts after body has returned, so a read that follows sees the finished move; a body
        // that throws leaves the counter as it was. The flag belongs to the native, not to what
        // one call did: transformCall with "localToWorld" moves nothing and still raises the
        // epoch, which costs a reread but cannot leave a stale value.
        if (moves && m_data != nullptr) {
            m_data[0] += 1;
        }
        return result;
    }));
}

void ScriptSystem::addCoreNatives(JsValue& natives) {
    // Converts by way of text: the value is dumped and parsed again in the script context. The
    // script gets a new object, and changing it has no effect on the C++ data it came from.
    const auto json = [this](const Json& value) { return m_context.parseJson(value.dump()); };

    // Logs and reports.
    define(natives, "log", [this](const JsCall& call) {
        const int level = static_cast<int>(number(call.argument(0)));
        // Level 2 is an error, 1 a warning, and every other number, 0 or 7 alike, is logged as
        // information. The cast drops fractions, so 1.9 counts as 1.
        const RuntimeLogLevel logLevel = level == 2   ? RuntimeLogLevel::Error
                                         : level == 1 ? RuntimeLogLevel::Warning
                                                      : RuntimeLogLevel::Info;
        std::optional<ScriptSourceLocation> location;
        // The location is optional. Without an asset id, or with one that matches no asset, the
        // message is still logged, just without a place to point to.
        if (call.argument(2).isString()) {
            if (const AssetData* asset = findAsset(text(call.argument(2)))) {
                location = locationOf(asset, text(call.argument(3)), std::nullopt);
            }
        }
        log(logLevel, text(call.argument(1)), location);
        return JsValue{};
    });
    define(natives, "report", [this](const JsCall& call) {
        // The arguments are the asset id, the text before the dot, the method, the message and the
        // stack. "Player", "update" and "boom" in the middle three give the line "Player.update():
        // boom".
        const std::string method = text(call.argument(2));
        std::optional<ScriptSourceLocation> location;
        if (call.argument(0).isString()) {
            if (const AssetData* asset = findAsset(text(call.argument(0)))) {
                location = locationOf(asset, text(call.argument(4)), method);
                if (!scripting::firstScriptFrame(text(call.argument(4)))) {
                    // A thrown value without a stack: no position rather than the first line.
                    location->line = 0;
                    location->column = 0;
                }
            }
        }
        log(RuntimeLogLevel::Error, text(call.argument(1)) + "." + method + "(): " + text(call.argument(3)), location);
        return JsValue{};
    });

    // The heap limit, looked at after each hook while the heap is near it.
    define(natives, "heapMark", [this](const JsCall& call) {
        // Opens the measurement of one hook; heapExceeded closes it when its third argument is
        // true. The two calls therefore have to be paired around the hook they measure.
        markHook(call.argument(0), call.argument(1));
        return m_context.boolean(true);
    });
    define(natives, "outOfMemory", [this](const JsCall& call) {
        // A heap limit of 0 means that there is none, so the failure cannot be put down to the
        // limit. The false answer leaves it to the caller to handle.
        if (m_vm.heapLimit() == 0) {
            return m_context.boolean(false);
        }
        // An object already marked as halted is not reported a second time, but the answer is
        // still true because the limit applies either way.
        if (!call.argument(0).property("halted").toBoolean()) {
            reportStopped(call.argument(0), text(call.argument(1)), m_vm.heapLimitMessage(), text(call.argument(2)),
                          true);
        }
        return m_context.boolean(true);
    });
    define(natives, "heapExceeded", [this](const JsCall& call) {
        std::optional<std::size_t> resident;
        // The mark is closed before the test below, not inside it. Once m_heapOver is set, the
        // test stops at its first half, and a measurement made there would be skipped with the
        // mark left open.
        if (call.argument(2).toBoolean()) {
            resident = endMarkedHook();
        }
        // With m_heapOver already set, the heap is not measured again. Otherwise the resident size
        // from the closed mark is passed on, or nothing when the caller did not ask to end one.
        if (!m_heapOver && !m_vm.heapExceedsLimit(m_context, resident)) {
            return m_context.boolean(false);
        }
        stopHeapCulprit();
        return m_context.boolean(true);
    });

    // Transforms.
    define(natives, "transformBuffer", [this](const JsCall&) { return m_buffer; });
    // Holds a single callback, so a later registration replaces the earlier one. Script code that
    // keeps the buffer from transformBuffer depends on it to learn that another buffer has taken
    // its place.
    define(natives, "onBufferReplaced", [this](const JsCall& call) {
        m_onBufferReplaced = call.argument(0);
        return JsValue{};
    });
    // The slot natives address an entity by number instead of by id: slotOf gives the number for
    // an id, and loadSlot takes that number.
    define(natives, "slotOf", [this](const JsCall& call) { return m_context.number(slotOf(text(call.argument(0)))); });
    define(natives, "loadSlot", [this](const JsCall& call) {
        loadSlot(static_cast<int>(number(call.argument(0))));
        return JsValue{};
    });
    define(natives, "dirtyList", [this](const JsCall&) { return m_dirtyBuffer; });
    // Registered without the moves flag, so define does not raise the epoch when the dirty slots
    // are written out.
    define(natives, "flushSlots", [this](const JsCall&) {
        flushDirtySlots();
        return JsValue{};
    });
    // Answers every field as a pair, so the caller can read two numbers whatever it asked for.
    // Rotation has one value and comes back as [rotation, 0]. Any name other than the two
    // positions tested here is answered as rotation.
    define(natives, "transformGet", [this, json](const JsCall& call) {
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
    define(
        natives, "transformSet",
        [this](const JsCall& call) {
            RuntimeTransform transform = view(text(call.argument(0))).transform();
            const std::string field = text(call.argument(1));
            // Both numbers are read whatever the field is. Rotation uses only the first, so its
            // second argument has no effect, and a field name that is neither position nor scale
            // sets the rotation.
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
    // A root entity has no parent and gives null, not an error.
    define(natives, "transformParent", [this](const JsCall& call) {
        const auto parent = view(text(call.argument(0))).transform().parent();
        return parent ? m_context.string(parent->entityId()) : m_context.null();
    });
    define(
        natives, "transformCall",
        [this, json](const JsCall& call) {
            RuntimeTransform transform = view(text(call.argument(0))).transform();
            const std::string op = text(call.argument(1));
            const zantu::Vector2 value{number(call.argument(2)), number(call.argument(3))};
            // Moves return an empty value, while the two conversions return a pair from inside the
            // chain. The fifth argument is a flag that only "translate" reads, and an op not
            // listed here does nothing.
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
}

// Most of these open a handle with entityOf and call one method on it. The ones that change
// placement, hierarchy, layer, active state or components pass the moves flag; those for tags,
// text, velocity, audio and animation do not.
void ScriptSystem::addEntityNatives(JsValue& natives) {
    const auto json = [this](const Json& value) { return m_context.parseJson(value.dump()); };
    const auto entityOf = [this](const JsValue& id) { return view(text(id)); };
    // Asks the scene directly instead of opening a handle, so an unknown id is answered with false
    // and does not raise an error.
    define(natives, "entityExists",
           [this](const JsCall& call) { return m_context.boolean(m_setup.scene->contains(text(call.argument(0)))); });
    // The name is read and dropped. The call is there for its side effect: it raises an error when
    // the entity has been removed.
    define(natives, "entityCheck", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).name();
        return JsValue{};
    });
    define(natives, "entityName", [this](const JsCall& call) {
        // Reports name entities that may be gone already; their id stands in.
        const std::string id = text(call.argument(0));
        const EntityData* entity = m_setup.scene->find(id);
        return m_context.string(entity != nullptr ? entity->name : id);
    });
    define(natives, "entityStrictName",
           [this, entityOf](const JsCall& call) { return m_context.string(entityOf(call.argument(0)).name()); });
    define(natives, "entityEnabled",
           [this, entityOf](const JsCall& call) { return m_context.boolean(entityOf(call.argument(0)).enabled()); });
    define(
        natives, "entitySetActive",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).setActive(call.argument(1).toBoolean());
            return JsValue{};
        },
        true);
    define(natives, "entityParent", [this, entityOf](const JsCall& call) {
        const auto parent = entityOf(call.argument(0)).parent();
        return parent ? m_context.string(parent->id()) : m_context.null();
    });
    // Hands out ids, not handles, in the order in which children() yields them. The script can
    // pass each one back to the other entity natives.
    define(natives, "entityChildren", [this, entityOf](const JsCall& call) {
        std::vector<JsValue> ids;
        for (const RuntimeEntity& child : entityOf(call.argument(0)).children()) {
            ids.push_back(m_context.string(child.id()));
        }
        return m_context.array(ids);
    });
    define(natives, "entityLayer",
           [this, entityOf](const JsCall& call) { return m_context.string(entityOf(call.argument(0)).layer()); });
    define(
        natives, "entitySetLayer",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).setLayer(text(call.argument(1)));
            return JsValue{};
        },
        true);
    define(natives, "entityTags",
           [json, entityOf](const JsCall& call) { return json(entityOf(call.argument(0)).tags()); });
    define(natives, "entityAddTag", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).addTag(text(call.argument(1)));
        return JsValue{};
    });
    define(natives, "entityRemoveTag", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).removeTag(text(call.argument(1)));
        return JsValue{};
    });
    define(natives, "entityHasTag", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).hasTag(text(call.argument(1))));
    });
    define(natives, "entityHasAnimator", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).animator().has_value());
    });
    define(natives, "entityHasComponent", [this, entityOf](const JsCall& call) {
        return m_context.boolean(entityOf(call.argument(0)).hasComponent(text(call.argument(1))));
    });
    // Lists the keys that componentRead and componentWrite accept. For a first component without
    // an id and a second with the id "s1" the result is ["#0", "s1"]. With a type given, only the
    // keys of components of that type are listed.
    define(natives, "componentIds", [this, entityOf](const JsCall& call) {
        const RuntimeEntity entity = entityOf(call.argument(0));
        std::optional<std::string> type;
        if (call.argument(1).isString()) {
            type = text(call.argument(1));
        }
        // This may be null for a removed entity. The name() call below then ends the native with
        // an error, and the loop's own null test covers the pointer as well.
        const EntityData* record = m_setup.scene->find(entity.id());
        std::vector<JsValue> keys;
        entity.name(); // throws for a removed entity
        for (std::size_t i = 0; record != nullptr && i < record->components.size(); ++i) {
            const Component& component = *record->components[i];
            // The position i counts all components, including those the type filter leaves out.
            // That keeps "#2" valid for findComponent, which walks the unfiltered list.
            if (!type || component.type() == *type) {
                // Components without an instance id are named by position.
                keys.push_back(m_context.string(component.id.empty() ? "#" + std::to_string(i) : component.id));
            }
        }
        return m_context.array(keys);
    });
    // Finds a component by a key from componentIds. A missing entity throws, while a missing
    // component gives null and is left to the caller. Positional keys hold only while the list
    // stays the same: after the first component is removed, "#1" names what used to be "#2".
    auto findComponent = [this](const JsValue& entityId, const JsValue& key) -> Component* {
        EntityData* record = m_setup.scene->find(text(entityId));
        if (record == nullptr) {
            throw RuntimeError("Runtime entity " + text(entityId) + " no longer exists");
        }
        const std::string name = text(key);
        for (std::size_t i = 0; i < record->components.size(); ++i) {
            const ComponentPtr& component = record->components[i];
            // The empty test keeps an empty key from matching the first component that has no id.
            // A component that does have an id can still be reached by its position.
            if ((!component->id.empty() && component->id == name) || name == "#" + std::to_string(i)) {
                // The result is a raw pointer into the scene's data, so callers use it within the
                // one native call and do not keep it.
                return &LiveScene::mutableComponent(component);
            }
        }
        return nullptr;
    };
    define(natives, "componentRead", [json, findComponent, this](const JsCall& call) {
        // The script receives a copy of the component. Changes to it reach the scene only through
        // componentWrite, one field at a time.
        const Component* component = findComponent(call.argument(0), call.argument(1));
        return component != nullptr ? json(writeComponent(*component)) : m_context.null();
    });
    define(
        natives, "componentWrite",
        [findComponent, this](const JsCall& call) {
            Component* component = findComponent(call.argument(0), call.argument(1));
            // Writing to a component that has gone is silently ignored, whereas a removed entity
            // has already thrown inside findComponent.
            if (component == nullptr) {
                return JsValue{};
            }
            // Sets one field by a round trip: the component is written out as a record, the named
            // key is replaced and the whole record is read back. With the key "enabled" and the
            // text "false", only that key differs and the other fields return with the values just
            // written. Going through the component type's reader means no setter is needed for
            // each field.
            Json record = writeComponent(*component);
            record[text(call.argument(2))] = scriptJson(text(call.argument(3)));
            component->componentType().read(record, *component);
            // Only bodies are rebuilt on a structure change; a sprite flip or a new text is drawn as it is.
            if (shapesBodies(*component)) {
                m_setup.structureChanged();
            }
            return JsValue{};
        },
        true);
    define(natives, "entitySetText", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).setText(text(call.argument(1)));
        return JsValue{};
    });
    define(
        natives, "entityAddComponent",
        [entityOf](const JsCall& call) {
            // The record is parsed before the entity is looked up, so bad component data is
            // reported first and leaves the entity untouched.
            const Json stored = scriptJson(text(call.argument(1)));
            const ComponentPtr component = readComponent(stored);
            // readComponent gives an empty pointer for a record it cannot turn into a component.
            // Throwing here is what makes the dereference below valid.
            if (!component) {
                throw RuntimeError("Not a component");
            }
            entityOf(call.argument(0)).addComponent(*component);
            return JsValue{};
        },
        true);
    define(
        natives, "entityRemoveComponent",
        [entityOf](const JsCall& call) {
            std::optional<std::string> id;
            // The component id is optional. Without a string here, removeComponent gets the type
            // alone.
            if (call.argument(2).isString()) {
                id = text(call.argument(2));
            }
            entityOf(call.argument(0)).removeComponent(text(call.argument(1)), id);
            return JsValue{};
        },
        true);
    define(
        natives, "entitySetParent",
        [this, entityOf](const JsCall& call) {
            RuntimeEntity entity = entityOf(call.argument(0));
            // A string names the new parent; anything else, such as null, detaches the entity. The
            // parent handle lives only in this block, and setParent gets a pointer to it for the
            // length of the call.
            if (call.argument(1).isString()) {
                const RuntimeEntity parent = view(text(call.argument(1)));
                entity.setParent(&parent);
            } else {
                entity.setParent(nullptr);
            }
            return JsValue{};
        },
        true);
    define(
        natives, "entityRemoveChild",
        [this, entityOf](const JsCall& call) {
            entityOf(call.argument(0)).removeChild(view(text(call.argument(1))));
            return JsValue{};
        },
        true);
    define(
        natives, "entityDestroy",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).destroy();
            return JsValue{};
        },
        true);
    define(
        natives, "entityClone",
        [this, entityOf](const JsCall& call) { return m_context.string(entityOf(call.argument(0)).clone().id()); },
        true);
    define(
        natives, "entityInstantiate",
        [this, entityOf](const JsCall& call) {
            RuntimeEntity from = entityOf(call.argument(0));
            const Json templ = scriptJson(text(call.argument(1)));
            const Json options = scriptJson(text(call.argument(2)));
            InstantiateOptions placed;
            // Declared outside the block below because placed.parent points into it. Inside the
            // block it would be destroyed before instantiate runs, leaving the pointer dangling.
            std::optional<RuntimeEntity> parent;
            if (options.is_object()) {
                // Options of the wrong type are passed over and stay unset, so instantiate falls
                // back on its own handling. Within a position object a missing coordinate is 0:
                // {x: 5} gives (5, 0).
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
            // Both keys are needed for the record to count as a prefab. With only one of them, or
            // neither, it is read as a single entity.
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
    define(natives, "entitySetVelocity", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).setVelocity(number(call.argument(1)), number(call.argument(2)));
        return JsValue{};
    });
    define(natives, "entityGetVelocity",
           [json, entityOf](const JsCall& call) { return json(pair(entityOf(call.argument(0)).getVelocity())); });
    define(
        natives, "entityTeleport",
        [entityOf](const JsCall& call) {
            entityOf(call.argument(0)).teleport(number(call.argument(1)), number(call.argument(2)));
            return JsValue{};
        },
        true);
    define(natives, "entityPlayAudio", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).playAudio();
        return JsValue{};
    });
    define(natives, "entityPlayAnimation", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).playAnimation(text(call.argument(1)));
        return JsValue{};
    });
    define(natives, "entityStopAnimation", [entityOf](const JsCall& call) {
        entityOf(call.argument(0)).stopAnimation();
        return JsValue{};
    });
}

// These natives mostly choose their work by an operation name, and an unknown name does not throw
// here: "input" answers false, "time" gives the time scale, and "sceneManager", "game" and
// "service" return an empty value. Only "navigation" passes the name on to a method that rejects
// unknown ones.
void ScriptSystem::addServiceNatives(JsValue& natives) {
    const auto json = [this](const Json& value) { return m_context.parseJson(value.dump()); };

    // Input, time, scenes and the game.
    define(natives, "input", [this, json](const JsCall& call) -> JsValue {
        InputManager* input = m_setup.input.manager();
        const std::string op = text(call.argument(0));
        const JsValue& a = call.argument(1);
        const JsValue& b = call.argument(2);
        // Without an input manager, each operation still answers in its usual shape: 0 for an
        // axis, an empty list for touches, [0, 0] for a point and false for the rest. Scripts can
        // then use the result without testing for input first. A new operation that does not
        // return a boolean needs its own case here too.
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
        // A lambda, so the conversion to a number happens only in the branches that need it. For
        // operations such as "isPressed" the same argument is a name.
        const auto slot = [&a] { return static_cast<int>(number(a)); };
        if (op == "isPressed")
            return m_context.boolean(input->isPressed(text(a)));
        if (op == "isJustPressed")
            return m_context.boolean(input->isJustPressed(text(a)));
        if (op == "isJustReleased")
            return m_context.boolean(input->isJustReleased(text(a)));
        if (op == "getAxis")
            return m_context.number(input->getAxis(text(a)));
        if (op == "getAxis2")
            return m_context.number(input->getAxis(text(a), text(b)));
        if (op == "mousePosition")
            return json(pair(input->mousePosition()));
        if (op == "mouseWorldPosition")
            return json(pair(input->mouseWorldPosition()));
        if (op == "touchStick")
            return json(pair(input->touchStick()));
        if (op == "touches") {
            Json list = Json::array();
            for (const zantu::Vector2& touch : input->touches()) {
                list.push_back(pair(touch));
            }
            return json(list);
        }
        if (op == "mouseButton")
            return m_context.boolean(input->mouseButton(slot()));
        if (op == "mouseButtonDown")
            return m_context.boolean(input->mouseButtonDown(slot()));
        if (op == "mouseButtonUp")
            return m_context.boolean(input->mouseButtonUp(slot()));
        if (op == "touchControl")
            return m_context.boolean(input->touchControl(text(a)));
        if (op == "gamepadConnected")
            return m_context.boolean(input->gamepadConnected(slot()));
        // Read only after every operation without an index has returned, since "getAxis2" uses the
        // same argument as text. For the gamepad operations below it is the axis or button index,
        // and the first argument is the gamepad slot.
        const int index = static_cast<int>(number(b));
        if (op == "getGamepadAxis")
            return m_context.number(input->getGamepadAxis(slot(), index));
        if (op == "getGamepadButton")
            return m_context.boolean(input->getGamepadButton(slot(), index));
        if (op == "getGamepadButtonDown")
            return m_context.boolean(input->getGamepadButtonDown(slot(), index));
        if (op == "getGamepadButtonUp")
            return m_context.boolean(input->getGamepadButtonUp(slot(), index));
        return m_context.boolean(false);
    });
    define(natives, "time", [this](const JsCall& call) {
        const RuntimeTime& time = m_setup.time;
        const std::string field = text(call.argument(0));
        // Starts as the time scale, which has no test of its own below. Asking for "timeScale" or
        // for any unlisted field gives this value.
        double value = time.timeScale();
        if (field == "deltaTime")
            value = time.deltaTime();
        else if (field == "unscaledDeltaTime")
            value = time.unscaledDeltaTime();
        else if (field == "fixedDeltaTime")
            value = time.fixedDeltaTime();
        else if (field == "elapsed")
            value = time.elapsed();
        else if (field == "unscaledElapsed")
            value = time.unscaledElapsed();
        else if (field == "frameCount")
            value = static_cast<double>(time.frameCount());
        return m_context.number(value);
    });
    define(natives, "setTimeScale", [this](const JsCall& call) {
        m_setup.time.setTimeScale(number(call.argument(0)));
        return JsValue{};
    });
    define(natives, "sceneManager", [this, json](const JsCall& call) {
        const std::string op = text(call.argument(0));
        // The callbacks are optional. When "load" or "reload" has none, the call falls through the
        // other tests and returns an empty value without an error.
        if (op == "load" && m_setup.loadScene) {
            m_setup.loadScene(text(call.argument(1)));
        } else if (op == "reload" && m_setup.reloadScene) {
            m_setup.reloadScene();
        } else if (op == "active") {
            // Gives the scene as it stands at this call. The result is a copy, so later changes in
            // the scene do not show in it.
            return json(toJson(*m_setup.scene->snapshot()));
        }
        return JsValue{};
    });
    define(natives, "game", [this](const JsCall& call) {
        const std::string op = text(call.argument(0));
        if (op == "pause" && m_setup.pause) {
            m_setup.pause();
        } else if (op == "resume" && m_setup.resume) {
            m_setup.resume();
        } else if (op == "paused") {
            // Without a paused callback the game counts as running, and the test stops before
            // calling an empty function.
            return m_context.boolean(m_setup.paused && m_setup.paused());
        }
        return JsValue{};
    });
    define(natives, "service", [this, json](const JsCall& call) -> JsValue {
        const std::string name = text(call.argument(0));
        const std::string op = text(call.argument(1));
        // The arguments arrive as one JSON text and are parsed before the service is chosen, so
        // all three services receive them in the same form.
        const Json args = scriptJson(text(call.argument(2)));
        [[maybe_unused]] auto arg = [&args](std::size_t i) {
            return args.is_array() && i < args.size() ? args[i] : Json(nullptr);
        };
        if (name == "Save") {
            return saveCall(op, args);
        }
        if (name == "Audio") {
            return audioCall(op, args);
        }
        if (name == "Dialogue") {
            return dialogueService(op, args);
        }
        return JsValue{};
    });
    define(natives, "navigation", [this](const JsCall& call) -> JsValue {
        // Here the operation comes first and the entity id second, unlike the entity natives,
        // which take the id first. The third argument is the JSON text of the operation's own
        // arguments.
        const Json args = scriptJson(text(call.argument(2)));
        return navigationCall(text(call.argument(0)), text(call.argument(1)), args);
    });

    // Assets, prefabs and modules.
    define(natives, "assetInfo", [this, json](const JsCall& call) {
        const AssetData* asset = findAsset(text(call.argument(0)));
        if (asset == nullptr) {
            throw RuntimeError("Script asset " + text(call.argument(0)) + " was not found");
        }
        // Diagnostics are given as an empty list when the asset has none, so a script can loop
        // over them without a null test.
        Json info{{"id", asset->id},
                  {"name", asset->name},
                  {"compiled", asset->compiledSource.has_value()},
                  {"diagnostics", asset->diagnostics.value_or(std::vector<std::string>{})}};
        return json(info);
    });
    define(natives, "moduleFunction", [this](const JsCall& call) { return moduleFunction(text(call.argument(0))); });
    define(natives, "resolve", [this](const JsCall& call) {
        // An unknown importing asset is not an error here; the specifier is then resolved against
        // an empty name.
        const AssetData* from = findAsset(text(call.argument(0)));
        const std::string fromName = from != nullptr ? from->name : std::string();
        try {
            return m_context.string(
                scripting::resolveScriptImport(m_setup.project.assets, fromName, text(call.argument(1))));
        } catch (const std::runtime_error& error) {
            // Rethrown as a JavaScript exception with the same message, which is already worded
            // for the script's author.
            throw js::JsThrow(error.what());
        }
    });
    define(natives, "prefabRecord", [this, json](const JsCall& call) {
        const std::string id = text(call.argument(0));
        // Null entries in the project's list are skipped, and an id that matches nothing ends in
        // null below.
        for (const PrefabPtr& prefab : m_setup.project.prefabs) {
            if (prefab && prefab->id == id) {
                return json(toJson(*prefab));
            }
        }
        return m_context.null();
    });
    define(natives, "assetRecord", [this, json](const JsCall& call) {
        // Unlike assetInfo, which throws, an unknown id gives null, so scripts can use this to
        // test whether an asset exists.
        const AssetData* asset = findAsset(text(call.argument(0)));
        return asset != nullptr ? json(toJson(*asset)) : m_context.null();
    });
}

} // namespace zantu::runtime
