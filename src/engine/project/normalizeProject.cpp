/*
 * Turns a stored or received JSON document into a project the editor can use, or throws when a
 * fault is not one it repairs. A first pass changes the JSON itself: shape and project-level
 * checks, then folders, settings, entities, clips and controllers, and last the links between
 * them. A second pass reads the result into typed records, completes input, assets, clip timings
 * and components there, and opens each scene as a Scene. The order matters, because later steps
 * index lists that earlier ones created and look up ids that earlier ones filled in or checked.
 */
#include "engine/project/normalizeProject.h"

#include "engine/animation/spriteAnimation.h"
#include "engine/assets/assetNormalization.h"
#include "engine/components/completeComponents.h"
#include "engine/core/Scene.h"
#include "engine/input/inputMap.h"
#include "shared/utils/jsonDepth.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu {

namespace {

// Loading works on the JSON form first: the repairs are defined in terms of what is stored (absent keys,
// values of the wrong kind), which the typed records no longer show once read. The typed pass that follows
// completes components and assets and recomputes clip timings with the same functions the editor uses.

bool isFiniteNumber(const Json& value) {
    // NaN and infinity are refused along with other kinds, so callers can clamp and compare the
    // value without further tests.
    return value.is_number() && std::isfinite(value.get<double>());
}

/// The stored number when there is one, else `fallback`.
double numberOr(const Json& object, const char* key, double fallback) {
    // Nothing is converted: a stored "5" or null gives `fallback`, where toFiniteNumber would give
    // 5 or 0.
    const auto found = object.find(key);
    return found != object.end() && isFiniteNumber(*found) ? found->get<double>() : fallback;
}

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

/// JavaScript's truthiness, which is how a stored flag of another kind reads.
bool truthy(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        const double number = value.get<double>();
        // NaN is unequal to 0, so it needs its own test to read as false.
        return number != 0 && !std::isnan(number);
    }
    if (value.is_string()) {
        // Only the empty string is false; the text "false" reads as true.
        return !value.get_ref<const std::string&>().empty();
    }
    // Empty objects and arrays count as true too. Null is what remains, and it reads as false.
    return value.is_object() || value.is_array();
}

/// JavaScript's conversion to a number, or nothing when it gives no finite number.
std::optional<double> toFiniteNumber(const Json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    if (value.is_null()) {
        return 0.0;
    }
    if (value.is_string()) {
        const std::string text = trimText(value.get_ref<const std::string&>());
        // Blank text converts to 0 and has to be caught here, since from_chars reports an error
        // when there is nothing to read.
        if (text.empty()) {
            return 0.0;
        }
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be used up: "12" gives 12, while "12px" stops at the p and gives
        // nothing.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
            return std::nullopt;
        }
        return number;
    }
    return std::nullopt;
}

// Points into `object`, or is null when the key is absent or holds another kind. The pointer is
// good only while that value stays in place, so callers copy or test the text before they
// overwrite the key.
const std::string* stringAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

/// The array under `key`, made an empty array when absent or of another kind.
Json& arrayAt(Json& object, const char* key) {
    // Indexing inserts a null for an absent key, which is then replaced, so the array becomes part
    // of the document and later lookups through const references find it.
    Json& value = object[key];
    if (!value.is_array()) {
        value = Json::array();
    }
    return value;
}

/// Every element must be an object: a list entry of another kind is not a document record at all.
void requireObjects(const Json& list) {
    for (const Json& element : list) {
        if (!element.is_object()) {
            throw ProjectShapeError();
        }
    }
}

void requireUniqueIds(const Json& list, const char* message) {
    std::unordered_set<std::string> seen;
    seen.reserve(list.size());
    for (const Json& element : list) {
        const auto id = element.find("id");
        // Records without a string id are caught by the checks that need ids; they cannot clash here.
        if (id != element.end() && id->is_string() && !seen.insert(id->get<std::string>()).second) {
            throw ProjectError(message);
        }
    }
}

// Runs after the shape test and requireObjects, because it indexes `scenes` and `assets` without
// looking for them and searches each record for its id.
void checkProjectLevel(const Json& project) {
    const std::string* name = stringAt(project, "name");
    if (!name || trimText(*name).empty()) {
        throw ProjectError("Project name cannot be empty");
    }
    if (project["scenes"].empty()) {
        throw ProjectError("A project must contain at least one scene");
    }
    const auto settings = project.find("settings");
    // The order of the tests matters: the two indexed reads come last, once both sizes are known
    // to be present and finite. Exactly 320 × 180 passes. The settings steps in normalizeProject
    // rely on this check for `settings` being an object.
    const bool resolutionOk = settings != project.end() && settings->is_object() &&
                              isFiniteNumber(settings->value("width", Json())) &&
                              isFiniteNumber(settings->value("height", Json())) &&
                              (*settings)["width"].get<double>() >= 320 && (*settings)["height"].get<double>() >= 180;
    if (!resolutionOk) {
        throw ProjectError("Project resolution must be at least 320 × 180");
    }
    requireUniqueIds(project["scenes"], "Project contains duplicate scene IDs");
    requireUniqueIds(project["assets"], "Project contains duplicate asset IDs");
}

// Builds a new folder list and puts it in place at the end. Afterwards each parentId is null or
// names another folder in the list, no chain of parents comes back round, and an asset's folderId,
// where present, is null or names a listed folder.
void normalizeFolders(Json& project) {
    Json folders = Json::array();
    if (const auto stored = project.find("assetFolders"); stored != project.end() && stored->is_array()) {
        for (const Json& entry : *stored) {
            // An entry without a string id and a string name is dropped, and only the three keys
            // written below are carried over from the others.
            const std::string* id = entry.is_object() ? stringAt(entry, "id") : nullptr;
            const std::string* name = entry.is_object() ? stringAt(entry, "name") : nullptr;
            if (!id || !name) {
                continue;
            }
            std::string trimmed = trimText(*name);
            const std::string* parent = stringAt(entry, "parentId");
            folders.push_back(Json{{"id", *id},
                                   {"name", trimmed.empty() ? "Folder" : trimmed},
                                   {"parentId", parent ? Json(*parent) : Json()}});
        }
    }
    // Checked before `byId` is filled, so each folder gets its own entry there. The indices stay
    // right because the list is neither resized nor reordered afterwards.
    requireUniqueIds(folders, "Project contains duplicate asset folder IDs");

    std::unordered_map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        byId.emplace(folders[i]["id"].get<std::string>(), i);
    }
    for (Json& folder : folders) {
        // Clears a parent that is the folder itself or is not in the list. The walk below depends
        // on this, since `byId.at` throws for an unknown id.
        const Json& parent = folder["parentId"];
        if (parent.is_string() && (parent == folder["id"] || !byId.count(parent.get<std::string>()))) {
            folder["parentId"] = nullptr;
        }
    }
    // A walk up from each folder in list order; one that comes back round breaks its cycle at its start.
    for (Json& folder : folders) {
        // The starting folder counts as visited, so coming back to it ends the walk. If A has
        // parent B and B has parent A, the walk from A meets B, then A again, and A loses its
        // parent; the walk from B then ends at A.
        std::unordered_set<std::string> visited{folder["id"].get<std::string>()};
        const Json* parent = &folder["parentId"];
        while (parent->is_string()) {
            const std::string& parentId = parent->get_ref<const std::string&>();
            if (!visited.insert(parentId).second) {
                folder["parentId"] = nullptr;
                break;
            }
            parent = &folders[byId.at(parentId)]["parentId"];
        }
    }

    for (Json& asset : project["assets"]) {
        const auto folderId = asset.find("folderId");
        // An absent folderId stays absent; one that is not a string or names no folder is written
        // as null.
        if (folderId != asset.end() && !(folderId->is_string() && byId.count(folderId->get<std::string>()))) {
            *folderId = nullptr;
        }
    }
    project["assetFolders"] = std::move(folders);
}

// Leaves a list of distinct, non-empty names that starts with Default, and a matrix holding the
// same boolean at [a][b] and [b][a] for each pair of them. Matrix rows of names outside the list
// stay as stored.
void normalizeLayersAndMatrix(Json& settings) {
    std::vector<std::string> layers{"Default"};
    const auto stored = settings.find("layers");
    const bool hasStored = stored != settings.end() && stored->is_array();
    // Default is in the list from the start, so a stored ["Ground", "", "Ground", "Default"]
    // becomes ["Default", "Ground"].
    const auto append = [&](const std::string& name) {
        if (!name.empty() && std::find(layers.begin(), layers.end(), name) == layers.end()) {
            layers.push_back(name);
        }
    };
    // A stored empty list counts as stored and gives Default alone; the default layers are used
    // only when there is no array.
    if (hasStored) {
        for (const Json& name : *stored) {
            if (name.is_string()) {
                append(name.get<std::string>());
            }
        }
    } else {
        for (const auto& name : defaultLayers()) {
            append(name);
        }
    }
    settings["layers"] = layers;

    Json& matrix = settings["collisionMatrix"];
    if (!matrix.is_object()) {
        matrix = Json::object();
    }
    // Gives null for anything but a stored boolean, so a cell of another kind counts as absent.
    const auto entry = [&](const std::string& row, const std::string& column) -> const Json* {
        const auto found = matrix.find(row);
        if (found == matrix.end() || !found->is_object()) {
            return nullptr;
        }
        const auto value = found->find(column);
        return value != found->end() && value->is_boolean() ? &*value : nullptr;
    };
    for (const auto& a : layers) {
        if (!matrix[a].is_object()) {
            matrix[a] = Json::object();
        }
        for (const auto& b : layers) {
            const Json* ab = entry(a, b);
            const Json* ba = entry(b, a);
            // The row of the layer listed first decides. With A before B, false at [A][B] beats
            // true at [B][A]; both cells are then written, so the later visit with the two swapped
            // reads the same false. A value in one cell serves for both, and a pair with none gets
            // true.
            const bool value = ab ? ab->get<bool>() : ba ? ba->get<bool>() : true;
            // The value has been copied out by now, so replacing or adding a row cannot disturb
            // it.
            if (!matrix[b].is_object()) {
                matrix[b] = Json::object();
            }
            matrix[a][b] = value;
            matrix[b][a] = value;
        }
    }
}

void normalizeMixer(Json& settings) {
    Json& mixer = settings["audioMixer"];
    if (!mixer.is_object()) {
        mixer = Json::object();
    }
    // A missing or non-numeric volume counts as 1; a stored 1.5 is cut to 1 and -0.2 is raised to
    // 0.
    mixer["masterVolume"] = clamp01(numberOr(mixer, "masterVolume", 1));
    // Copied out because the key is replaced below. The new object holds music, sfx and ui only,
    // so a bus stored under another name is dropped, and a value that is no object gives all three
    // the volume 1.
    const Json stored = mixer.value("busVolumes", Json::object());
    const Json buses = stored.is_object() ? stored : Json::object();
    mixer["busVolumes"] = Json{{"music", clamp01(numberOr(buses, "music", 1))},
                               {"sfx", clamp01(numberOr(buses, "sfx", 1))},
                               {"ui", clamp01(numberOr(buses, "ui", 1))}};
    const auto muted = mixer.find("muted");
    mixer["muted"] = muted != mixer.end() && truthy(*muted);
}

/// Tags trimmed, blank and repeated ones dropped; the layer trimmed, `Default` when blank.
void normalizeEntity(Json& entity) {
    // Gathered apart from the stored list and then assigned over it: [" Enemy ", "", "Enemy", 3]
    // becomes ["Enemy"].
    std::vector<std::string> tags;
    if (const auto stored = entity.find("tags"); stored != entity.end() && stored->is_array()) {
        for (const Json& tag : *stored) {
            if (!tag.is_string()) {
                continue;
            }
            std::string trimmed = trimText(tag.get_ref<const std::string&>());
            if (!trimmed.empty() && std::find(tags.begin(), tags.end(), trimmed) == tags.end()) {
                tags.push_back(std::move(trimmed));
            }
        }
    }
    entity["tags"] = std::move(tags);
    const std::string* layer = stringAt(entity, "layer");
    std::string trimmed = layer ? trimText(*layer) : std::string();
    entity["layer"] = trimmed.empty() ? "Default" : trimmed;
}

// Serves scenes and prefabs. The whole list is tested before the first entity is changed, and a
// missing list becomes an empty one, which checkHierarchyIds and linkAnimators count on when they
// index it.
void normalizeEntities(Json& owner) {
    Json& entities = arrayAt(owner, "entities");
    requireObjects(entities);
    for (Json& entity : entities) {
        normalizeEntity(entity);
    }
}

/// Hierarchy lists hold entity ids. An element of another kind names no entity, so it fails the way scene
/// validation fails for an id that names none, rather than being dropped with the rest of its list.
void checkHierarchyIds(const Json& scene) {
    // A list that is absent or no array is passed over here; only the elements of an actual list
    // can fail.
    if (const auto roots = scene.find("rootEntityIds"); roots != scene.end() && roots->is_array()) {
        for (const Json& id : *roots) {
            if (!id.is_string()) {
                throw ProjectError("Scene contains an invalid root entity " + id.dump());
            }
        }
    }
    for (const Json& entity : scene["entities"]) {
        const auto children = entity.find("children");
        if (children == entity.end() || !children->is_array()) {
            continue;
        }
        for (const Json& id : *children) {
            if (!id.is_string()) {
                const std::string* entityId = stringAt(entity, "id");
                throw ProjectError("Entity " + (entityId ? *entityId : std::string()) +
                                   " references a missing child");
            }
        }
    }
}

// The colour is filled in only when its key is absent, so a stored value of any kind is kept. The
// intensity is brought into 0 to 1, with 0 for a missing or non-numeric one.
void normalizeSceneSettings(Json& scene) {
    Json& settings = scene["settings"];
    if (!settings.is_object()) {
        settings = Json::object();
    }
    if (!settings.contains("ambientColor")) {
        settings["ambientColor"] = "#000000";
    }
    settings["ambientIntensity"] = clamp01(numberOr(settings, "ambientIntensity", 0));
}

/// The keys of a clip that depend on what is stored rather than on the typed record's defaults.
void prepareClip(Json& clip) {
    // An empty list counts as no frames, so such a clip without a type becomes a property clip.
    const auto frames = clip.find("frames");
    const bool hasFrames = frames != clip.end() && frames->is_array() && !frames->empty();
    // A null is how an absent optional key is written, and reads back as absent: derive it now rather than on
    // the next load.
    if (!clip.contains("type") || clip["type"].is_null()) {
        clip["type"] = hasFrames ? "sprite" : "property";
    }
    // A stored 0 or negative rate becomes 1, and a missing or non-numeric one becomes 12.
    clip["fps"] = std::max(1.0, numberOr(clip, "fps", 12));
    if (!clip.contains("playback") || clip["playback"].is_null()) {
        const auto loop = clip.find("loop");
        // Only a boolean true gives `loop`; a stored 1 or "true" gives `once`. finishClip later
        // sets the flag from playback, so a value derived here must agree with the flag it came
        // from.
        clip["playback"] = loop != clip.end() && loop->is_boolean() && loop->get<bool>() ? "loop" : "once";
    }
    arrayAt(clip, "frames");
    arrayAt(clip, "events");
}

/// Timings, the loop flag and event markers, with the clip functions the editor and the runtime use.
AnimationClipPtr finishClip(const AnimationClipPtr& stored) {
    // Works on a copy, so the record passed in is unchanged. The duration is set first because
    // marker times are limited by it.
    auto clip = std::make_shared<AnimationClip>(*stored);
    clip->duration = getAnimationClipDuration(*clip);
    // Overwrites the stored flag: it is false for `once` or an absent playback and true for every
    // other value.
    clip->loop = clip->playback.value_or("once") != "once";
    std::vector<AnimationEventMarker> markers = clip->events.value_or(std::vector<AnimationEventMarker>{});
    const std::vector<SpriteAnimationFrame> noFrames;
    const auto& frames = clip->frames ? *clip->frames : noFrames;
    for (auto& marker : markers) {
        std::string name = trimText(marker.name);
        marker.name = name.empty() ? "animationEvent" : name;
        // With a duration of 2, a time of 3 becomes 2 and -1 becomes 0; a time that is not finite
        // becomes 0.
        marker.time = std::isfinite(marker.time) ? std::clamp(marker.time, 0.0, clip->duration) : 0;
        if (marker.frameId) {
            const bool known = std::any_of(frames.begin(), frames.end(), [&](const SpriteAnimationFrame& frame) {
                return frame.id == *marker.frameId;
            });
            // When its frame is gone, the marker stays and keeps the limited time from above. When
            // the frame exists, the marker's time is worked out from the clip instead.
            if (!known) {
                marker.frameId.reset();
            } else {
                marker.time = getAnimationEventTime(*clip, marker);
            }
        }
    }
    // Sorting waits until the loop is done, since the loop can change times. It is stable, so
    // markers at the same time keep their stored order.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const AnimationEventMarker& a, const AnimationEventMarker& b) { return a.time < b.time; });
    clip->events = std::move(markers);
    return clip;
}

// Skips elements that are no objects or have no string id, so it can be used on lists that were
// not tested for ids.
std::unordered_set<std::string> idsOf(const Json& list) {
    std::unordered_set<std::string> ids;
    for (const Json& element : list) {
        if (const std::string* id = element.is_object() ? stringAt(element, "id") : nullptr) {
            ids.insert(*id);
        }
    }
    return ids;
}

// Afterwards the default state and each state's clip are null or name something that exists, and
// the remaining transitions and conditions refer only to listed states and parameters. State ids
// are filled in first, because the default state and the transitions are checked against them.
void normalizeController(Json& controller, const std::unordered_set<std::string>& clipIds) {
    Json& parameters = arrayAt(controller, "parameters");
    Json& states = arrayAt(controller, "states");
    Json& transitions = arrayAt(controller, "transitions");
    requireObjects(parameters);
    requireObjects(states);
    requireObjects(transitions);
    // An absent id is read as the empty id; use that here too, so the default state and the controller's
    // asset are the ones the next load would choose.
    if (!controller.contains("id")) {
        controller["id"] = "";
    }
    for (Json& state : states) {
        if (!state.contains("id")) {
            state["id"] = "";
        }
    }

    for (Json& parameter : parameters) {
        const std::string* name = stringAt(parameter, "name");
        std::string trimmed = name ? trimText(*name) : std::string();
        parameter["name"] = trimmed.empty() ? "Parameter" : trimmed;
        const std::string* type = stringAt(parameter, "type");
        // A missing default is taken as null, which gives false or 0 below. A parameter of any
        // other type keeps what is stored.
        const Json stored = parameter.value("defaultValue", Json());
        if (type && (*type == "bool" || *type == "trigger")) {
            parameter["defaultValue"] = truthy(stored);
        } else if (type && (*type == "float" || *type == "integer")) {
            // The text " 7 " becomes 7, while a list or text that is no number becomes 0.
            parameter["defaultValue"] = toFiniteNumber(stored).value_or(0.0);
        }
    }
    for (Json& state : states) {
        const std::string* name = stringAt(state, "name");
        std::string trimmed = name ? trimText(*name) : std::string();
        state["name"] = trimmed.empty() ? "State" : trimmed;
        state["speed"] = std::max(0.0, numberOr(state, "speed", 1));
        if (!state.contains("position")) {
            state["position"] = Json{{"x", 220}, {"y", 120}};
        }
        // The state itself stays when its clip is unknown, so transitions that lead to it are not
        // lost.
        const std::string* clipId = stringAt(state, "clipId");
        if (!clipId || !clipIds.count(*clipId)) {
            state["clipId"] = nullptr;
        }
    }
    const std::unordered_set<std::string> stateIds = idsOf(states);
    const std::string* defaultState = stringAt(controller, "defaultStateId");
    if (!defaultState || !stateIds.count(*defaultState)) {
        // The first state in the list takes over; the default is null when there are no states or
        // the first one's id is not a string.
        const std::string* first = states.empty() ? nullptr : stringAt(states.front(), "id");
        controller["defaultStateId"] = first ? Json(*first) : Json();
    }

    const std::unordered_set<std::string> parameterIds = idsOf(parameters);
    Json kept = Json::array();
    for (Json& transition : transitions) {
        const std::string* to = stringAt(transition, "toStateId");
        const auto from = transition.find("fromStateId");
        // An absent or null fromStateId is accepted. The transition is dropped only when the value
        // is of another kind or names an unknown state, whereas toStateId must always name a
        // listed one.
        const bool fromOk = from == transition.end() || from->is_null() ||
                            (from->is_string() && stateIds.count(from->get<std::string>()));
        if (!to || !stateIds.count(*to) || !fromOk) {
            continue;
        }
        transition["duration"] = std::max(0.0, numberOr(transition, "duration", 0));
        transition["exitTime"] = std::max(0.0, numberOr(transition, "exitTime", 1));
        Json conditions = Json::array();
        if (const auto stored = transition.find("conditions"); stored != transition.end() && stored->is_array()) {
            for (Json& condition : *stored) {
                const std::string* parameterId = condition.is_object() ? stringAt(condition, "parameterId") : nullptr;
                // Drops a condition on an unknown parameter but keeps its transition, even when no
                // condition is left.
                if (parameterId && parameterIds.count(*parameterId)) {
                    conditions.push_back(std::move(condition));
                }
            }
        }
        transition["conditions"] = std::move(conditions);
        kept.push_back(std::move(transition));
    }
    // The kept elements were moved out of the old list, so it is replaced as a whole once the loop
    // has ended.
    transitions = std::move(kept);
}

/// Every controller is listed in the asset browser through an asset of its own.
void addControllerAssets(Json& project) {
    Json& assets = project["assets"];
    std::unordered_set<std::string> assetIds = idsOf(assets);
    std::unordered_set<std::string> listed;
    for (const Json& asset : assets) {
        if (const std::string* controllerId = stringAt(asset, "animatorControllerId")) {
            listed.insert(*controllerId);
        }
    }
    for (const Json& controller : project["animatorControllers"]) {
        const std::string* id = stringAt(controller, "id");
        if (!id || listed.count(*id)) {
            continue;
        }
        // For the controller id `c1` this is `asset_c1`, or `asset_c1_controller` when an asset
        // already has that id. The suffix is repeated until the id is free, so asset ids remain
        // unique after the earlier check.
        std::string assetId = "asset_" + *id;
        while (assetIds.count(assetId)) {
            assetId += "_controller";
        }
        const std::string* name = stringAt(controller, "name");
        assets.push_back(Json{{"id", assetId},
                              {"name", (name ? *name : std::string()) + ".controller"},
                              {"type", "animator-controller"},
                              {"mimeType", "application/x-zantu-animator-controller"},
                              {"src", ""},
                              {"size", 0},
                              {"animatorControllerId", *id}});
        assetIds.insert(assetId);
        // Keeps a second controller with the same id from getting another asset.
        listed.insert(*id);
    }
}

/// An animator plays the clips of its controller's states as well as its own list.
void linkAnimators(Json& project) {
    // The map points into `project`, so the controller list must not change while it is in use.
    // Where an id is repeated the first controller is taken, since emplace keeps an existing
    // entry.
    std::unordered_map<std::string, const Json*> controllers;
    for (const Json& controller : project["animatorControllers"]) {
        if (const std::string* id = stringAt(controller, "id")) {
            controllers.emplace(*id, &controller);
        }
    }
    for (Json& scene : project["scenes"]) {
        for (Json& entity : scene["entities"]) {
            const auto components = entity.find("components");
            if (components == entity.end() || !components->is_array()) {
                continue;
            }
            for (Json& component : *components) {
                if (!component.is_object() || component.value("type", Json()) != "Animator") {
                    continue;
                }
                const std::string* controllerId = stringAt(component, "controllerId");
                const auto controller = controllerId ? controllers.find(*controllerId) : controllers.end();
                if (controller == controllers.end()) {
                    // Only the link is cleared; the component's own clip list stays as stored.
                    component["controllerId"] = nullptr;
                    continue;
                }
                // Own clips come first in their stored order, then those of the states, each once:
                // own [idle] with states playing idle, walk and null gives [idle, walk].
                std::vector<std::string> clipIds;
                const auto add = [&](const Json& id) {
                    if (id.is_string() &&
                        std::find(clipIds.begin(), clipIds.end(), id.get<std::string>()) == clipIds.end()) {
                        clipIds.push_back(id.get<std::string>());
                    }
                };
                if (const auto stored = component.find("clipIds"); stored != component.end() && stored->is_array()) {
                    for (const Json& id : *stored) {
                        add(id);
                    }
                }
                // Relies on normalizeController, which made `states` an array and set clip ids
                // that match no clip to null; `add` skips those.
                for (const Json& state : (*controller->second)["states"]) {
                    add(state.value("clipId", Json()));
                }
                component["clipIds"] = std::move(clipIds);
            }
        }
    }
}

/// Scene entities with the components completion adds after reading (the automatic tilemap collider); the
/// same scene when nothing was added.
ScenePtr completeSceneEntities(const ScenePtr& scene) {
    std::shared_ptr<SceneData> copy;
    for (std::size_t i = 0; i < scene->entities.size(); ++i) {
        const EntityPtr& entity = scene->entities[i];
        EntityPtr completed = completeEntityComponents(entity);
        // A different pointer is the sign that completion changed something. The scene is copied
        // at the first such entity only, so the scene passed in is never altered.
        if (completed != entity) {
            if (!copy) {
                copy = std::make_shared<SceneData>(*scene);
            }
            copy->entities.set(i, std::move(completed));
        }
    }
    return copy ? ScenePtr(std::move(copy)) : scene;
}

// Does for prefabs what completeSceneEntities does for scenes, with the same copy at the first
// change.
PrefabPtr completePrefabEntities(const PrefabPtr& prefab) {
    std::shared_ptr<PrefabData> copy;
    for (std::size_t i = 0; i < prefab->entities.size(); ++i) {
        EntityPtr completed = completeEntityComponents(prefab->entities[i]);
        if (completed != prefab->entities[i]) {
            if (!copy) {
                copy = std::make_shared<PrefabData>(*prefab);
            }
            copy->entities[i] = std::move(completed);
        }
    }
    return copy ? PrefabPtr(std::move(copy)) : prefab;
}

} // namespace

// Looks at kinds, not contents: a blank name or an empty scene list passes here and is refused by
// checkProjectLevel with its own message. `settings` is left to that check as well.
bool hasProjectShape(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    const auto is = [&](const char* key, auto test) {
        const auto found = value.find(key);
        return found != value.end() && test(*found);
    };
    return is("schemaVersion", [](const Json& v) { return v.is_number() && v.get<double>() == 1; }) &&
           is("id", [](const Json& v) { return v.is_string(); }) &&
           is("name", [](const Json& v) { return v.is_string(); }) &&
           is("activeSceneId", [](const Json& v) { return v.is_string(); }) &&
           is("scenes", [](const Json& v) { return v.is_array(); }) &&
           is("assets", [](const Json& v) { return v.is_array(); });
}

ProjectPtr normalizeProject(Json project) {
    // A value handed over already parsed (by the host, a peer) is held to the same depth limit as text: reading
    // it into records recurses.
    if (jsonValueExceedsDepth(project)) {
        throw ProjectError(std::string(kJsonTooDeepMessage));
    }
    if (!hasProjectShape(project)) {
        throw ProjectShapeError();
    }
    // Comes before the checks and repairs below, which search each scene and asset for keys.
    requireObjects(project["scenes"]);
    requireObjects(project["assets"]);
    checkProjectLevel(project);
    normalizeFolders(project);

    // Noted while the JSON is at hand, because the typed record would not show whether an input
    // was stored. One that is absent or no object is replaced by the default configuration.
    const bool hasInput = project.contains("input") && project["input"].is_object();
    Json& settings = project["settings"];
    normalizeLayersAndMatrix(settings);
    normalizeMixer(settings);
    // Creates the missing lists too, so the loops and lookups below can count on arrays of
    // objects.
    for (const char* key : {"animations", "animatorControllers", "prefabs"}) {
        requireObjects(arrayAt(project, key));
    }

    for (Json& scene : project["scenes"]) {
        normalizeSceneSettings(scene);
        normalizeEntities(scene);
        checkHierarchyIds(scene);
    }
    for (Json& prefab : project["prefabs"]) {
        normalizeEntities(prefab);
    }
    for (Json& clip : project["animations"]) {
        prepareClip(clip);
    }
    const std::unordered_set<std::string> clipIds = idsOf(project["animations"]);
    for (Json& controller : project["animatorControllers"]) {
        normalizeController(controller, clipIds);
    }
    // Both steps need the controllers repaired first: this one reads the ids filled in there, and
    // linkAnimators reads the states.
    addControllerAssets(project);
    linkAnimators(project);

    const std::string activeSceneId = project["activeSceneId"].get<std::string>();
    const Json& scenes = project["scenes"];
    // A scene without an id is compared as null, which never equals the text of the active id.
    if (std::none_of(scenes.begin(), scenes.end(),
                     [&](const Json& scene) { return scene.value("id", Json()) == activeSceneId; })) {
        throw ProjectError("Project references an active scene that does not exist");
    }

    // The typed pass: reading completes every component from its type's defaults.
    auto result = std::make_shared<ProjectData>();
    readJson(project, *result);
    // Stored and default input go through the same completion, so either way the default device
    // bindings are applied.
    result->input = withDefaultDeviceBindings(hasInput ? result->input : DEFAULT_INPUT_CONFIGURATION);
    for (auto& asset : result->assets) {
        asset = normalizeAsset(asset);
    }
    for (auto& clip : result->animations) {
        clip = finishClip(clip);
    }
    for (auto& scene : result->scenes) {
        scene = completeSceneEntities(scene);
    }
    for (auto& prefab : result->prefabs) {
        prefab = completePrefabEntities(prefab);
    }
    // The Scene is dropped at once; it is built for what its constructor throws, which goes to the
    // caller so that no project is returned. This comes last, so that what is tested are the
    // completed scenes the caller will receive.
    for (const auto& scene : result->scenes) {
        Scene check(scene);
    }
    return result;
}

} // namespace zantu
