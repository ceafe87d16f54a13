/*
 * Keeps one JavaScript record for each Script component of a live scene and runs script hooks by
 * calling functions that the prelude hands over at construction. Phases, timer advances and
 * start() first bring the records in step with the scene through synchronise(), then enter
 * JavaScript; UI, animation and collision events go to the records of the last synchronisation.
 * m_entries holds the records grouped by entity and m_entryIndex maps an entity id to its position
 * there, so the two must change together. A script that breaks the time or heap limit is halted,
 * and its component and asset pair is kept in m_runaway so that no new record is made for it.
 * After destroy() the operations return without entering JavaScript.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/scriptModules.h"

#include "engine/components/remapEntityReferences.h"
#include "engine/live/LiveScene.h"
#include "shared/types/components/script.h"
#include "shared/utils/json.h"
#include "shared/utils/jsonDepth.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <array>

namespace zantu::runtime {

/// The engine prelude's source text (prelude.js, embedded at build time).
extern const char* const kScriptPreludeSource;

namespace {

constexpr const char* kPreludeUrl = "zantu://engine/prelude.js";
/// The transform buffer's header cell where the prelude keeps the number of pending timers.
constexpr std::size_t kTimerCountCell = 1;

} // namespace

// Start-up has a fixed order: the save store before the mixer that uses it, the hooks, then the
// prelude and its entry points, and the limits last. A prelude failure throws RuntimeError, and
// since construction has not finished, the destructor does not run then.
ScriptSystem::ScriptSystem(const ScriptSetup& setup, const ScriptSystemOptions& options)
    : m_setup(setup), m_options(options), m_context(m_vm) {
    // Null assets are skipped, and when two assets share an id the first one is kept, because
    // emplace does not overwrite.
    for (const AssetPtr& asset : m_setup.project.assets) {
        if (asset) {
            m_assets.emplace(asset->id, asset);
        }
    }
    m_save = m_setup.save;
    // A store from the setup is borrowed and must outlive this object; otherwise a memory-backed
    // one is created and owned here. Either way m_save is non-null before the mixer receives it.
    if (m_save == nullptr) {
        m_ownSave = std::make_unique<SaveStore>(std::make_shared<MemorySaveBackend>());
        m_save = m_ownSave.get();
    }
    m_mixer = m_setup.mixer;
    if (m_mixer == nullptr) {
        m_ownMixer = std::make_unique<AudioMixer>(m_setup.project.settings.audioMixer, m_save);
        m_mixer = m_ownMixer.get();
    }
    // Views made by scripts share one set of hooks into the runtime's systems.
    auto hooks = std::make_shared<RuntimeEntityHooks>();
    hooks->onStructureChanged = m_setup.structureChanged;
    // The hooks capture plain pointers to the setup's systems, so those systems must outlive every
    // view that still holds the hooks.
    RuntimePhysics* physics = &m_setup.physics;
    hooks->teleport = [physics](const std::string& id, zantu::Vector2 position) {
        return physics->teleport(id, position);
    };
    hooks->setVelocity = [physics](const std::string& id, zantu::Vector2 velocity) {
        physics->setVelocity(id, velocity);
    };
    hooks->getVelocity = [physics](const std::string& id) { return physics->getVelocity(id); };
    RuntimeAudio* audio = &m_setup.audio;
    hooks->playAudio = [audio](const std::string& id) { audio->play(id); };
    RuntimeAnimations* animations = &m_setup.animations;
    hooks->playAnimation = [animations](const std::string& id, const std::string& clip) { animations->play(id, clip); };
    hooks->stopAnimation = [animations](const std::string& id) { animations->stop(id); };
    hooks->animator = [animations](const std::string& id) -> std::optional<RuntimeAnimator> {
        // The system is looked up at each call, not at construction, so an animation system that
        // appears later is found. Without one the entity simply has no animator.
        if (AnimationSystem* system = animations->system()) {
            return RuntimeAnimator(*system, id);
        }
        return std::nullopt;
    };
    // This hook also captures the script system itself, which must therefore be alive when a view
    // destroys entities. Audio hears of the removal before any script clean-up runs.
    hooks->onEntitiesDestroyed = [this, audio](const std::unordered_set<std::string>& ids) {
        audio->entitiesDestroyed(ids);
        entitiesDestroyed(ids);
    };
    hooks->onEntitiesCreated = [audio](const std::vector<std::string>& ids) { audio->entitiesCreated(ids); };
    hooks->scriptKinds = scriptPropertyKindsOf(m_setup.project.assets);
    m_hooks = std::move(hooks);

    m_natives = makeNatives();
    const js::JsResult prelude = m_context.evaluate(kScriptPreludeSource, kPreludeUrl);
    if (!prelude) {
        throw RuntimeError("The script engine failed to start: " + prelude.error->describe());
    }
    // Evaluating the prelude yields a function; calling it with the natives yields the object that
    // carries the entry points. That object is also passed as the receiver in later calls.
    const js::JsResult z = prelude.value.call(std::array{m_natives});
    if (!z) {
        throw RuntimeError("The script engine failed to start: " + z.error->describe());
    }
    m_z = z.value;
    // The entry points are looked up once here and kept, so calls made every frame need no
    // property lookup by name.
    auto entry = [this](const char* name) { return m_z.property(name); };
    m_runPhase = entry("runPhase");
    m_createRecord = entry("createRecord");
    m_awake = entry("awake");
    m_setActive = entry("setActive");
    m_startRecord = entry("startRecord");
    m_startAll = entry("startAll");
    m_destroyRecord = entry("destroyRecord");
    m_setOrder = entry("setOrder");
    m_collision = entry("collision");
    m_uiEvent = entry("uiEvent");
    m_animationEvent = entry("animationEvent");
    m_animationComplete = entry("animationComplete");
    m_advanceTimers = entry("advanceTimers");
    m_entitiesDestroyed = entry("entitiesDestroyed");
    m_prepareTransforms = entry("prepareTransforms");
    m_current = entry("current");
    m_clearCurrent = entry("clearCurrent");
    m_flush = entry("flush");
    m_halt = entry("halt");
    // The limit is set only after the prelude has run, so start-up does not count against it. A
    // limit of zero or less sets none.
    if (m_options.timeLimit.count() > 0) {
        m_vm.setExecutionTimeLimit(m_options.timeLimit);
    }
    // The callback's result decides what happens at the limit: true stops the code that is
    // running, false lets it finish so that the culprit can be stopped at the hook's end.
    m_vm.setHeapLimit(m_options.heapLimitBytes, [this] { return heapStopsRunningHook(); });
}

ScriptSystem::~ScriptSystem() {
    if (!m_destroyed) {
        destroy();
    }
    // destroy() empties this map after running the same functions, so the loop only finds entries
    // that were added after destroy().
    for (auto& [id, callback] : m_animatorCallbacks) {
        if (callback.second) {
            callback.second();
        }
    }
}

// ---- entering JavaScript -------------------------------------------------------------------------------------

bool ScriptSystem::enter(const js::JsValue& function, std::span<const js::JsValue> arguments) {
    // The function's return value is dropped here. Code that needs it, such as createRecord() and
    // runPhase(), calls the function directly and handles errors itself.
    const js::JsResult result = function.call(arguments, m_z);
    if (!result) {
        if (result.error->timedOut) {
            reportTimeout(*result.error);
        } else {
            reportInternal(*result.error);
        }
    }
    // Checked after failed calls as well, because a hook that was stopped may still have changed
    // how near the heap is to its limit.
    watchHeap();
    return result.ok();
}

// Reads the cursor before clearing it, since the cursor is what identifies the script to disable;
// without one the stop is only logged. The JavaScript calls made from here do not go through
// enter(), so a failure in one of them cannot lead back into this method.
void ScriptSystem::reportTimeout(const js::JsError& error) {
    // The stop cannot be caught, so the prelude's cursor still names the hook that was running.
    const js::JsResult current = m_current.call({}, m_z);
    if (current && current.value.isObject()) {
        reportStopped(current.value.property("record"), current.value.property("method").toString(), error.message,
                      error.stack, error.outOfMemory);
    } else {
        log(RuntimeLogLevel::Error, error.message, std::nullopt);
    }
    m_clearCurrent.call({}, m_z);
    // The stop unwound every running hook.
    m_heapMarks.clear();
    // The stopped script could not write its transform changes back itself.
    flushAllSlots();
}

// Shared by time and heap stops: logs the reason, halts the record and bars it from being created
// again. For entity Player, method update and script Mover the log reads "Player.update():
// <message>; its Script component (Mover) is disabled". If the entity has already left the scene,
// its id stands in for the name.
void ScriptSystem::reportStopped(const js::JsValue& record, const std::string& method, const std::string& message,
                                 const std::string& stack, bool outOfMemory) {
    const std::string entityId = record.property("entityId").toString();
    const std::string componentId = record.property("componentId").toString();
    const std::string scriptAssetId = record.property("scriptAssetId").toString();
    // createRecord() hands over null as assetId for a built-in controller. Such a record has no
    // asset, so its message carries no location and shows scriptAssetId instead of an asset name.
    const js::JsValue assetId = record.property("assetId");
    const EntityData* entity = m_setup.scene->find(entityId);
    const std::string name = entity != nullptr ? entity->name : entityId;
    const AssetData* asset = assetId.isString() ? findAsset(assetId.toString()) : nullptr;
    std::optional<ScriptSourceLocation> location;
    if (asset != nullptr) {
        location = locationOf(asset, stack, method);
        if (!scripting::firstScriptFrame(stack)) {
            // Where it stopped is not known: no position rather than a wrong one.
            location->line = 0;
            location->column = 0;
        }
    }
    // Calling it again would stop the game for the whole limit every frame (or run the machine out of memory).
    const std::string script = asset != nullptr ? asset->name : scriptAssetId;
    log(RuntimeLogLevel::Error,
        name + "." + method + "(): " + message + "; its Script component (" + script + ") is disabled", location);
    m_halt.call(std::array{record, m_context.boolean(outOfMemory)}, m_z);
    // The same key is tested in createRecord(). Because it includes the asset id, giving the
    // component another script asset produces a different key and lets it run again.
    m_runaway.insert(componentId + "\n" + scriptAssetId);
    // Without this the halted script would keep its recorded growth and could be picked as the
    // culprit again. It also invalidates pointers returned by heapCulprit(), which is why
    // stopHeapCulprit() works on copies.
    m_heapGrowth.erase(componentId);
}

// Marks form a stack because one hook can cause another to run before it ends. Each mark stores
// the resident memory at the hook's start, and its nested growth starts at zero.
void ScriptSystem::markHook(const js::JsValue& record, const js::JsValue& method) {
    m_heapMarks.push_back({record, method, js::JsRuntime::residentBytes(), 0});
}

// Charges a hook only for the memory it added itself. Say an outer hook starts at 100 MB, an inner
// one runs from 110 to 140, and the outer ends at 150: the inner is charged 30, the outer's total
// is 50, and after subtracting the nested 30 it is charged 20. The current resident size is
// returned in every case.
std::size_t ScriptSystem::endMarkedHook() {
    const std::size_t now = js::JsRuntime::residentBytes();
    // reportTimeout() clears all marks, so an end may arrive without its mark. Nothing is charged
    // then.
    if (m_heapMarks.empty()) {
        return now;
    }
    HeapMark mark = std::move(m_heapMarks.back());
    m_heapMarks.pop_back();
    // Resident memory can shrink during a hook. The values are unsigned, so a plain subtraction
    // would wrap to a huge growth; a shrink counts as zero instead.
    const std::size_t total = now > mark.resident ? now - mark.resident : 0;
    if (!m_heapMarks.empty()) {
        m_heapMarks.back().nested += total;
    }
    const std::size_t own = total > mark.nested ? total - mark.nested : 0;
    if (own == 0) {
        return now;
    }
    // Growth adds up per component over many hooks, while the method name follows the single
    // largest one. Growth of 5 MB in update and then 8 MB in onCollisionStay gives 13 MB in total,
    // reported under onCollisionStay.
    HeapGrowth& growth = m_heapGrowth[mark.record.property("componentId").toString()];
    growth.bytes += own;
    if (own > growth.largest) {
        growth.largest = own;
        growth.method = mark.method.toString();
    }
    growth.record = std::move(mark.record);
    return now;
}

// Picks the component with the most recorded growth, or null when none reaches one thirty-second
// of the limit. With a limit of 256 MB that threshold is 8 MB. The result points into m_heapGrowth
// and is valid only until that element is erased.
const ScriptSystem::HeapGrowth* ScriptSystem::heapCulprit() const {
    // Growth below this is noise (the engine's own threads, a stopped script's memory not yet collected): no
    // script is stopped for it.
    const std::size_t least = m_vm.heapLimit() / 32;
    const HeapGrowth* culprit = nullptr;
    for (const auto& [componentId, growth] : m_heapGrowth) {
        if (growth.bytes >= least && (culprit == nullptr || growth.bytes > culprit->bytes)) {
            culprit = &growth;
        }
    }
    return culprit;
}

// Acts on a heap overrun that was postponed to a hook's end. If no component has grown enough to
// be blamed, nothing is halted, but the next heap check is deferred all the same.
void ScriptSystem::stopHeapCulprit() {
    m_heapOver = false;
    if (const HeapGrowth* culprit = heapCulprit()) {
        // Copied: the report forgets the culprit's growth.
        const js::JsValue record = culprit->record;
        // The stack is passed empty below because the growth was summed over several hooks, so no
        // single source position applies.
        const std::string method = culprit->method;
        reportStopped(record, method, m_vm.heapLimitMessage(), "", true);
    }
    // Its memory is only reclaimed at a later collection: do not blame another script before the heap grows again.
    m_vm.deferHeapCheck();
}

// Decides, while the heap is at its limit, whether the running hook is the one to stop. True stops
// it now; false lets it finish and leaves m_heapOver set, so that the stop follows at the hook's
// end.
bool ScriptSystem::heapStopsRunningHook() {
    if (m_heapMarks.empty()) {
        // While the heap is watched every hook is marked: none runs, so the next hook end stops the culprit.
        // Otherwise the running hook began before the heap came near the limit and grew it all the way.
        m_heapOver = m_watchingHeap;
        return !m_watchingHeap;
    }
    // The running hook's growth so far counts as its script's.
    const HeapMark& running = m_heapMarks.back();
    const std::size_t now = js::JsRuntime::residentBytes();
    const std::size_t total = now > running.resident ? now - running.resident : 0;
    const std::string componentId = running.record.property("componentId").toString();
    // The running hook's growth is added only for the comparison and taken back afterwards, since
    // endMarkedHook() would otherwise count it twice. With 10 MB recorded and 40 MB grown so far,
    // the script competes with 50 MB and is then set back to 10.
    HeapGrowth& growth = m_heapGrowth[componentId];
    const std::size_t counted = growth.bytes;
    growth.bytes += total > running.nested ? total - running.nested : 0;
    const HeapGrowth* culprit = heapCulprit();
    // heapCulprit() returns a pointer into the same map, so equal addresses mean that the running
    // hook's component is the culprit. This has to be settled before the element may be erased
    // below.
    const bool stopRunning = culprit == &growth;
    growth.bytes = counted;
    // The lookup above creates an element for a component that had none; it is removed again so
    // that the map lists only components with recorded growth.
    if (growth.bytes == 0) {
        m_heapGrowth.erase(componentId);
    }
    // Someone else (or no one yet): the running hook ends, and the hook end stops the culprit.
    m_heapOver = !stopRunning;
    return stopRunning;
}

// Acts only when the state flips, so a steady heap costs no property write. On leaving the range
// near the limit, the recorded growth is dropped, and scripts are not blamed later for an earlier
// episode.
void ScriptSystem::watchHeap() {
    const bool near = m_vm.heapNearLimit();
    if (near != m_watchingHeap) {
        m_watchingHeap = near;
        if (!near) {
            m_heapGrowth.clear();
        }
        m_z.setProperty("watchHeap", m_context.boolean(near));
    }
}

void ScriptSystem::reportInternal(const js::JsError& error) {
    log(RuntimeLogLevel::Error, error.describe(), std::nullopt);
}

void ScriptSystem::log(RuntimeLogLevel level, const std::string& message,
                       const std::optional<ScriptSourceLocation>& location) {
    // Without a log function in the setup, messages are dropped.
    if (m_setup.log) {
        m_setup.log(level, message, location);
    }
}

const AssetData* ScriptSystem::findAsset(std::string_view id) const {
    const auto found = m_assets.find(std::string(id));
    return found == m_assets.end() ? nullptr : found->second.get();
}

// Each asset's map is parsed on the first request and cached by asset id. An absent or unusable
// map is cached too, as an empty value, so it is not tried again for every error.
const scripting::SourceMap* ScriptSystem::sourceMapOf(const AssetData& asset) const {
    auto [it, inserted] = m_sourceMaps.try_emplace(asset.id);
    if (inserted && asset.sourceMap && *asset.sourceMap) {
        it->second = scripting::SourceMap::parse((**asset.sourceMap).dump());
    }
    return it->second ? &*it->second : nullptr;
}

ScriptSourceLocation ScriptSystem::locationOf(const AssetData* asset, const std::string& stack,
                                              std::optional<std::string> method) const {
    ScriptSourceLocation location;
    location.assetId = asset->id;
    location.file = asset->name;
    location.line = 1;
    location.column = 1;
    location.method = std::move(method);
    if (!stack.empty()) {
        location.stack = stack;
    }
    if (const auto frame = scripting::firstScriptFrame(stack)) {
        location.line = frame->line;
        location.column = frame->column;
        // The frame may name another script (an imported module); its own map applies.
        const AssetData* framed = asset->name == frame->assetName ? asset : nullptr;
        // Stack frames carry an asset's name, not its id, so the script is searched by name and
        // the first match in project order wins. The search has no effect when the frame already
        // names the given asset.
        for (const AssetPtr& candidate : m_setup.project.assets) {
            if (framed == nullptr && candidate && candidate->type == "script" && candidate->name == frame->assetName) {
                framed = candidate.get();
            }
        }
        if (framed != nullptr) {
            if (const scripting::SourceMap* map = sourceMapOf(*framed)) {
                if (const auto original = map->originalPosition(frame->line, frame->column)) {
                    location.line = original->line;
                    location.column = original->column;
                }
            }
        }
    }
    return location;
}

// ---- records -------------------------------------------------------------------------------------------------

std::optional<ScriptSystem::Record> ScriptSystem::createRecord(const EntityData& entity,
                                                               const ScriptComponent& component) {
    // A component with no script asset is treated as having an empty id, which finds no asset and
    // ends in the warning below.
    const std::string scriptAssetId = component.scriptAssetId ? *component.scriptAssetId : std::string();
    // Tested before anything else, so a halted script is neither created nor reported again when
    // later synchronisations retry it.
    if (m_runaway.contains(component.id + "\n" + scriptAssetId)) {
        return std::nullopt;
    }
    // Built-in controllers have no asset in the project. Their asset stays null, and the prelude
    // gets a null assetId together with the scriptAssetId that tells which controller is meant.
    const bool builtin =
        scriptAssetId == "builtin:platformer-controller" || scriptAssetId == "builtin:top-down-controller";
    const AssetData* asset = builtin ? nullptr : findAsset(scriptAssetId);
    if (!builtin && (asset == nullptr || asset->type != "script")) {
        log(RuntimeLogLevel::Warning, "Script component has no script asset", std::nullopt);
        return std::nullopt;
    }
    if (asset != nullptr && !asset->compiledSource) {
        const std::string message = asset->diagnostics && !asset->diagnostics->empty()
                                        ? joinText(*asset->diagnostics, "\n")
                                        : asset->name + " has not compiled";
        log(RuntimeLogLevel::Error, message, locationOf(asset, "", std::nullopt));
        return std::nullopt;
    }

    Json request = Json::object();
    request["componentId"] = component.id;
    request["entityId"] = entity.id;
    request["assetId"] = asset != nullptr ? Json(asset->id) : Json(nullptr);
    request["scriptAssetId"] = scriptAssetId;
    Json properties = Json::object();
    for (const auto& [name, value] : component.properties) {
        // Copying and handing over a value walk it recursively: one nested deeper than any document may be is
        // left out, before it is touched.
        if (jsonValueExceedsDepth(value)) {
            const std::string where = asset != nullptr ? asset->name : scriptAssetId;
            log(RuntimeLogLevel::Error,
                entity.name + ".create(): property \"" + name + "\" of " + where +
                    " is left out: " + std::string(kJsonTooDeepMessage),
                asset != nullptr ? std::optional(locationOf(asset, "", std::string("create"))) : std::nullopt);
            // Only this property is lost; the record is still created with the others.
            continue;
        }
        properties[name] = value;
    }
    request["properties"] = std::move(properties);
    // Maps each declared property name to its type, alongside the values. It stays an empty object
    // for built-in controllers and for scripts without declared properties.
    Json kinds = Json::object();
    if (asset != nullptr && asset->scriptProperties) {
        for (const ScriptPropertyMetadata& property : *asset->scriptProperties) {
            kinds[property.name] = property.type;
        }
    }
    request["kinds"] = std::move(kinds);

    // The request crosses into JavaScript as JSON text, so the script gets its own copy of the
    // property values and cannot change the component through them.
    const js::JsValue argument = m_context.parseJson(request.dump());
    // Called without enter() because the returned object is needed and a timeout needs the extra
    // step below.
    const js::JsResult made = m_createRecord.call(std::array{argument}, m_z);
    if (!made) {
        if (made.error->timedOut) {
            // Trying again at every synchronisation would stop the game for the whole limit each time.
            reportTimeout(*made.error);
            // reportTimeout() bars a script only if the cursor names its record, and here the
            // record was still being made. The key is therefore inserted directly as well.
            m_runaway.insert(component.id + "\n" + scriptAssetId);
        } else {
            reportInternal(*made.error);
        }
        return std::nullopt;
    }
    if (!made.value.isObject()) {
        return std::nullopt;
    }
    // The record keeps a plain pointer to the component; synchroniseAll() renews it when it reuses
    // the record. An error in awake is reported by enter(), but the record is still returned.
    // Activation is left to the caller and so comes after awake.
    Record record{component.id, scriptAssetId, &component, made.value, false};
    enter(m_awake, std::array{record.object});
    // Read after `awake`, which may give the instance its hooks.
    record.hearsCollisions = made.value.property("hearsCollisions").toBoolean();
    return record;
}

void ScriptSystem::destroyRecord(const Record& record) {
    enter(m_destroyRecord, std::array{record.object});
}

// Hands the prelude one flat list, in entry order and then in record order: entries with records
// [a1, a2] and [b1] give [a1, a2, b1].
void ScriptSystem::publishOrder() {
    std::vector<js::JsValue> objects;
    for (const Entry& entry : m_entries) {
        for (const Record& record : entry.records) {
            objects.push_back(record.object);
        }
    }
    enter(m_setOrder, std::array{m_context.array(objects)});
}

// Walks the entity's Script components and the entry's records side by side, passing over other
// component types. The counts and the order must agree, so swapping two Script components is
// enough to fail. With a null entry the result is true only for an entity that has no Script
// component.
bool ScriptSystem::inStep(const EntityData& entity, const Entry* entry) const {
    std::size_t matched = 0;
    for (const ComponentPtr& component : entity.components) {
        const auto* script = componentAs<ScriptComponent>(component.get());
        if (script == nullptr) {
            continue;
        }
        if (entry == nullptr || matched >= entry->records.size()) {
            return false;
        }
        const Record& record = entry->records[matched++];
        if ((record.component != script && record.componentId != script->id) ||
            !recordMatches(record, entity, *script)) {
            return false;
        }
    }
    return entry == nullptr || matched == entry->records.size();
}

// A record is active only while both the entity and the component are enabled, so switching off
// either one makes the comparison fail and leads to a setActive call. No asset on the component
// matches an empty recorded id.
bool ScriptSystem::recordMatches(const Record& record, const EntityData& entity, const ScriptComponent& script) {
    const bool sameAsset =
        script.scriptAssetId ? record.scriptAssetId == *script.scriptAssetId : record.scriptAssetId.empty();
    return sameAsset && record.active == (entity.enabled && script.enabled);
}

bool ScriptSystem::entriesInStep() const {
    // Called only while the scene's versions are unchanged, so every cached component still sits where it
    // was found; what may have changed in place are the enabled flags and script assets.
    for (const Entry& entry : m_entries) {
        const EntityData* entity = entry.entity.get();
        // A null entity means cacheEntries() could not confirm the component pointers. The test
        // has to come before the loop, which dereferences them.
        if (entity == nullptr) {
            return false;
        }
        for (const Record& record : entry.records) {
            if (!recordMatches(record, *entity, static_cast<const ScriptComponent&>(*record.component))) {
                return false;
            }
        }
    }
    return true;
}

// Runs after each full pass to prepare the quick check. The collision flag is rebuilt from
// nothing, so it falls back to false once the last script with a collision hook is gone.
void ScriptSystem::cacheEntries() {
    const SceneData& scene = m_setup.scene->data();
    m_anyHearsCollisions = false;
    for (Entry& entry : m_entries) {
        for (const Record& record : entry.records) {
            m_anyHearsCollisions = m_anyHearsCollisions || record.hearsCollisions;
        }
        entry.entity.reset();
        const auto index = scene.indexOf(entry.entityId);
        if (!index) {
            continue;
        }
        const EntityPtr& entity = scene.entities[*index];
        const auto& components = entity->components;
        // The entity is cached only if each record's component pointer is found among its current
        // components. The pointers are merely compared here, never followed, so one that has gone
        // stale does no harm.
        const bool placed = std::all_of(entry.records.begin(), entry.records.end(), [&](const Record& record) {
            return std::any_of(components.begin(), components.end(),
                               [&](const ComponentPtr& component) { return component.get() == record.component; });
        });
        if (placed) {
            entry.entity = entity;
        }
    }
}

// The usual frame ends at the quick check. A full pass is needed when a version moved, when a flag
// or script asset changed in place, or when m_recordless is above zero, so that components which
// got no record are tried again.
void ScriptSystem::synchronise() {
    const LiveScene& scene = *m_setup.scene;
    // Entities gain or lose Script components only through the scene's own operations, which the two
    // versions count; everything else a record depends on is read through the cached pointers.
    if (scene.structureVersion() == m_syncedVersion && scene.compositionVersion() == m_syncedComposition &&
        m_recordless == 0 && entriesInStep()) {
        return;
    }
    synchroniseAll();
    // Comes after the pass because the hooks run during it may have changed entities and entries.
    cacheEntries();
}

void ScriptSystem::synchroniseAll() {
    LiveScene& scene = *m_setup.scene;
    bool changed = false;
    // The versions are stored before any hook runs. If a hook changes the scene during the pass,
    // the stored number stays behind and the next synchronise() makes another full pass.
    m_syncedComposition = scene.compositionVersion();
    m_recordless = 0;

    // 1. Entities that left the scene take their records with them (only removals change the structure
    // version, so an unchanged version means there is nothing to look for).
    const bool structureChanged = scene.structureVersion() != m_syncedVersion;
    m_syncedVersion = scene.structureVersion();
    // The index moves on only when nothing was erased: if B leaves [A, B, C], C slides to position
    // 1 and is looked at next. The entry is taken out and the index rebuilt before the destroy
    // calls, so hooks run by them see a consistent list.
    for (std::size_t i = 0; structureChanged && i < m_entries.size();) {
        if (scene.contains(m_entries[i].entityId)) {
            ++i;
            continue;
        }
        const Entry gone = std::move(m_entries[i]);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        reindexEntries();
        changed = true;
        for (const Record& record : gone.records) {
            destroyRecord(record);
        }
    }

    // Entities about to get records have their transform views made together first (see prepareTransforms).
    std::vector<js::JsValue> arriving;
    // An entity counts as arriving when it has no entry and at least one Script component, which
    // is what a failed inStep() with a null entry means.
    for (std::size_t index = 0; index < scene.size(); ++index) {
        const EntityData& entity = scene.at(index);
        const auto found = m_entryIndex.find(entity.id);
        if (found == m_entryIndex.end() && !inStep(entity, nullptr)) {
            arriving.push_back(m_context.string(entity.id));
        }
    }
    if (!arriving.empty()) {
        enter(m_prepareTransforms, std::array{m_context.array(arriving)});
    }

    // 2. Every entity's Script components, in scene and component order. Hooks may change the scene while
    // this runs, so entities are looked up by position each time and their components copied first.
    for (std::size_t index = 0; index < scene.size(); ++index) {
        const EntityData& entity = scene.at(index);
        // Entries usually follow scene order, so the next entry is tried before the index.
        Entry* entry = nullptr;
        if (index < m_entries.size() && m_entries[index].entityId == entity.id) {
            entry = &m_entries[index];
        } else if (const auto found = m_entryIndex.find(entity.id); found != m_entryIndex.end()) {
            entry = &m_entries[found->second];
        }
        if (inStep(entity, entry)) {
            continue;
        }
        std::vector<std::shared_ptr<const ScriptComponent>> components;
        for (const ComponentPtr& component : entity.components) {
            if (const auto* script = componentAs<ScriptComponent>(component.get())) {
                // Each copied pointer shares ownership with the component it came from. The
                // component therefore stays alive through the loop even if a hook removes it or
                // destroys the entity.
                components.emplace_back(component, script);
            }
        }
        auto entryIt = entry != nullptr ? m_entries.begin() + (entry - m_entries.data()) : m_entries.end();
        // The id, the flag and the old records are copied because the calls below may run hooks
        // that change the scene or the entry list, after which entity, entry and entryIt may no
        // longer be valid.
        const std::string entityId = entity.id;
        const bool entityEnabled = entity.enabled;
        std::vector<Record> old = entryIt != m_entries.end() ? entryIt->records : std::vector<Record>{};
        std::vector<bool> kept(old.size(), false);
        std::vector<Record> next;
        bool listChanged = false;
        for (const auto& component : components) {
            const std::string assetId = component->scriptAssetId ? *component->scriptAssetId : std::string();
            const bool active = entityEnabled && component->enabled;
            // A value equal to old.size() means no match. Records already claimed are skipped, so
            // two components with the same id cannot share one record.
            std::size_t found = old.size();
            for (std::size_t r = 0; r < old.size(); ++r) {
                if (!kept[r] && old[r].componentId == component->id) {
                    found = r;
                    break;
                }
            }
            // The same component with the same script keeps its JavaScript instance and therefore
            // its state. A changed script asset falls through to the code below, which destroys
            // the old record and creates a new one.
            if (found < old.size() && old[found].scriptAssetId == assetId) {
                kept[found] = true;
                Record record = old[found];
                // The component object may have been replaced by another with the same id, so the
                // pointer is renewed even when nothing else changed.
                record.component = component.get();
                if (record.active != active) {
                    record.active = active;
                    enter(m_setActive,
                          std::array{record.object, m_context.boolean(active), m_context.boolean(m_started)});
                }
                next.push_back(std::move(record));
                continue;
            }
            listChanged = true;
            if (found < old.size()) {
                kept[found] = true;
                destroyRecord(old[found]);
            }
            const EntityData* current = scene.find(entityId);
            // A hook run earlier in this loop may have destroyed the entity. Records made so far
            // are still stored below, and the next pass removes them, since the removal changed
            // the structure version.
            if (current == nullptr) {
                break;
            }
            std::optional<Record> record = createRecord(*current, *component);
            if (!record) {
                continue;
            }
            record->active = active;
            // The last argument tells the prelude whether start() has already happened. It is
            // false for records activated by the synchronisation inside start(), which is followed
            // by startAll.
            if (active) {
                enter(m_setActive, std::array{record->object, m_context.boolean(true), m_context.boolean(m_started)});
            }
            next.push_back(std::move(*record));
        }
        // What is left unclaimed belongs to components that are gone. With old records [a, b] and
        // only component b remaining, b is kept and a is destroyed here.
        for (std::size_t r = 0; r < old.size(); ++r) {
            if (!kept[r]) {
                listChanged = true;
                destroyRecord(old[r]);
            }
        }
        // Three components with two records add 1. Any total above zero keeps synchronise() from
        // taking its quick way out.
        m_recordless += components.size() - next.size();
        // Hooks run above may have changed the entry list: find the entity's entry again.
        const auto again = m_entryIndex.find(entityId);
        entryIt = again != m_entryIndex.end() ? m_entries.begin() + static_cast<std::ptrdiff_t>(again->second)
                                              : m_entries.end();
        // An entry is not kept without records, so finding an entity in the index means it has at
        // least one.
        if (next.empty()) {
            if (entryIt != m_entries.end()) {
                m_entries.erase(entryIt);
                reindexEntries();
                changed = true;
            }
        } else if (entryIt == m_entries.end()) {
            // New entries go to the end, so an entity that gains its first script later comes
            // after the existing entries in the published order. No other position shifts, and
            // adding one index element is enough.
            m_entries.push_back(Entry{entityId, std::move(next), nullptr});
            m_entryIndex.emplace(entityId, m_entries.size() - 1);
            changed = true;
        } else {
            entryIt->records = std::move(next);
            changed = changed || listChanged;
        }
    }
    // Published once for the whole pass, not per entity. Switching records on or off does not need
    // it.
    if (changed) {
        publishOrder();
    }
}

// ---- the system's operations ---------------------------------------------------------------------------------

void ScriptSystem::start() {
    if (m_destroyed) {
        return;
    }
    invalidateSlots();
    synchronise();
    // Set after synchronise(), so the records made there are activated as not yet started and
    // startAll deals with them. Records that arrive later are activated as started.
    m_started = true;
    enter(m_startAll, {});
}

// Raises the counter in the first header cell, which marks the transform slots as out of date, and
// refreshes them at once. It is meant for calls that are about to run scripts. Without a transform
// buffer it does nothing.
void ScriptSystem::newEpoch() {
    if (m_data != nullptr) {
        m_data[0] += 1;
        refreshSlots();
    }
}

// The cheaper half of newEpoch(): it only marks the slots as out of date and leaves reading them
// to whoever needs them.
void ScriptSystem::invalidateSlots() {
    if (m_data != nullptr) {
        m_data[0] += 1;
    }
}

// Has to follow every erase from m_entries. Later entries move down by one, and an old position
// would lead to another entity's records.
void ScriptSystem::reindexEntries() {
    m_entryIndex.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entryIndex.emplace(m_entries[i].entityId, i);
    }
}

void ScriptSystem::runPhase(const char* method, double seconds) {
    if (m_destroyed) {
        return;
    }
    // Slots are marked out of date before synchronise(), because awake and other hooks may run in
    // it, and refreshed after it, because those hooks may have changed the scene.
    invalidateSlots();
    synchronise();
    newEpoch();
    const js::JsValue name = m_context.string(method);
    const js::JsValue delta = m_context.number(seconds);
    double from = 0;
    // Repeats the phase only after a timeout. If the hook at position 4 runs too long, it is
    // reported and the next call starts from 5, so earlier hooks do not run twice.
    for (;;) {
        const js::JsResult result = m_runPhase.call(std::array{name, delta, m_context.number(from)}, m_z);
        if (result) {
            watchHeap();
            return;
        }
        // An error other than a timeout ends the phase here without a restart.
        if (!result.error->timedOut) {
            reportInternal(*result.error);
            return;
        }
        // The hook that ran too long is reported and skipped; the others still get this phase.
        const double stopped = m_z.property("position").toNumber();
        // Comes after the position was read, since reporting enters the prelude again and clears
        // its cursor.
        reportTimeout(*result.error);
        from = stopped + 1;
    }
}

void ScriptSystem::update(double seconds) {
    runPhase("update", seconds);
}

void ScriptSystem::fixedUpdate(double seconds) {
    runPhase("fixedUpdate", seconds);
}

void ScriptSystem::advanceTimers(double scaledSeconds, double unscaledSeconds) {
    if (m_destroyed) {
        return;
    }
    invalidateSlots();
    // Runs even when no timer is pending, so records follow scene changes on every advance.
    synchronise();
    // Without timers nothing runs in JavaScript on an advance, so neither the slots nor an entry are needed.
    // The prelude keeps the timer count in the transform buffer's header.
    if (m_data[kTimerCountCell] == 0) {
        return;
    }
    newEpoch();
    enter(m_advanceTimers, std::array{m_context.number(scaledSeconds), m_context.number(unscaledSeconds)});
}

// Tells the prelude which entities went and which script instances belonged to them. Owners are
// taken from m_entries, where a destroyed entity's records may still be listed until the next
// synchronise(). An instance of component c7 on entity e1 gets the key "e1", a line break, "c7".
void ScriptSystem::entitiesDestroyed(const std::unordered_set<std::string>& entityIds) {
    if (m_destroyed) {
        return;
    }
    std::vector<js::JsValue> ids;
    std::vector<js::JsValue> owners;
    for (const std::string& id : entityIds) {
        ids.push_back(m_context.string(id));
    }
    for (const Entry& entry : m_entries) {
        if (entityIds.contains(entry.entityId)) {
            for (const Record& record : entry.records) {
                // Script instances are owned by (entity, component): see ownerKey in the prelude.
                owners.push_back(m_context.string(entry.entityId + "\n" + record.componentId));
            }
        }
    }
    enter(m_entitiesDestroyed, std::array{m_context.array(ids), m_context.array(owners)});
}

void ScriptSystem::dispatchUIEvent(const std::string& entityId, const std::string& type) {
    if (m_destroyed) {
        return;
    }
    // The slots are refreshed but the records are not synchronised, so a component added since the
    // last synchronisation does not hear this event.
    newEpoch();
    enter(m_uiEvent, std::array{m_context.string(entityId), m_context.string(type)});
}

bool ScriptSystem::receivesCollisions(const std::string& entityId) const {
    // The flag comes from the last cacheEntries(), and most scenes without collision scripts are
    // answered here without a lookup by id.
    if (!m_anyHearsCollisions) {
        return false; // no script of the scene has a collision hook
    }
    const auto found = m_entryIndex.find(entityId);
    if (found == m_entryIndex.end()) {
        return false;
    }
    const Entry& entry = m_entries[found->second];
    return std::any_of(entry.records.begin(), entry.records.end(),
                       [](const Record& r) { return r.active && r.hearsCollisions; });
}

bool ScriptSystem::hearsCollisions(const std::string& entityId) const {
    return !m_destroyed && receivesCollisions(entityId);
}

void ScriptSystem::dispatchCollision(const char* method, const CollisionEvent& event) {
    // Only the receiving entity's active scripts with a collision hook hear it: for every other pair (most of
    // them in a busy scene) this check is all it costs.
    if (m_destroyed || !receivesCollisions(event.entityId)) {
        return;
    }
    const EntityData* self = m_setup.scene->find(event.entityId);
    const EntityData* other = m_setup.scene->find(event.otherEntityId);
    auto hasCollider = [](const EntityData* entity, const std::string& colliderId) {
        if (entity == nullptr) {
            return false;
        }
        for (const ComponentPtr& component : entity->components) {
            if (component && component->id == colliderId) {
                return true;
            }
        }
        return false;
    };
    // Either entity or either collider may have been removed since the contact was found, for
    // example by an earlier hook. The event is then dropped, and this applies to enter, stay and
    // exit alike.
    if (!hasCollider(self, event.colliderId) || !hasCollider(other, event.otherColliderId)) {
        return;
    }
    // The numbers travel as one flat array: normal, relative velocity, then five per contact (point, normal,
    // separation).
    std::vector<js::JsValue> numbers;
    // Two contacts make 4 + 2 * 5 = 14 numbers. The count of contacts is not sent, as it follows
    // from the length.
    numbers.reserve(4 + event.contacts.size() * 5);
    for (const double value : {event.normal.x, event.normal.y, event.relativeVelocity.x, event.relativeVelocity.y}) {
        numbers.push_back(m_context.number(value));
    }
    for (const CollisionContact& contact : event.contacts) {
        for (const double value :
             {contact.point.x, contact.point.y, contact.normal.x, contact.normal.y, contact.separation}) {
            numbers.push_back(m_context.number(value));
        }
    }
    // Transform slots are read again only where the receiving scripts look.
    invalidateSlots();
    enter(m_collision,
          std::array{m_context.string(method), m_context.string(event.entityId), m_context.string(event.colliderId),
                     m_context.string(event.otherEntityId), m_context.string(event.otherColliderId),
                     m_context.boolean(event.isTrigger), m_context.array(numbers)});
}

// The trigger flag chooses the hook's name, so one event reaches either the trigger hook or the
// collision hook, not both. Stay and exit work the same way.
void ScriptSystem::onCollisionEnter(const CollisionEvent& event) {
    dispatchCollision(event.isTrigger ? "onTriggerEnter" : "onCollisionEnter", event);
}

void ScriptSystem::onCollisionStay(const CollisionEvent& event) {
    dispatchCollision(event.isTrigger ? "onTriggerStay" : "onCollisionStay", event);
}

void ScriptSystem::onCollisionExit(const CollisionEvent& event) {
    dispatchCollision(event.isTrigger ? "onTriggerExit" : "onCollisionExit", event);
}

// Builds an event from two entity ids alone, using each entity's first collider and no contact
// points. If either entity has left the scene or has no collider, nothing is sent.
void ScriptSystem::collisionEnter(const std::string& entityId, const std::string& otherEntityId, bool isTrigger) {
    auto firstCollider = [this](const std::string& id) -> std::optional<std::string> {
        const EntityData* entity = m_setup.scene->find(id);
        if (entity == nullptr) {
            return std::nullopt;
        }
        for (const ComponentPtr& component : entity->components) {
            const std::string_view type = component->componentType().name;
            // The suffix has 10 characters and the type name must be longer, so "BoxCollider2D"
            // with 13 counts while a bare "Collider2D" does not.
            if (type.size() > 10 && type.substr(type.size() - 10) == "Collider2D") {
                return component->id;
            }
        }
        return std::nullopt;
    };
    const auto self = firstCollider(entityId);
    const auto other = firstCollider(otherEntityId);
    if (!self || !other) {
        return;
    }
    CollisionEvent event;
    event.entityId = entityId;
    event.colliderId = *self;
    event.otherEntityId = otherEntityId;
    event.otherColliderId = *other;
    event.isTrigger = isTrigger;
    onCollisionEnter(event);
}

void ScriptSystem::animationEvent(const std::string& entityId, const AnimationEvent& event) {
    // The optional values are present only when the marker has them.
    Json payload = {{"name", event.name}, {"frame", event.frame}, {"normalizedTime", event.normalizedTime}};
    if (event.stringValue) {
        payload["stringValue"] = *event.stringValue;
    }
    if (event.numberValue) {
        payload["numberValue"] = *event.numberValue;
    }
    if (event.booleanValue) {
        payload["booleanValue"] = *event.booleanValue;
    }
    // The event goes on as JSON text, so both overloads share one way into JavaScript.
    animationEvent(entityId, payload.dump());
}

void ScriptSystem::animationEvent(const std::string& entityId, const std::string& eventJson) {
    if (m_destroyed) {
        return;
    }
    newEpoch();
    enter(m_animationEvent, std::array{m_context.string(entityId), m_context.parseJson(eventJson)});
}

// The entries are moved out first, so hooks run by the destroy calls find no records left to
// reach. The destroyed flag is set last: with it set earlier, calls those hooks make back into the
// system would be ignored. A second call returns at once.
void ScriptSystem::destroy() {
    if (m_destroyed) {
        return;
    }
    std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    m_entryIndex.clear();
    for (const Entry& entry : entries) {
        for (const Record& record : entry.records) {
            destroyRecord(record);
        }
    }
    // Runs after the records are gone, so the destroy calls above still find the prelude's state
    // in place.
    enter(m_z.property("reset"), {});
    for (auto& [id, callback] : m_animatorCallbacks) {
        if (callback.second) {
            callback.second();
        }
    }
    m_animatorCallbacks.clear();
    m_started = false;
    m_destroyed = true;
}

// ---- makers --------------------------------------------------------------------------------------------------

std::unique_ptr<RuntimeScripts> makeScriptSystem(const ScriptSetup& setup, const ScriptSystemOptions& options) {
    return std::make_unique<ScriptSystem>(setup, options);
}

std::function<std::unique_ptr<RuntimeScripts>(const ScriptSetup&)>
makeScriptSystemFactory(ScriptSystemOptions options) {
    // The options are captured by value, so the factory does not depend on the caller's copy and
    // gives each system it makes the same limits.
    return [options](const ScriptSetup& setup) { return makeScriptSystem(setup, options); };
}

} // namespace zantu::runtime
