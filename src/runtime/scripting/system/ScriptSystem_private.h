#pragma once

// Private to the script system: the class behind makeScriptSystem, shared by its source files.

#include "runtime/scripting/system/ScriptSystem.h"

#include "runtime/audio/AudioMixer.h"
#include "runtime/core/RuntimeEntity.h"
#include "runtime/save/SaveStore.h"
#include "runtime/scripting/SourceMap.h"
#include "runtime/scripting/jsc/JsRuntime.h"
#include "shared/types/components/script.h"
#include "shared/types/record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu::runtime {

class ScriptSystem final : public RuntimeScripts {
public:
    ScriptSystem(const ScriptSetup& setup, const ScriptSystemOptions& options);
    ~ScriptSystem() override;

    void start() override;
    void advanceTimers(double scaledSeconds, double unscaledSeconds) override;
    void update(double seconds) override;
    void fixedUpdate(double seconds) override;
    void entitiesDestroyed(const std::unordered_set<std::string>& entityIds) override;
    void dispatchUIEvent(const std::string& entityId, const std::string& type) override;
    void onCollisionEnter(const CollisionEvent& event) override;
    void onCollisionStay(const CollisionEvent& event) override;
    void onCollisionExit(const CollisionEvent& event) override;
    bool hearsCollisions(const std::string& entityId) const override;
    bool hearsAnyCollisions() const override { return !m_destroyed && m_anyHearsCollisions; }
    void destroy() override;

    /// The older collision form: the first collider of each entity, no contacts.
    void collisionEnter(const std::string& entityId, const std::string& otherEntityId, bool isTrigger);
    void animationEvent(const std::string& entityId, const AnimationEvent& event) override;
    /// `onAnimationEvent` for every active record of the entity; the event is a JSON object.
    void animationEvent(const std::string& entityId, const std::string& eventJson);

private:
    struct Record {
        std::string componentId;
        std::string scriptAssetId;
        /// The component record last seen, to recognise it without comparing ids.
        const Component* component = nullptr;
        js::JsValue object;
        bool active = false;
        /// The instance has one of the collision or trigger hooks.
        bool hearsCollisions = false;
    };
    struct Entry {
        std::string entityId;
        std::vector<Record> records;
        /// The entity record at the last full synchronisation; null when that synchronisation could not
        /// find every record's component on it, so the next one looks again.
        EntityPtr entity;
    };
    /// One entity whose transform scripts look at: its slot in the shared transform buffer.
    struct Slot {
        std::string entityId;
        /// The record and its Transform as last found; valid while the scene's structure version is
        /// unchanged and the Transform still sits at its index. The pointer keeps the record alive.
        EntityPtr entity;
        const Component* transform = nullptr;
        std::size_t transformIndex = 0;
        /// The scene's structure and composition versions when `entity` and `transform` were found.
        std::uint64_t version = ~std::uint64_t{0};
        std::uint64_t composition = ~std::uint64_t{0};
        /// The entity's Rigidbody2D and colliders (see hasLiveCollider); known until `resolve` finds the
        /// entity again.
        const Component* rigidbody = nullptr;
        std::vector<const Component*> colliders;
        bool physicsKnown = false;
    };

    // scriptSystem.cpp
    /// Brings the records in line with the scene: at once when nothing a record depends on changed, else
    /// through `synchroniseAll`.
    void synchronise();
    void synchroniseAll();
    /// Whether every entry still matches its entity (same active states and script assets), while the
    /// scene's versions say no entity gained or lost components. Reads only cached pointers.
    bool entriesInStep() const;
    /// Records every entry's entity, for `entriesInStep`.
    void cacheEntries();
    /// Whether an entity's Script components match its records (ids, assets and active states) so that
    /// synchronising it would change nothing; the common case, checked without allocating.
    bool inStep(const EntityData& entity, const Entry* entry) const;
    /// Whether a record still matches its component: the same script asset and active state.
    static bool recordMatches(const Record& record, const EntityData& entity, const ScriptComponent& script);
    std::optional<Record> createRecord(const EntityData& entity, const ScriptComponent& component);
    void destroyRecord(const Record& record);
    void publishOrder();
    /// A frame phase: synchronises, refreshes the slots and calls `method` on every active record.
    void runPhase(const char* method, double seconds);
    void dispatchCollision(const char* method, const CollisionEvent& event);
    /// Whether the entity has an active script with a collision or trigger hook.
    bool receivesCollisions(const std::string& entityId) const;
    /// Runs one entry into JavaScript; a stop by the time limit is reported against the running hook.
    bool enter(const js::JsValue& function, std::span<const js::JsValue> arguments);
    /// Reports a script stopped by the time or heap limit against the hook that was running, and disables it.
    void reportTimeout(const js::JsError& error);
    /// Reports a stopped hook of one record (a prelude record object) and disables the record for good.
    void reportStopped(const js::JsValue& record, const std::string& method, const std::string& message,
                       const std::string& stack, bool outOfMemory);
    /// After an entry: tells the prelude whether to look at the heap after each hook (only near the limit).
    void watchHeap();
    /// Near the heap limit, each hook's growth of the process is counted against its script, so the script that
    /// grew the heap is the one stopped at the limit, whichever hook happens to be running when it is passed.
    void markHook(const js::JsValue& record, const js::JsValue& method);
    /// Ends the innermost marked hook and counts its own growth (without the hooks it called); gives the
    /// resident memory it read.
    std::size_t endMarkedHook();
    struct HeapGrowth;
    /// The script that grew the heap most while it was near the limit, if it grew it more than noise.
    const HeapGrowth* heapCulprit() const;
    /// Stops the culprit, if there is one.
    void stopHeapCulprit();
    /// Asked by the watchdog when the heap is over the limit while a hook runs: whether to stop that hook
    /// (true) or let it end and stop the script to blame after it (false).
    bool heapStopsRunningHook();
    void reportInternal(const js::JsError& error);
    void log(RuntimeLogLevel level, const std::string& message, const std::optional<ScriptSourceLocation>& location);
    ScriptSourceLocation locationOf(const AssetData* asset, const std::string& stack,
                                    std::optional<std::string> method) const;
    const AssetData* findAsset(std::string_view id) const;
    const scripting::SourceMap* sourceMapOf(const AssetData& asset) const;
    /// Starts a new epoch and refreshes every slot from the scene.
    void newEpoch();
    /// Starts a new epoch; slots are read from the scene again when scripts next look at them.
    void invalidateSlots();

    // scriptNatives.cpp
    using NativeBody = std::function<js::JsValue(const js::JsCall&)>;
    js::JsValue makeNatives();
    void define(js::JsValue& natives, const char* name, NativeBody body, bool moves = false);
    void addCoreNatives(js::JsValue& natives);
    void addEntityNatives(js::JsValue& natives);
    void addWorldNatives(js::JsValue& natives);
    void addServiceNatives(js::JsValue& natives);
    RuntimeEntity view(const std::string& entityId) const;
    // scriptSaveNatives.cpp, scriptAudioNatives.cpp: `Save` and `Audio`, their arguments as a JSON array.
    js::JsValue saveCall(const std::string& op, const Json& args);
    js::JsValue audioCall(const std::string& op, const Json& args);
    // scriptNavigationNatives.cpp: `Navigation` over the tilemap of an entity.
    js::JsValue navigationCall(const std::string& op, const std::string& entityId, const Json& args);
    // scriptSceneNatives.cpp: the active scene's view.
    void addGameServiceNatives(js::JsValue& natives);
    /// A field of an entity record written through the active scene's view.
    void writeEntityField(const std::string& entityId, const std::string& field, const Json& value);
    // scriptDialogueNatives.cpp
    /// The scripts' `Dialogue` calls (`args` is the JSON array of the call's arguments).
    js::JsValue dialogueService(const std::string& op, const Json& args);

    // scriptSlots.cpp
    int slotOf(const std::string& entityId);
    void loadSlot(int slot);
    void flushSlot(int slot);
    /// Whether moving the slot's entity must move physics bodies: subtreeHasLiveCollider, without the
    /// subtree walk and the component scan for an entity without children whose components did not change.
    bool hasLiveCollider(Slot& slot) const;
    /// Writes back the slots of the shared dirty list and empties it.
    void flushDirtySlots();
    /// Writes back every slot with changes and empties the dirty list.
    void flushAllSlots();
    /// flushSlot, for a slot whose entity may have lost its Transform.
    void writeBack(int slot);
    void growBuffer();
    /// Finds the slot's entity and Transform again when the cached ones may be stale; false when gone.
    bool resolve(Slot& slot);
    /// Writes every slot's current world values at the start of a phase, so scripts read them without a
    /// native call.
    void refreshSlots();
    js::JsValue moduleFunction(const std::string& assetId);

    ScriptSetup m_setup;
    ScriptSystemOptions m_options;
    std::shared_ptr<RuntimeEntityHooks> m_hooks;
    std::unordered_map<std::string, AssetPtr> m_assets;

    js::JsRuntime m_vm;
    js::JsContext m_context;
    js::JsValue m_natives;
    js::JsValue m_z;
    /// Prelude entries, looked up once.
    js::JsValue m_runPhase, m_createRecord, m_awake, m_setActive, m_startRecord, m_startAll, m_destroyRecord,
        m_setOrder, m_collision, m_uiEvent, m_animationEvent, m_animationComplete, m_advanceTimers, m_entitiesDestroyed,
        m_current, m_clearCurrent, m_flush, m_prepareTransforms, m_halt;
    /// Whether the prelude currently looks at the heap after each hook.
    bool m_watchingHeap = false;
    struct HeapMark {
        /// The hook's record and method name, as the prelude passed them: read only if the hook grew the heap.
        js::JsValue record;
        js::JsValue method;
        /// The process's resident memory when the hook began.
        std::size_t resident = 0;
        /// What the hooks it called grew, which is not its own.
        std::size_t nested = 0;
    };
    struct HeapGrowth {
        js::JsValue record;
        /// The hook that grew the most at once, reported when the script is stopped.
        std::string method;
        std::size_t bytes = 0;
        std::size_t largest = 0;
    };
    /// The running marked hooks, innermost last.
    std::vector<HeapMark> m_heapMarks;
    /// Growth counted per script component id.
    std::unordered_map<std::string, HeapGrowth> m_heapGrowth;
    /// The watchdog found the heap over the limit in a hook not to blame: the next hook end stops the culprit.
    bool m_heapOver = false;

    std::vector<Entry> m_entries;
    /// Positions in m_entries by entity id.
    std::unordered_map<std::string, std::size_t> m_entryIndex;
    void reindexEntries();
    bool m_started = false;
    /// The scene's structure and composition versions at the last full synchronisation.
    std::uint64_t m_syncedVersion = ~std::uint64_t{0};
    std::uint64_t m_syncedComposition = ~std::uint64_t{0};
    /// Script components the last full synchronisation left without a record (their creation failed):
    /// every synchronisation tries them again, so none may be skipped while there are any.
    std::size_t m_recordless = 0;
    bool m_destroyed = false;
    bool m_inPhase = false;
    /// Some record (active or not) has a collision hook; recomputed at every full synchronisation.
    bool m_anyHearsCollisions = false;

    std::unordered_map<std::string, js::JsValue> m_moduleFunctions;
    /// Script components ("{component id}\n{script asset id}") whose creation or hooks ran past the time or heap
    /// limit: they are not tried again while they name the same script.
    std::unordered_set<std::string> m_runaway;
    mutable std::unordered_map<std::string, std::optional<scripting::SourceMap>> m_sourceMaps;

    js::JsValue m_buffer;
    js::JsValue m_onBufferReplaced;
    double* m_data = nullptr;
    std::size_t m_capacity = 0;
    /// The dirty list shared with the prelude: [count, slot, slot, ...], room for every slot.
    js::JsValue m_dirtyBuffer;
    double* m_dirty = nullptr;
    std::vector<Slot> m_slots;
    std::unordered_map<std::string, int> m_slotIndex;

    /// Animator completion callbacks by handle: the owning component and the unsubscribe function.
    std::map<std::uint64_t, std::pair<std::string, std::function<void()>>> m_animatorCallbacks;
    /// The run's save store and mixer; a system made without them keeps its own, in memory.
    std::unique_ptr<SaveStore> m_ownSave;
    std::unique_ptr<AudioMixer> m_ownMixer;
    SaveStore* m_save = nullptr;
    AudioMixer* m_mixer = nullptr;
    std::uint64_t m_nextCallback = 1;
};

} // namespace zantu::runtime
