/*
 * Keeps the tabs, drafts and problems of the script editor next to the project, which stays the
 * owner of the saved sources. Edits go into drafts. A save runs from saveScript through the type
 * check, finishSave, the compiler and writeCompiled, which puts the record into the project and
 * then asks for the file to be written. Project changes come back through followProject, which
 * updates, keeps or drops drafts. A script removed while its draft was unsaved becomes an orphan,
 * and saving it restores the record. Nothing here takes a lock, so calls and callbacks have to
 * arrive on one thread.
 */
#include "editor/store/ScriptEditorStore.h"

#include "engine/assets/scriptDataUrl.h"
#include "shared/utils/id.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <exception>

namespace zantu::editor {
namespace {

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts are needed because std::tolower is undefined for negative char values, which
// bytes above 127 can be.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

AssetPtr findAsset(const ProjectPtr& project, std::string_view assetId) {
    if (!project) {
        return nullptr;
    }
    for (const AssetPtr& asset : project->assets) {
        if (asset->id == assetId) {
            return asset;
        }
    }
    return nullptr;
}

AssetPtr findScript(const ProjectPtr& project, std::string_view assetId) {
    AssetPtr asset = findAsset(project, assetId);
    return asset && asset->type == "script" ? asset : nullptr;
}

// The view points into the asset's text, so the asset has to stay alive while it is used. A null
// asset and one without source text both give an empty view.
std::string_view sourceOf(const AssetPtr& asset) {
    return asset && asset->sourceText ? std::string_view(asset->sourceText->str()) : std::string_view();
}

bool contains(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The id must not be a view into the same list: std::remove moves strings while it is still
// comparing against it. Callers pass a copy of their own.
void erase(std::vector<std::string>& ids, std::string_view id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// Filled by position, so the order has to match the field order of ScriptEditorSession.
ScriptEditorSession sessionOf(const ScriptEditorState& state) {
    return {state.openAssetIds, state.activeAssetId,  state.recentlyClosedAssetIds,
            state.splitAssetId, state.splitDirection, state.vimModeEnabled};
}

// A missing key or a value that is not an array gives an empty list, and items that are not
// strings are skipped, so one bad entry does not cost the others.
std::vector<std::string> textsOf(const nlohmann::json& record, const char* key) {
    std::vector<std::string> texts;
    const auto found = record.find(key);
    if (found != record.end() && found->is_array()) {
        for (const nlohmann::json& item : *found) {
            if (item.is_string()) {
                texts.push_back(item.get<std::string>());
            }
        }
    }
    return texts;
}

std::optional<std::string> textOf(const nlohmann::json& record, const char* key) {
    const auto found = record.find(key);
    if (found != record.end() && found->is_string()) {
        return found->get<std::string>();
    }
    return std::nullopt;
}

/// The project with one asset replaced (same id) or, when it has none of that id, appended.
ProjectPtr withAsset(const ProjectData& project, AssetPtr asset) {
    // Copies the list of asset pointers, not the assets. The old project stays as it was, which
    // lets followProject compare the record before and after a change by pointer.
    auto next = std::make_shared<ProjectData>(project);
    auto place = std::find_if(next->assets.begin(), next->assets.end(),
                              [&](const AssetPtr& existing) { return existing->id == asset->id; });
    if (place != next->assets.end()) {
        *place = std::move(asset);
    } else {
        next->assets.push_back(std::move(asset));
    }
    return next;
}

std::string countText(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

// Reads field by field, so a missing or mistyped field falls back alone and the rest is kept. The
// last argument of parse turns exceptions off: broken text yields a discarded value, which is not
// an object and so gives a default session.
ScriptEditorSession readScriptEditorSession(std::string_view text) {
    ScriptEditorSession session;
    nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object()) {
        return session;
    }
    session.openAssetIds = textsOf(record, "openAssetIds");
    session.activeAssetId = textOf(record, "activeAssetId");
    session.recentlyClosedAssetIds = textsOf(record, "recentlyClosedAssetIds");
    session.splitAssetId = textOf(record, "splitAssetId");
    // Any text other than "horizontal", or none, counts as vertical.
    session.splitDirection =
        textOf(record, "splitDirection") == "horizontal" ? SplitDirection::Horizontal : SplitDirection::Vertical;
    const auto vim = record.find("vimModeEnabled");
    session.vimModeEnabled = vim != record.end() && vim->is_boolean() && vim->get<bool>();
    return session;
}

std::string writeScriptEditorSession(const ScriptEditorSession& session) {
    // An unset id is written as null, which textOf reads back as unset, so a session survives the
    // round trip.
    const auto nullable = [](const std::optional<std::string>& id) {
        return id ? nlohmann::json(*id) : nlohmann::json(nullptr);
    };
    const nlohmann::json record = {
        {"openAssetIds", session.openAssetIds},
        {"activeAssetId", nullable(session.activeAssetId)},
        {"recentlyClosedAssetIds", session.recentlyClosedAssetIds},
        {"splitAssetId", nullable(session.splitAssetId)},
        {"splitDirection", session.splitDirection == SplitDirection::Horizontal ? "horizontal" : "vertical"},
        {"vimModeEnabled", session.vimModeEnabled},
    };
    return record.dump();
}

// The copy keeps the id, name and folder. The text is moved last because the data URL and the size
// are both taken from it. The size counts bytes, not characters: "é" in UTF-8 adds 2.
AssetPtr withScriptSource(const AssetData& asset, std::string text) {
    auto next = std::make_shared<AssetData>(asset);
    next->src = SharedText(scriptDataUrl(text));
    next->size = static_cast<double>(text.size());
    next->sourceText = SharedText(std::move(text));
    return next;
}

ScriptEditorStore::ScriptEditorStore(EditorStore& editor, EditorStorage& storage, ScriptToolchain toolchain)
    : m_editor(editor), m_storage(storage), m_toolchain(std::move(toolchain)) {
    // Runs before the subscription and without notifying: no listener can exist yet, and
    // followProject then starts from tabs that match the current project.
    restoreSession();
    m_projectSubscription = m_editor.subscribe([this](const EditorState& next, const EditorState& previous) {
        if (next.project != previous.project) {
            followProject(next.project, previous.project);
        }
    });
}

// The flag is cleared before anything else, so a check, compile or save that finishes later
// returns without touching the store. Its completion is then not called either.
ScriptEditorStore::~ScriptEditorStore() {
    *m_alive = false;
    if (m_projectSubscription) {
        m_projectSubscription();
    }
}

// The returned function removes the listener by its key. Calling it twice does nothing the second
// time, and calling it after the store is gone is caught by the alive flag.
EditorStore::Unsubscribe ScriptEditorStore::subscribe(Listener listener) {
    const std::uint64_t key = m_nextListener++;
    m_listeners.emplace(key, std::move(listener));
    std::weak_ptr<bool> alive = m_alive;
    return [this, key, alive] {
        if (auto live = alive.lock(); live && *live) {
            m_listeners.erase(key);
        }
    };
}

// Pass true only when something in ScriptEditorSession changed. Drafts and problems are not part
// of it, so typing does not write to storage. The session is written before the listeners run.
void ScriptEditorStore::changed(bool sessionChanged) {
    if (sessionChanged) {
        writeSession();
    }
    // A listener may unsubscribe itself (or another) while it runs.
    const std::map<std::uint64_t, Listener> listeners = m_listeners;
    for (const auto& [key, listener] : listeners) {
        // The copied map still holds a listener that was removed during this round, so the live
        // map is asked before each call. A listener added during the round waits for the next one.
        if (m_listeners.count(key) != 0) {
            listener(m_state);
        }
    }
}

void ScriptEditorStore::writeSession() {
    try {
        // Building the text is inside the try as well, because dump throws on strings that are not
        // valid UTF-8.
        m_storage.set(kSessionKey, writeScriptEditorSession(sessionOf(m_state)));
    } catch (const std::exception&) {
        // The session is a convenience: a storage failure must not stop editing.
    }
}

void ScriptEditorStore::restoreSession() {
    std::optional<std::string> stored;
    try {
        stored = m_storage.get(kSessionKey);
    } catch (const std::exception&) {
    }
    if (!stored) {
        return;
    }
    const ScriptEditorSession session = readScriptEditorSession(*stored);
    const ProjectPtr project = m_editor.getState().project;
    // Keeps the stored order but drops ids that are no longer scripts in the open project and ids
    // listed twice. With no project open, nothing is kept.
    const auto keep = [&](const std::vector<std::string>& ids) {
        std::vector<std::string> kept;
        for (const std::string& id : ids) {
            if (findScript(project, id) && !contains(kept, id)) {
                kept.push_back(id);
            }
        }
        return kept;
    };
    m_state.openAssetIds = keep(session.openAssetIds);
    m_state.recentlyClosedAssetIds = keep(session.recentlyClosedAssetIds);
    // Cut after filtering, so ids of deleted scripts do not use up places.
    if (m_state.recentlyClosedAssetIds.size() > kRecentlyClosedLimit) {
        m_state.recentlyClosedAssetIds.resize(kRecentlyClosedLimit);
    }
    // Falls back to the last tab when the stored active script is gone: with tabs a and b and
    // active c, b becomes active.
    if (session.activeAssetId && contains(m_state.openAssetIds, *session.activeAssetId)) {
        m_state.activeAssetId = session.activeAssetId;
    } else if (!m_state.openAssetIds.empty()) {
        m_state.activeAssetId = m_state.openAssetIds.back();
    }
    if (session.splitAssetId && findScript(project, *session.splitAssetId)) {
        m_state.splitAssetId = session.splitAssetId;
    }
    m_state.splitDirection = session.splitDirection;
    m_state.vimModeEnabled = session.vimModeEnabled;
    // Unsaved text is not part of the session, so each restored tab starts from the saved source
    // and counts as saved.
    for (const std::string& id : m_state.openAssetIds) {
        m_state.drafts[id] = std::make_shared<const std::string>(sourceOf(findScript(project, id)));
    }
}

AssetPtr ScriptEditorStore::scriptAsset(std::string_view assetId) const {
    return findScript(m_editor.getState().project, assetId);
}

void ScriptEditorStore::console(ConsoleLevel level, std::string message) {
    m_editor.addConsole(level, std::move(message), std::string(kConsoleSource));
}

void ScriptEditorStore::openScript(std::string_view assetId) {
    const AssetPtr asset = scriptAsset(assetId);
    // An orphan has no record in the project but still has a draft, so it can be opened. Other
    // unknown ids are ignored.
    if (!asset && m_orphans.count(assetId) == 0) {
        return;
    }
    const std::string id(assetId);
    if (!contains(m_state.openAssetIds, id)) {
        m_state.openAssetIds.push_back(id);
    }
    m_state.activeAssetId = id;
    erase(m_state.recentlyClosedAssetIds, id);
    // closeScript leaves the draft in place, so a reopened tab shows the text typed before it was
    // closed. Only a script without a draft starts from the saved source.
    if (m_state.drafts.count(id) == 0) {
        m_state.drafts[id] = std::make_shared<const std::string>(sourceOf(asset));
    }
    changed(true);
}

void ScriptEditorStore::closeScript(std::string_view assetId) {
    auto& tabs = m_state.openAssetIds;
    const auto place = std::find(tabs.begin(), tabs.end(), assetId);
    if (place == tabs.end()) {
        return;
    }
    // Copied before the erase, since the caller's view may point into the tab list itself.
    const std::string id(assetId);
    const auto index = static_cast<std::size_t>(place - tabs.begin());
    tabs.erase(place);
    if (m_state.activeAssetId == id) {
        // The tab that moves into the freed place becomes active, or the last one when there is
        // none to the right. With a, b, c, closing b activates c, and closing c activates b.
        if (index < tabs.size()) {
            m_state.activeAssetId = tabs[index];
        } else if (!tabs.empty()) {
            m_state.activeAssetId = tabs.back();
        } else {
            m_state.activeAssetId.reset();
        }
    }
    auto& closed = m_state.recentlyClosedAssetIds;
    // Removing the id first keeps it in the list once, with the newest at the front, so resize
    // drops the oldest.
    erase(closed, id);
    closed.insert(closed.begin(), id);
    if (closed.size() > kRecentlyClosedLimit) {
        closed.resize(kRecentlyClosedLimit);
    }
    if (m_state.splitAssetId == id) {
        m_state.splitAssetId.reset();
    }
    changed(true);
}

// The target is the index the tab has afterwards, counted with the tab already taken out. Moving 0
// to 2 in a, b, c first leaves b, c and then gives b, c, a. Indexes out of range are ignored.
void ScriptEditorStore::reorderTabs(std::size_t from, std::size_t to) {
    auto& tabs = m_state.openAssetIds;
    if (from == to || from >= tabs.size() || to >= tabs.size()) {
        return;
    }
    std::string moved = std::move(tabs[from]);
    tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(from));
    tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    changed(true);
}

// Takes the newest closed script that can still be opened. followProject does not clean this list,
// so ids of deleted scripts are skipped here.
void ScriptEditorStore::reopenClosedScript() {
    for (const std::string& id : m_state.recentlyClosedAssetIds) {
        if (scriptAsset(id) || m_orphans.count(id) != 0) {
            // openScript removes the id from the list this loop runs over, so it gets a copy and
            // the loop ends right after.
            openScript(std::string(id));
            return;
        }
    }
}

void ScriptEditorStore::updateDraft(std::string_view assetId, std::string text) {
    auto found = m_state.drafts.find(assetId);
    if (found != m_state.drafts.end() && *found->second == text) {
        return;
    }
    // A new string replaces the old one instead of being changed in place, so whoever holds a
    // pointer from draft keeps the text they were given.
    m_state.drafts[std::string(assetId)] = std::make_shared<const std::string>(std::move(text));
    changed(false);
}

void ScriptEditorStore::setProblems(std::string_view assetId, ScriptProblems problems) {
    auto found = m_state.problems.find(assetId);
    if (found != m_state.problems.end() && found->second == problems) {
        return;
    }
    // No problems is stored as no entry. Clearing a script that has none therefore changes nothing
    // and tells nobody.
    if (problems.empty()) {
        if (found == m_state.problems.end()) {
            return;
        }
        m_state.problems.erase(found);
    } else {
        m_state.problems[std::string(assetId)] = std::move(problems);
    }
    changed(false);
}

void ScriptEditorStore::navigateTo(std::string_view assetId, int line, int column) {
    if (!scriptAsset(assetId) && m_orphans.count(assetId) == 0) {
        return;
    }
    openScript(assetId);
    // The rising request id makes two jumps to the same place differ, so a listener can tell a
    // repeat from a request it already handled. Lines and columns start at 1, so 0 or less becomes
    // 1. Listeners are called twice: by openScript, once the tab is active, and again with the
    // request.
    m_state.navigationRequest =
        ScriptNavigationRequest{std::string(assetId), std::max(1, line), std::max(1, column), ++m_lastRequestId};
    changed(false);
}

void ScriptEditorStore::requestQuickOpen() {
    m_state.quickOpenOpen = true;
    changed(false);
}

void ScriptEditorStore::closeQuickOpen() {
    m_state.quickOpenOpen = false;
    changed(false);
}

void ScriptEditorStore::openSplit(SplitDirection direction) {
    m_state.splitDirection = direction;
    m_state.splitAssetId.reset();
    // Shows the first tab that is not the active one: with a, b, c and a active, that is b. When
    // the active script is the only tab, it appears on both sides.
    for (const std::string& id : m_state.openAssetIds) {
        if (id != m_state.activeAssetId) {
            m_state.splitAssetId = id;
            break;
        }
    }
    if (!m_state.splitAssetId) {
        m_state.splitAssetId = m_state.activeAssetId;
    }
    changed(true);
}

void ScriptEditorStore::setSplitAsset(std::optional<std::string> assetId) {
    m_state.splitAssetId = std::move(assetId);
    changed(true);
}

void ScriptEditorStore::closeSplit() {
    m_state.splitAssetId.reset();
    changed(true);
}

void ScriptEditorStore::setVimModeEnabled(bool enabled) {
    m_state.vimModeEnabled = enabled;
    changed(true);
}

// Only the views are cleared. Tabs and drafts stay, so openScript brings a script back with its
// unsaved text.
void ScriptEditorStore::showScene() {
    m_state.activeAssetId.reset();
    m_state.splitAssetId.reset();
    changed(true);
}

std::shared_ptr<const std::string> ScriptEditorStore::draft(std::string_view assetId) const {
    auto found = m_state.drafts.find(assetId);
    return found == m_state.drafts.end() ? nullptr : found->second;
}

bool ScriptEditorStore::isUnsaved(std::string_view assetId) const {
    // These two cases cannot be seen by comparing text: an orphan has no saved source to compare
    // with, and after a failed file write the draft already equals the project in memory.
    if (m_orphans.count(assetId) != 0 || m_failedSaves.count(assetId) != 0) {
        return true;
    }
    const auto text = draft(assetId);
    const AssetPtr asset = scriptAsset(assetId);
    return text && asset && *text != sourceOf(asset);
}

// Drafts outlive their tabs, so unsaved text in a closed tab counts too.
bool ScriptEditorStore::hasUnsavedDrafts() const {
    return std::any_of(m_state.drafts.begin(), m_state.drafts.end(),
                       [this](const auto& entry) { return isUnsaved(entry.first); });
}

std::string ScriptEditorStore::scriptName(std::string_view assetId) const {
    if (const AssetPtr asset = scriptAsset(assetId)) {
        return asset->name;
    }
    auto orphan = m_orphans.find(assetId);
    return orphan != m_orphans.end() ? orphan->second : std::string();
}

// ---- Following the project ---------------------------------------------------------------------------------

void ScriptEditorStore::followProject(const ProjectPtr& next, const ProjectPtr& previous) {
    // Compared by id, because each edit makes a new project object. Unsaved text is kept as an
    // orphan only within the same project; when another one is opened, drafts without a script in
    // it are dropped.
    const bool sameProject = next && previous && next->id == previous->id;
    bool sessionChanged = false;
    bool anyChange = false;
    // Collected and erased after the loop, because erasing from the map would invalidate the
    // iterator in use.
    std::vector<std::string> vanished;
    for (auto& [id, text] : m_state.drafts) {
        const AssetPtr now = findScript(next, id);
        const AssetPtr before = findScript(previous, id);
        if (now) {
            // The script is in the project again, for example after being saved, so it has a
            // record to compare with.
            m_orphans.erase(id);
            // A record can be replaced without its source changing, as when only the compiled
            // result differs. The draft then needs no attention.
            if (now == before || sourceOf(now) == sourceOf(before)) {
                continue;
            }
            // Say the saved source goes from "a" to "b". A draft "a" had no edits and becomes "b";
            // a draft "c" is kept with a warning; a draft "b" already matches, as after a save
            // from this store, and passes silently.
            if (before && *text == sourceOf(before)) {
                // Nothing typed since the last save: the outside change shows up.
                text = std::make_shared<const std::string>(sourceOf(now));
                anyChange = true;
            } else if (*text != sourceOf(now)) {
                console(ConsoleLevel::Warning,
                        now->name + " changed outside the editor; your unsaved edits in its tab are kept");
            }
            continue;
        }
        // Already an orphan from an earlier change: it stays one for as long as this project is
        // open.
        if (m_orphans.count(id) != 0) {
            if (!sameProject) {
                vanished.push_back(id);
            }
            continue;
        }
        // An orphan is made only when there is text to lose. A draft equal to the last saved
        // source goes away with its script.
        if (sameProject && before && *text != sourceOf(before)) {
            // Deleted, or replaced by a project without it, while the tab held unsaved text: keep the text.
            m_orphans[id] = before->name;
            // The text may belong to a closed tab. The tab is opened again so the user can reach
            // and save it.
            if (!contains(m_state.openAssetIds, id)) {
                m_state.openAssetIds.push_back(id);
                sessionChanged = true;
            }
            console(ConsoleLevel::Warning, before->name +
                                               " was removed outside the editor; its unsaved text is kept in its tab "
                                               "(save it to restore the script)");
            anyChange = true;
            continue;
        }
        vanished.push_back(id);
    }
    for (const std::string& id : vanished) {
        m_state.drafts.erase(id);
        m_orphans.erase(id);
        m_failedSaves.erase(id);
        anyChange = true;
    }
    // Has to run after the orphans are settled above, or tabs holding kept text would be closed
    // with the rest.
    const auto gone = [&](const std::string& id) { return !findScript(next, id) && m_orphans.count(id) == 0; };
    const auto before = m_state.openAssetIds.size();
    m_state.openAssetIds.erase(std::remove_if(m_state.openAssetIds.begin(), m_state.openAssetIds.end(), gone),
                               m_state.openAssetIds.end());
    sessionChanged = sessionChanged || before != m_state.openAssetIds.size();
    // Unlike closeScript, no neighbour is chosen: the active script is simply unset.
    if (m_state.activeAssetId && gone(*m_state.activeAssetId)) {
        m_state.activeAssetId.reset();
        sessionChanged = true;
    }
    if (m_state.splitAssetId && gone(*m_state.splitAssetId)) {
        m_state.splitAssetId.reset();
        sessionChanged = true;
    }
    for (auto it = m_state.problems.begin(); it != m_state.problems.end();) {
        if (gone(it->first)) {
            it = m_state.problems.erase(it);
            anyChange = true;
        } else {
            ++it;
        }
    }
    // One notification covers the whole change, and the session is written only when tabs or views
    // changed.
    if (anyChange || sessionChanged) {
        changed(sessionChanged);
    }
}

// ---- Saving and creating ---------------------------------------------------------------------------------------

bool ScriptEditorStore::saveScript(std::optional<std::string> assetId, Completion done) {
    // Returning true means only that the save was started; the outcome goes to done, which may
    // already have run by then if the tools answer at once. The empty function spares later steps
    // a null test.
    if (!done) {
        done = [](bool) {};
    }
    const std::optional<std::string> id = assetId ? assetId : m_state.activeAssetId;
    const AssetPtr asset = id ? scriptAsset(*id) : nullptr;
    const bool orphan = id && !asset && m_orphans.count(*id) != 0;
    if (!asset && !orphan) {
        done(false);
        return false;
    }
    const auto text = draft(*id);
    // The text is copied now, so typing during the check and the compile does not alter what is
    // saved. Without a draft, the saved source is checked and compiled again.
    std::string source = text ? *text : std::string(sourceOf(asset));
    AssetPtr base = asset;
    // The type checker needs a record, and an orphan has none, so one is built from the remembered
    // id and name.
    if (orphan) {
        AssetData restored;
        restored.id = *id;
        restored.name = m_orphans.at(*id);
        restored.type = "script";
        restored.mimeType = "text/typescript";
        base = std::make_shared<const AssetData>(std::move(restored));
    }
    std::weak_ptr<bool> alive = m_alive;
    const std::string scriptId = *id;
    // Captures asset rather than base: a null asset is how finishSave and writeCompiled know that
    // they are restoring an orphan.
    auto checked = [this, alive, scriptId, asset, source, done](ScriptProblems problems) {
        if (auto live = alive.lock(); !live || !*live) {
            return;
        }
        ScriptProblems errors;
        // Only problems with severity "error" hold back the compiled code; others do not affect
        // the save.
        for (ScriptProblem& problem : problems) {
            if (problem.severity == "error") {
                errors.push_back(std::move(problem));
            }
        }
        finishSave(scriptId, asset, source, std::move(errors), done);
    };
    if (m_toolchain.checkTypes) {
        m_toolchain.checkTypes(m_editor.getState().project, base, source, std::move(checked));
    } else {
        // Without a type checker, the problems last given to setProblems decide.
        auto found = m_state.problems.find(scriptId);
        checked(found == m_state.problems.end() ? ScriptProblems{} : found->second);
    }
    return true;
}

void ScriptEditorStore::finishSave(const std::string& assetId, AssetPtr before, std::string text,
                                   ScriptProblems typeErrors, Completion done) {
    AssetPtr base = before;
    if (!base) {
        AssetData restored;
        restored.id = assetId;
        restored.name = scriptName(assetId);
        restored.type = "script";
        restored.mimeType = "text/typescript";
        base = std::make_shared<const AssetData>(std::move(restored));
    }
    const AssetPtr candidate = withScriptSource(*base, std::move(text));
    std::weak_ptr<bool> alive = m_alive;
    auto compiled = [this, alive, assetId, before, typeErrors = std::move(typeErrors), done](AssetPtr result) {
        if (auto live = alive.lock(); !live || !*live) {
            return;
        }
        if (!typeErrors.empty()) {
            auto blocked = std::make_shared<AssetData>(*result);
            blocked->compiledSource.reset();
            std::vector<std::string> diagnostics = blocked->diagnostics.value_or(std::vector<std::string>{});
            for (const ScriptProblem& problem : typeErrors) {
                diagnostics.push_back("Line " + std::to_string(problem.startLine) + ": " + problem.message);
            }
            blocked->diagnostics = std::move(diagnostics);
            result = std::move(blocked);
        }
        writeCompiled(assetId, before, result, done);
    };
    if (m_toolchain.compile) {
        m_toolchain.compile(candidate, std::move(compiled));
    } else {
        compiled(candidate);
    }
}

void ScriptEditorStore::writeCompiled(const std::string& assetId, const AssetPtr& before, const AssetPtr& compiled,
                                      Completion done) {
    // Read again here, because the project may have changed while the check and the compile ran.
    const ProjectPtr project = m_editor.getState().project;
    // The script must still be the record that was compiled: a result for a project that was replaced, or for a
    // script that was deleted or changed from outside meanwhile, would overwrite newer work.
    const AssetPtr now = findAsset(project, assetId);
    // Records are replaced, not edited, so the same pointer means nothing changed since the save
    // began. When restoring an orphan, the id must still be missing from the project and still be
    // an orphan.
    const bool stillThere = before ? now == before : (!now && m_orphans.count(assetId) != 0);
    if (!project || !stillThere) {
        // The warning appears only when there is still something to save again. If the script is
        // gone and left no orphan, only done hears of the failure.
        if (now || m_orphans.count(assetId) != 0) {
            console(ConsoleLevel::Warning,
                    compiled->name + " changed outside the editor while it was being saved; save it again");
        }
        done(false);
        return;
    }
    // Only a restored script can clash, since another asset may have taken its name while it was
    // missing. Case is ignored, so "Player.ts" clashes with "player.ts".
    if (!before) {
        const bool taken = std::any_of(project->assets.begin(), project->assets.end(), [&](const AssetPtr& asset) {
            return equalsIgnoringCase(asset->name, compiled->name);
        });
        if (taken) {
            console(ConsoleLevel::Error, "An asset named " + compiled->name + " already exists");
            done(false);
            return;
        }
    }
    // Set before the state change it belongs to. The id in the key keeps the changes of different
    // scripts apart.
    m_editor.setPendingHistoryKey("script:" + assetId);
    m_editor.setState(EditorStatePatch{.project = withAsset(*project, compiled)});
    // Dropped only once the record is in the project. The earlier exits leave the orphan and its
    // draft in place for another try.
    m_orphans.erase(assetId);
    const std::string name = compiled->name;
    const std::size_t errors = compiled->diagnostics ? compiled->diagnostics->size() : 0;
    std::weak_ptr<bool> alive = m_alive;
    // The project in memory is updated by now; this writes the file, and only its answer settles
    // whether the script counts as saved.
    m_editor.saveDesktopProject(false, [this, alive, assetId, name, errors, done](bool written) {
        if (auto live = alive.lock(); !live || !*live) {
            return;
        }
        if (!written) {
            // The project in memory has the script, the file does not: the tab stays unsaved until a save works.
            m_failedSaves.insert(assetId);
            console(ConsoleLevel::Error, name + " was not saved: the project file was not written");
            // Nothing in the state object changed, but isUnsaved now answers differently, so
            // listeners have to be told.
            changed(false);
            done(false);
            return;
        }
        m_failedSaves.erase(assetId);
        if (errors == 0) {
            console(ConsoleLevel::Info, name + " saved and compiled");
        } else {
            console(ConsoleLevel::Error, name + " saved but was not compiled (" + countText(errors, "error") + ")");
        }
        changed(false);
        // True needs both a written file and no diagnostics. A script saved with errors reports
        // false although its source is stored.
        done(errors == 0);
    });
}

std::optional<std::string> ScriptEditorStore::createScript(std::string_view typedName, std::string_view templateId,
                                                           std::function<void(std::optional<std::string>)> done,
                                                           std::optional<std::string> folderId) {
    if (!done) {
        done = [](std::optional<std::string>) {};
    }
    if (!m_toolchain.newScript) {
        done(std::nullopt);
        return std::nullopt;
    }
    const NewScriptSource made = m_toolchain.newScript(typedName, templateId);
    const ProjectPtr project = m_editor.getState().project;
    const auto nameTaken = [&made](const ProjectPtr& in) {
        return in && std::any_of(in->assets.begin(), in->assets.end(),
                                 [&](const AssetPtr& asset) { return equalsIgnoringCase(asset->name, made.fileName); });
    };
    if (!project || nameTaken(project)) {
        console(ConsoleLevel::Error, "An asset named " + made.fileName + " already exists");
        done(std::nullopt);
        return std::nullopt;
    }
    AssetData record;
    // The id is made before compiling so that it can be returned at once; the record itself enters
    // the project only when the compile is done.
    record.id = createId("asset");
    record.name = made.fileName;
    record.type = "script";
    record.mimeType = "text/typescript";
    record.folderId = std::move(folderId);
    const AssetPtr asset = withScriptSource(record, made.sourceText);
    const std::string id = record.id;
    const std::string projectId = project->id;
    std::weak_ptr<bool> alive = m_alive;
    auto compiled = [this, alive, id, projectId, made, nameTaken, done](AssetPtr result) {
        if (auto live = alive.lock(); !live || !*live) {
            return;
        }
        const ProjectPtr current = m_editor.getState().project;
        // Another project was opened, or the name was taken, while the script compiled.
        if (!current || current->id != projectId || nameTaken(current)) {
            done(std::nullopt);
            return;
        }
        m_editor.setPendingHistoryKey("script:" + id);
        // Has to come before openScript, which ignores ids the project does not have.
        m_editor.setState(EditorStatePatch{.project = withAsset(*current, result)});
        // Set before openScript, which would otherwise fill the draft from the stored record.
        m_state.drafts[id] = std::make_shared<const std::string>(made.sourceText);
        openScript(id);
        console(ConsoleLevel::Info, made.fileName + " created");
        done(id);
    };
    if (m_toolchain.compile) {
        m_toolchain.compile(asset, std::move(compiled));
    } else {
        compiled(asset);
    }
    // Says only that creation was started; done receives the id once the script is in the project,
    // or nullopt if it was not added.
    return id;
}

} // namespace zantu::editor
