/*
 * Registers the native functions through which scripts use colliders, animators, entity searches
 * and physics queries. Scripts pass ids and an operation name; each call looks its target up in
 * the live scene again, runs the named operation and answers with plain values or parsed JSON, so
 * no engine object is handed out. The one thing kept between calls is `m_animatorCallbacks`, the
 * table of completion subscriptions, where a handle leads to an owner and an unsubscribe function.
 * Entries are added by subscribing and leave it singly by handle or together by owner.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/nativeValues_private.h"

#include "engine/live/LiveScene.h"
#include "physics/Physics2DApi.h"
#include "shared/utils/json.h"
#include "shared/utils/text.h"

#include <algorithm>

namespace zantu::runtime {

using js::JsCall;
using js::JsValue;
using namespace natives;

// Colliders, animators, scene queries and physics queries.
void ScriptSystem::addWorldNatives(JsValue& natives) {
    // Going through text gives the script its own copy, detached from the engine's data.
    const auto json = [this](const Json& value) { return m_context.parseJson(value.dump()); };
    const auto entityOf = [this](const JsValue& id) { return view(text(id)); };

    // Colliders.
    auto colliderOf = [this](const JsCall& call) {
        // Lets the collider turn a material's asset id into its values. An unknown asset and one
        // without a physics material both give no value.
        auto materials = [this](std::string_view assetId) -> std::optional<PhysicsMaterial2D> {
            const AssetData* asset = findAsset(assetId);
            if (asset != nullptr && asset->physicsMaterial) {
                return *asset->physicsMaterial;
            }
            return std::nullopt;
        };
        // Made anew for each call from argument 0, the entity, and argument 1, the collider. It
        // also receives the structure callback, so the functions below do not call it themselves
        // after a change.
        Collider2D collider(*m_setup.scene, text(call.argument(0)), text(call.argument(1)), m_setup.structureChanged,
                            materials);
        // Checked here once, so get, set and query all fail with the same message when the
        // component or its entity is gone.
        if (!collider.exists()) {
            throw RuntimeError("Collider " + text(call.argument(1)) + " no longer exists");
        }
        return collider;
    };
    define(natives, "colliderGet", [this, json, colliderOf](const JsCall& call) {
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
            // A collider without a material reads as null, not as an empty object.
            const auto material = collider.material();
            return material ? json(toJson(*material)) : m_context.null();
        }
        if (field == "oneWayDirection") {
            return json(pair(collider.oneWayDirection()));
        }
        if (field == "offset") {
            return json(pair(collider.offset()));
        }
        // The last field has no test of its own: `oneWayTolerance` and any name not matched above
        // end here.
        return m_context.number(collider.oneWayTolerance());
    });
    define(
        natives, "colliderSet",
        [colliderOf](const JsCall& call) {
            Collider2D collider = colliderOf(call);
            const std::string field = text(call.argument(2));
            // Sent as JSON text so that its type can be tested along with the field name. A value
            // of the wrong type matches no branch and changes nothing, without an error.
            const Json value = scriptJson(text(call.argument(3)));
            // A missing coordinate counts as 0, so {"x": 2} becomes (2, 0). Looking up a key in a
            // value that is not an object throws, which is why the callers test `is_object` first.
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
                // As for an entity's layer: surrounding blanks go, and nothing left means "Default".
                std::string layer = trimText(value.get<std::string>());
                collider.setLayer(layer.empty() ? "Default" : std::move(layer));
            } else if (field == "material") {
                // Three forms are accepted: an object holds the material's own values, a string is
                // an asset id, and anything else, null included, takes the material away.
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
    define(natives, "colliderQuery", [this, json, colliderOf](const JsCall& call) {
        const Collider2D collider = colliderOf(call);
        const std::string op = text(call.argument(2));
        // Built for each operation, though `getBounds` makes no use of it.
        const zantu::Vector2 point{number(call.argument(3)), number(call.argument(4))};
        if (op == "containsPoint") {
            return m_context.boolean(collider.containsPoint(point));
        }
        if (op == "getBounds") {
            const Bounds2D bounds = collider.getBounds();
            // Flattened in the order min x, min y, max x, max y; a box from (0, 1) to (4, 3)
            // arrives as [0, 1, 4, 3].
            return json(Json::array({bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y}));
        }
        // As with the getter, operations not named above fall through to the closest point.
        return json(pair(collider.getClosestPoint(point)));
    });

    // Animators.
    define(natives, "animator", [this, json, entityOf](const JsCall& call) -> JsValue {
        auto animator = entityOf(call.argument(0)).animator();
        if (!animator) {
            throw RuntimeError("The entity has no Animator");
        }
        const std::string op = text(call.argument(1));
        // Argument 2 is the name of a state, clip or parameter, except for `setSpeed`, which reads
        // the same argument as a number.
        const std::string name = text(call.argument(2));
        const JsValue& value = call.argument(3);
        // Tells "nothing is playing" apart from an empty name by returning null.
        auto optionalText = [this](const std::optional<std::string>& v) {
            return v ? m_context.string(*v) : m_context.null();
        };
        // Setters convert argument 3 by JavaScript's own rules, so `setBool` with 1 sets true.
        // Branches that only act drop out of the chain to the shared return below.
        if (op == "play")
            animator->play(name);
        else if (op == "playClip")
            animator->playClip(std::string_view(name));
        else if (op == "pause")
            animator->pause();
        else if (op == "resume")
            animator->resume();
        else if (op == "stop")
            animator->stop();
        else if (op == "setBool")
            animator->setBool(name, value.toBoolean());
        else if (op == "setFloat")
            animator->setFloat(name, value.toNumber());
        else if (op == "setInteger")
            animator->setInteger(name, value.toNumber());
        else if (op == "setTrigger")
            animator->setTrigger(name);
        else if (op == "resetTrigger")
            animator->resetTrigger(name);
        else if (op == "getBool")
            return m_context.boolean(animator->getBool(name));
        else if (op == "getFloat")
            return m_context.number(animator->getFloat(name));
        else if (op == "getInteger")
            return m_context.number(animator->getInteger(name));
        else if (op == "hasState")
            return m_context.boolean(animator->hasState(name));
        else if (op == "hasAnimation")
            return m_context.boolean(animator->hasAnimation(name));
        else if (op == "speed")
            return m_context.number(animator->speed());
        else if (op == "setSpeed")
            animator->setSpeed(call.argument(2).toNumber());
        else if (op == "currentState")
            return optionalText(animator->currentState());
        else if (op == "currentAnimation")
            return optionalText(animator->currentAnimation());
        else if (op == "normalizedTime")
            return m_context.number(animator->normalizedTime());
        else if (op == "isPlaying")
            return m_context.boolean(animator->isPlaying());
        // Reached by commands without a result and by unknown operation names alike.
        return JsValue{};
    });
    define(natives, "animatorOnComplete", [this, entityOf](const JsCall& call) {
        auto animator = entityOf(call.argument(0)).animator();
        if (!animator) {
            throw RuntimeError("The entity has no Animator");
        }
        const std::string name = text(call.argument(1));
        const JsValue callback = call.argument(2);
        const std::string owner = text(call.argument(3));
        // Passed to the script as a double, which holds whole numbers exactly up to 2 to the power
        // of 53.
        const std::uint64_t handle = m_nextCallback++;
        // Converted once and captured, along with the script callback, for as long as the
        // subscription lives.
        const JsValue ownerValue = m_context.string(owner);
        auto unsubscribe = animator->onComplete(
            name,
            [this, callback, ownerValue, name] {
                // An animation can finish after scripting has been shut down, and then no script
                // may be entered. The flag is read through `this`, so the subscription must be
                // gone before the object itself is. The callback is not called directly but handed
                // to `m_animationComplete` with its owner and the animation name.
                if (!m_destroyed) {
                    enter(m_animationComplete, std::array{ownerValue, callback, m_context.string(name)});
                }
            },
            owner);
        // The owner is stored next to the function so that `dropAnimatorCallbacks` can find the
        // entry without knowing its handle. A completed animation leaves the entry in place, and
        // it can fire again until cancelled.
        m_animatorCallbacks.emplace(handle, std::make_pair(owner, std::move(unsubscribe)));
        return m_context.number(static_cast<double>(handle));
    });
    define(natives, "animatorCancel", [this](const JsCall& call) {
        // A handle that is unknown or already cancelled finds nothing, so cancelling twice does no
        // harm.
        const auto found = m_animatorCallbacks.find(static_cast<std::uint64_t>(number(call.argument(0))));
        if (found != m_animatorCallbacks.end()) {
            // Moved out before the erase, which would destroy it. Calling it last means the table
            // no longer lists the subscription if unsubscribing leads back here.
            auto unsubscribe = std::move(found->second.second);
            m_animatorCallbacks.erase(found);
            if (unsubscribe) {
                unsubscribe();
            }
        }
        return JsValue{};
    });
    define(natives, "dropAnimatorCallbacks", [this](const JsCall& call) {
        const std::string owner = text(call.argument(0));
        // Walks the whole table, since it is keyed by handle and an owner may have several
        // entries.
        for (auto it = m_animatorCallbacks.begin(); it != m_animatorCallbacks.end();) {
            if (it->second.first == owner) {
                auto unsubscribe = std::move(it->second.second);
                // `erase` returns the following entry, so only the other branch steps forward. The
                // unsubscribe call below must leave that following entry in the table, or the loop
                // would go on from an invalid iterator.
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
        // No mask at all lets every entity through, while an empty array lets none through.
        if (!mask.is_array()) {
            return true;
        }
        // A missing or empty layer counts as "Default", so such an entity matches the mask
        // ["Default"] as well as ["*"].
        const std::string layer = entity.layer && !entity.layer->empty() ? *entity.layer : "Default";
        for (const Json& name : mask) {
            if (name == "*" || name == layer) {
                return true;
            }
        }
        return false;
    };
    define(natives, "sceneEntityIds", [this, layerMatches](const JsCall& call) {
        // Decoded once before the loop rather than for each entity.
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
    define(natives, "sceneFind", [this, layerMatches](const JsCall& call) {
        const std::string by = text(call.argument(0));
        const std::string value = text(call.argument(1));
        const Json mask = jsonOf(call.argument(2));
        // Decides between one result and all of them. The answer is an array either way, with at
        // most one id when this is false.
        const bool all = call.argument(3).toBoolean();
        std::vector<JsValue> ids;
        const LiveScene& scene = *m_setup.scene;
        // Entities are visited in scene order, so a single search returns the earliest match and
        // stops there.
        for (std::size_t i = 0; i < scene.size() && (all || ids.empty()); ++i) {
            const EntityData& entity = scene.at(i);
            bool match = false;
            // Name and id searches ignore the layer mask; tag and component searches apply it
            // before looking further.
            if (by == "name") {
                match = entity.name == value;
            } else if (by == "id") {
                match = entity.id == value;
            } else if (by == "tag") {
                match = layerMatches(entity, mask) && entity.tags &&
                        std::find(entity.tags->begin(), entity.tags->end(), value) != entity.tags->end();
            } else {
                // Any other value of `by` is taken as a search by component type. Disabled
                // components count too, as only the type is compared.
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
    define(natives, "physics", [this, json](const JsCall& call) {
        PhysicsWorld* world = m_setup.physics.world();
        const std::string op = text(call.argument(0));
        // Without a physics world each query answers like one that hit nothing, so scripts need no
        // separate case for it.
        if (world == nullptr) {
            return m_context.array();
        }
        const Physics2DApi api(*world, *m_setup.scene, m_setup.structureChanged);
        // Points and sizes travel as two-element arrays, [x, y].
        auto vec = [](const JsValue& v) { return zantu::Vector2{number(v.at(0)), number(v.at(1))}; };
        // Argument 1 is the origin or centre, 2 the direction or, for `linecast`, the end point, 3
        // the radius or size, and 4 the options as JSON text.
        const zantu::Vector2 a = vec(call.argument(1));
        const Json options = scriptJson(text(call.argument(4)));
        auto base = [&options](PhysicsQueryOptions& o) {
            // A mask that is not an array is passed over, and the default of the options type
            // stands. Its entries must be strings, as the conversion throws on others.
            if (options.contains("layerMask") && options["layerMask"].is_array()) {
                o.layerMask = options["layerMask"].get<std::vector<std::string>>();
            }
            // `value` throws on JSON that is not an object, so the options must be one even when
            // nothing is set. Triggers are left out unless asked for.
            o.includeTriggers = options.value("includeTriggers", false);
        };
        RaycastOptions ray;
        base(ray);
        if (options.contains("distance") && options["distance"].is_number()) {
            ray.distance = options["distance"].get<double>();
        }
        ShapeCastOptions shape;
        // Copies just the part shared with raycasts: mask, trigger flag and distance. `ray` must
        // therefore be complete before this line, and the rotation is added afterwards.
        static_cast<RaycastOptions&>(shape) = ray;
        if (options.contains("rotation") && options["rotation"].is_number()) {
            shape.rotation = options["rotation"].get<double>();
        }
        // Collects the result of each operation, so a `raycast` that misses returns [] and one
        // that hits returns an array of one.
        Json hits = Json::array();
        // Takes an optional so that single casts can pass their result on unchecked; an empty one
        // adds nothing.
        auto addHit = [&hits](const std::optional<RaycastHit2D>& hit) {
            if (hit) {
                hits.push_back({{"entityId", hit->entityId},
                                {"colliderId", hit->collider.id()},
                                {"point", pair(hit->point)},
                                {"normal", pair(hit->normal)},
                                {"distance", hit->distance}});
            }
        };
        // Overlaps have no contact point, normal or distance, so only the two ids are sent.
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
            // The end point fixes the length, so the `distance` option is not passed on.
            PhysicsQueryOptions plain;
            base(plain);
            addHit(api.linecast(a, vec(call.argument(2)), plain));
        } else if (op == "circleCast") {
            // A circle takes a single number from argument 3, its radius; the box and capsule
            // casts below read the same argument as a size pair.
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
            // Overlap options are a different type from `shape`, so the common settings and the
            // rotation are read again.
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
            // Passed on as given, without checking it against known directions; left out, the
            // default stays.
            if (options.contains("direction") && options["direction"].is_string()) {
                capsule.direction = options["direction"].get<std::string>();
            }
            addColliders(api.overlapCapsule(a, vec(call.argument(3)), capsule));
        }
        // An operation name that matched nothing also ends here, with an empty array.
        return json(hits);
    });
}

} // namespace zantu::runtime
