/*
 * Holds the editor's state as an immutable shared value and runs each change through one path. A
 * caller copies the current state, alters the copy and hands it to commit, which records an undo
 * step if the project pointer changed, publishes the copy, updates crash recovery and then calls
 * the listeners. Undo, redo and transactions move project and selection pairs between the history
 * stacks and commit without recording again. Because change is detected by comparing project
 * pointers, a project must be replaced, not edited in place.
 */
#include "editor/store/EditorStore.h"

#include "editor/store/RecoverySnapshots.h"
#include "editor/store/storeInternals.h"
#include "engine/project/createProject.h"
#include "shared/utils/id.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zantu::editor {

// Lives behind a shared pointer so that an unsubscribe function can hold it weakly and outlast the
// store.
struct EditorStore::Listeners {
    struct Entry {
        std::uint64_t id = 0;
        // Shared, so copying the list in notify is cheap and a listener that removes itself stays
        // alive until its call returns.
        std::shared_ptr<Listener> listener;
        // The same flag is held by the entry, its copies in a running notify and the unsubscribe
        // function, so clearing it reaches them all.
        std::shared_ptr<bool> active;
    };
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
};

namespace {

// Wall-clock time can be set back, so a later call may return a smaller number.
std::int64_t systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

EditorStore::EditorStore(EditorStoreOptions options)
    : m_options(std::move(options)), m_host(m_options.host), m_listeners(std::make_shared<Listeners>()),
      m_history(std::make_unique<History>()), m_saves(std::make_unique<SaveQueue>()) {
    // Checked before the first dereference below. The store does not own the storage and reads it
    // again later, so the caller must keep it alive as long as the store.
    if (!m_options.storage) {
        throw std::invalid_argument("The editor store needs a storage for the local workspace");
    }
    m_projectStorage = std::make_unique<ProjectStorage>(*m_options.storage);

    EditorState initial;
    ProjectPtr loaded = m_projectStorage->load();
    initial.project = loaded ? loaded : createStarterProject();
    initial.selectedIds = makeSelection({});
    initial.animatorDebug = std::make_shared<const AnimatorDebugMap>();
    initial.consoleEntries = std::make_shared<const ConsoleEntries>();
    appendConsole(initial, ConsoleLevel::Info, "Editor workspace ready");
    // A null project alone may just mean that nothing was stored; the warning appears only when
    // the load also left an error.
    if (!loaded && m_projectStorage->lastLoadError()) {
        appendConsole(initial, ConsoleLevel::Warning,
                      "Local workspace recovery failed: " + *m_projectStorage->lastLoadError(), "Project");
    }
    // Set directly, not through commit, which compares against an existing m_state.
    m_state = std::make_shared<const EditorState>(std::move(initial));

    if (m_options.recoveryStorage) {
        m_recovery = std::make_unique<RecoverySnapshots>(*m_options.recoveryStorage, m_options.recoveryDelay);
    }
}

// Defaulted here, not in the header, because the unique pointers need the complete types of
// History, SaveQueue and RecoverySnapshots to delete them.
EditorStore::~EditorStore() = default;

// ---- The observable container --------------------------------------------------------------------------

void EditorStore::setState(const EditorStatePatch& patch) {
    EditorState next = *m_state;
    patch.applyTo(next);
    commit(std::move(next));
}

void EditorStore::setState(const std::function<EditorStatePatch(const EditorState&)>& makePatch) {
    setState(makePatch(*m_state));
}

EditorStore::Unsubscribe EditorStore::subscribe(Listener listener) {
    auto active = std::make_shared<bool>(true);
    const std::uint64_t id = m_listeners->nextId++;
    m_listeners->entries.push_back({id, std::make_shared<Listener>(std::move(listener)), active});
    // Clearing the flag comes first and works even during a notify pass, which runs on its own
    // copy of the list. Ids are not reused, so a second call finds nothing to erase.
    return [weak = std::weak_ptr<Listeners>(m_listeners), id, active] {
        *active = false;
        if (auto listeners = weak.lock()) {
            std::erase_if(listeners->entries, [id](const Listeners::Entry& entry) { return entry.id == id; });
        }
    };
}

void EditorStore::setHost(EditorHost* host) {
    m_host = host;
}

// The null project is refused before anything is modified, so a throw there leaves state, history
// and listeners as they were. Other null members become empty values, so readers can dereference
// them.
void EditorStore::commit(EditorState next, bool record) {
    if (!next.project) {
        throw std::invalid_argument("The editor state needs a project");
    }
    if (!next.selectedIds) {
        next.selectedIds = makeSelection({});
    }
    if (!next.consoleEntries) {
        next.consoleEntries = std::make_shared<const ConsoleEntries>();
    }
    if (!next.animatorDebug) {
        next.animatorDebug = std::make_shared<const AnimatorDebugMap>();
    }
    // Keeps the old state alive for the listeners after m_state is replaced.
    EditorStatePtr previous = m_state;
    const bool projectChanged = next.project != previous->project;
    // Must come before the isDirty test below, since recording marks the state as unsaved. A
    // caller that wants a different project to count as saved has to pass record as false.
    if (projectChanged && record) {
        recordChange(*previous, next);
    }
    // A state marked saved names the clean project; one marked unsaved while showing it (a recovered
    // snapshot, a new project from a template) means there is no clean project to return to.
    if (!next.isDirty) {
        m_cleanProject = next.project;
    } else if (next.project == m_cleanProject) {
        m_cleanProject = nullptr;
    }
    m_state = std::make_shared<const EditorState>(std::move(next));
    // Undoing back to the saved project changes the pointer and clears isDirty, which cancels the
    // pending snapshot. A commit that clears isDirty but keeps the same project does not touch
    // recovery here.
    if (projectChanged && m_recovery) {
        if (m_state->isDirty) {
            m_recovery->schedule(m_state->project);
        } else {
            m_recovery->cancel();
        }
    }
    // Hold the new state: a listener that changes the store replaces m_state while others still read it.
    const EditorStatePtr current = m_state;
    // Comes last, so a listener that reads or changes the store finds it fully updated. A nested
    // commit notifies everyone before this pass goes on, so for later listeners getState() may be
    // newer than the state they are handed.
    notify(current, previous);
}

void EditorStore::notify(const EditorStatePtr& next, const EditorStatePtr& previous) {
    // A listener may subscribe, unsubscribe or change the store; work on a copy of the list and skip
    // listeners removed meanwhile.
    const std::vector<Listeners::Entry> entries = m_listeners->entries;
    // A listener added during this pass is not in the copy and first hears the next commit.
    for (const Listeners::Entry& entry : entries) {
        if (*entry.active) {
            (*entry.listener)(*next, *previous);
        }
    }
}

std::int64_t EditorStore::now() const {
    return m_options.clock ? m_options.clock() : systemMilliseconds();
}

// ---- History ---------------------------------------------------------------------------------------------

void EditorStore::recordChange(const EditorState& previous, EditorState& next) {
    // Stores the state before the change, which is what undo returns to. The exchange uses up the
    // key, so it labels one change only; a commit that leaves the project alone does not consume
    // it.
    m_history->record({previous.project, previous.selectedIds}, std::exchange(m_pendingHistoryKey, {}), now());
    next.isDirty = true;
    // Has to follow the recording, which alters the stacks these flags are read from.
    refreshHistoryFlags(next);
}

void EditorStore::refreshHistoryFlags(EditorState& state) const {
    state.canUndo = !m_history->past.empty();
    state.canRedo = !m_history->future.empty();
}

void EditorStore::setPendingHistoryKey(std::string key) {
    m_pendingHistoryKey = std::move(key);
}

bool EditorStore::inHistoryTransaction() const {
    return m_history->transactionStart.has_value();
}

// With past [A, B] and C current, undo leaves past [A], makes B current and puts C on future; redo
// then restores past [A, B] with C current.
void EditorStore::undo() {
    if (m_history->past.empty()) {
        return;
    }
    HistorySnapshot snapshot = std::move(m_history->past.back());
    m_history->past.pop_back();
    m_history->future.push_back({m_state->project, m_state->selectedIds});
    restoreSnapshot(std::move(snapshot));
}

// Expects the caller to have updated both stacks already, because the flags are computed from them
// here. Clearing both keys keeps the next edit from joining a step made before the undo or redo.
void EditorStore::restoreSnapshot(HistorySnapshot snapshot) {
    m_history->lastKey.clear();
    m_pendingHistoryKey.clear();
    EditorState next = draft();
    next.project = std::move(snapshot.project);
    next.selectedIds = std::move(snapshot.selectedIds);
    // Snapshots keep the original pointers, so saving P, editing to Q and undoing gives P again
    // and shows it as saved. With no clean project, every restored project counts as unsaved.
    next.isDirty = next.project != m_cleanProject;
    refreshHistoryFlags(next);
    // Not recorded: undo and redo have moved the snapshots themselves, and recording would add a
    // step and mark the project unsaved.
    commit(std::move(next), false);
}

void EditorStore::redo() {
    if (m_history->future.empty()) {
        return;
    }
    HistorySnapshot snapshot = std::move(m_history->future.back());
    m_history->future.pop_back();
    m_history->push({m_state->project, m_state->selectedIds});
    restoreSnapshot(std::move(snapshot));
}

// Only the outermost begin takes the start snapshot; nested ones just raise the depth. The
// returned generation ties the guard to the present history.
std::uint64_t EditorStore::beginHistoryTransaction() {
    if (m_history->transactionDepth++ == 0) {
        m_history->transactionStart = HistorySnapshot{m_state->project, m_state->selectedIds};
    }
    return m_history->generation;
}

void EditorStore::endHistoryTransaction(std::uint64_t generation) {
    // The order matters: a guard from another generation must not lower the depth, and zero is
    // tested before the decrement. At depth 2 the first end lowers it to 1 and returns; the second
    // reaches 0 and goes on.
    if (generation != m_history->generation || m_history->transactionDepth == 0 || --m_history->transactionDepth > 0 ||
        !m_history->transactionStart) {
        return;
    }
    HistorySnapshot start = std::move(*m_history->transactionStart);
    // Moving the value out does not empty the optional. The reset makes inHistoryTransaction false
    // before the commit below can call listeners.
    m_history->transactionStart.reset();
    // Keeps a later change with the same key from merging into the finished transaction.
    m_history->lastKey.clear();
    // Going from A through B to C pushes just A, as one step. A transaction that changed only the
    // selection, or ended on the same project pointer, adds none.
    if (start.project != m_state->project) {
        m_history->future.clear();
        m_history->push(std::move(start));
    }
    EditorState next = draft();
    refreshHistoryFlags(next);
    // The push changed the stacks but not the published flags. Committing only on a difference
    // spares listeners an empty notification, and the unchanged project pointer means nothing is
    // recorded.
    if (next.canUndo != m_state->canUndo || next.canRedo != m_state->canRedo) {
        commit(std::move(next));
    }
}

HistoryTransaction EditorStore::transaction() {
    return HistoryTransaction(*this);
}

HistoryTransaction::HistoryTransaction(EditorStore& store)
    : m_store(&store), m_alive(store.m_alive), m_generation(store.beginHistoryTransaction()) {}

// Emptying the source leaves exactly one guard to end the step, so the depth stays balanced.
HistoryTransaction::HistoryTransaction(HistoryTransaction&& other) noexcept
    : m_store(std::exchange(other.m_store, nullptr)), m_alive(std::move(other.m_alive)),
      m_generation(other.m_generation) {}

HistoryTransaction& HistoryTransaction::operator=(HistoryTransaction&& other) noexcept {
    // Without this test, self-assignment would end the guard's own step. The close that follows
    // ends the step held so far, which would otherwise keep the depth from returning to zero.
    if (this != &other) {
        close();
        m_store = std::exchange(other.m_store, nullptr);
        m_alive = std::move(other.m_alive);
        m_generation = other.m_generation;
    }
    return *this;
}

HistoryTransaction::~HistoryTransaction() {
    close();
}

void HistoryTransaction::close() {
    // Cleared before the call, so a repeated close, or the destructor after a close, does nothing.
    // The expired token reveals a destroyed store without touching its pointer.
    EditorStore* store = std::exchange(m_store, nullptr);
    if (store != nullptr && !m_alive.expired()) {
        store->endHistoryTransaction(m_generation);
    }
}

// ---- Console ---------------------------------------------------------------------------------------------

void EditorStore::appendConsole(EditorState& state, ConsoleLevel level, std::string message, std::string source,
                                std::optional<ConsoleLocation> location) const {
    // Builds a new list because older states may share the current one. Nothing is committed, so
    // callers can join the line with other changes in one notification.
    auto entries = std::make_shared<ConsoleEntries>();
    const ConsoleEntries& current = state.consoleEntries ? *state.consoleEntries : ConsoleEntries{};
    // Leaves room for the new entry: with 300 entries the newest 299 are kept and the total is 300
    // again; with 5 it becomes 6.
    const std::size_t kept = std::min(current.size(), kConsoleLimit - 1);
    entries->reserve(kept + 1);
    entries->insert(entries->end(), current.end() - static_cast<std::ptrdiff_t>(kept), current.end());
    entries->push_back(std::make_shared<const ConsoleEntry>(
        ConsoleEntry{randomUuid(), level, std::move(message), now(), std::move(source), std::move(location)}));
    state.consoleEntries = std::move(entries);
}

void EditorStore::addConsole(ConsoleLevel level, std::string message, std::string source,
                             std::optional<ConsoleLocation> location) {
    EditorState next = draft();
    appendConsole(next, level, std::move(message), std::move(source), std::move(location));
    commit(std::move(next));
}

void EditorStore::clearConsole() {
    EditorState next = draft();
    next.consoleEntries = std::make_shared<const ConsoleEntries>();
    commit(std::move(next));
}

// ---- Play mode -------------------------------------------------------------------------------------------

void EditorStore::startPlay() {
    EditorState next = draft();
    // Resuming keeps the selection and animator data, whereas a start from Editing clears both.
    if (next.playMode == PlayMode::Paused) {
        next.playMode = PlayMode::Playing;
        appendConsole(next, ConsoleLevel::Info, "Play Mode resumed");
    } else if (next.playMode == PlayMode::Editing) {
        next.playMode = PlayMode::Playing;
        next.selectedIds = makeSelection({});
        next.animatorDebug = std::make_shared<const AnimatorDebugMap>();
        appendConsole(next, ConsoleLevel::Info, "Play Mode started from an isolated scene snapshot");
    } else {
        // Already playing: the draft is dropped and no listener is called.
        return;
    }
    commit(std::move(next));
}

void EditorStore::pausePlay() {
    if (m_state->playMode != PlayMode::Playing) {
        return;
    }
    EditorState next = draft();
    next.playMode = PlayMode::Paused;
    appendConsole(next, ConsoleLevel::Info, "Play Mode paused");
    commit(std::move(next));
}

// Works from Playing and Paused alike; the selection is left as it is.
void EditorStore::stopPlay() {
    if (m_state->playMode == PlayMode::Editing) {
        return;
    }
    EditorState next = draft();
    next.playMode = PlayMode::Editing;
    next.animatorDebug = std::make_shared<const AnimatorDebugMap>();
    commit(std::move(next));
}

// ---- Editor-state setters --------------------------------------------------------------------------------

void EditorStore::setSearchQuery(std::string query) {
    // Like the setters below, this goes through setState, so listeners are called even when the
    // value is the same, and no undo step arises because the project pointer stays.
    setState(EditorStatePatch{.searchQuery = std::move(query)});
}
void EditorStore::setGridVisible(bool visible) {
    setState(EditorStatePatch{.gridVisible = visible});
}
void EditorStore::setSnapEnabled(bool enabled) {
    setState(EditorStatePatch{.snapEnabled = enabled});
}
void EditorStore::setTransformTool(TransformTool tool) {
    setState(EditorStatePatch{.transformTool = tool});
}
void EditorStore::setActiveCollider(std::optional<std::string> colliderId) {
    setState(EditorStatePatch{.activeColliderId = std::move(colliderId)});
}
void EditorStore::setPreviewTouchControls(bool visible) {
    setState(EditorStatePatch{.previewTouchControls = visible});
}
void EditorStore::setEditingTouchControlsLayout(bool editing) {
    setState(EditorStatePatch{.editingTouchControlsLayout = editing});
}
void EditorStore::setDesktopPlayMode(std::string mode) {
    setState(EditorStatePatch{.desktopPlayMode = std::move(mode)});
}
void EditorStore::setAnimationPreview(std::optional<AnimationPreview> preview) {
    setState(EditorStatePatch{.animationPreview = std::move(preview)});
}
void EditorStore::setActiveAnimatorController(std::optional<std::string> controllerId) {
    setState(EditorStatePatch{.activeAnimatorControllerId = std::move(controllerId)});
}
void EditorStore::setAnimatorDebug(std::shared_ptr<const AnimatorDebugMap> debug) {
    // A null map cannot end up in the state, since commit would replace it with an empty one.
    setState(EditorStatePatch{.animatorDebug = std::move(debug)});
}
void EditorStore::setTilemapTool(TilemapTool tool) {
    setState(EditorStatePatch{.tilemapTool = tool});
}
void EditorStore::setSelectedTile(int tile) {
    setState(EditorStatePatch{.selectedTile = tile});
}
void EditorStore::setTilemapEditing(bool editing) {
    setState(EditorStatePatch{.tilemapEditing = editing});
}

// ---- Crash recovery --------------------------------------------------------------------------------------

ProjectPtr EditorStore::recoverySnapshot() const {
    // Read through the UI's own storage: the recovery storage belongs to the worker thread.
    try {
        // A missing entry gives null without parsing; a failing read or parse gives null through
        // the catch. The current state is not changed, so opening the result is up to the caller.
        const std::optional<std::string> text = m_options.storage->get(kRecoveryKey);
        return text ? ProjectStorage::parse(*text) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void EditorStore::discardRecoverySnapshot() {
    // With a worker, the removal goes through it, since it owns the recovery storage. Without one,
    // an entry under the key is removed directly, and a storage failure is ignored.
    if (m_recovery) {
        m_recovery->discard();
    } else {
        try {
            m_options.storage->remove(kRecoveryKey);
        } catch (const std::exception&) {
        }
    }
}

void EditorStore::flushRecoverySnapshots() {
    if (m_recovery) {
        m_recovery->flush();
    }
}

} // namespace zantu::editor
