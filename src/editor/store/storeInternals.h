#pragma once

// What the store's command files share; not part of the store's interface.

#include "editor/store/EditorStore.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// The undo history: snapshots before each recorded change, the redo list, the open transaction and the
/// key and time of the last recorded change (for coalescing).
struct EditorStore::History {
    std::deque<HistorySnapshot> past;
    std::vector<HistorySnapshot> future;
    std::optional<HistorySnapshot> transactionStart;
    /// Open transaction guards; the step is recorded when the last one ends.
    int transactionDepth = 0;
    /// Counts clear(): a guard from before a project replacement must not end a newer transaction.
    std::uint64_t generation = 0;
    std::string lastKey;
    std::int64_t lastTime = 0;

    /// Pushes onto the past list, dropping the oldest snapshots beyond the limit.
    void push(HistorySnapshot snapshot) {
        past.push_back(std::move(snapshot));
        while (past.size() > kHistoryLimit) {
            past.pop_front();
        }
    }

    /// Records the snapshot taken before a change: a change under the same key as the last one, less than
    /// the coalescing window later, merges into the last step; inside a transaction only the redo list goes.
    void record(HistorySnapshot snapshot, std::string key, std::int64_t now) {
        future.clear();
        if (transactionStart) {
            return;
        }
        const bool merges = !key.empty() && key == lastKey && now - lastTime <= kCoalesceWindowMs;
        if (!merges) {
            push(std::move(snapshot));
        }
        lastKey = std::move(key);
        lastTime = now;
    }

    /// Forgets everything (a project was loaded or replaced).
    void clear() {
        past.clear();
        future.clear();
        transactionStart.reset();
        transactionDepth = 0;
        ++generation;
        lastKey.clear();
        lastTime = 0;
    }
};

/// One desktop save asked for: whether it asks for a new file, and who waits for its answer.
struct DesktopSaveRequest {
    bool saveAs = false;
    EditorStore::Completion done;
};

/// Desktop saves run one at a time; a save asked for meanwhile waits here for its turn and then saves the
/// project as it stands by then.
struct EditorStore::SaveQueue {
    bool running = false;
    std::deque<DesktopSaveRequest> waiting;
};

/// "{n} {word}" with an "s" unless n is 1.
inline std::string countText(std::size_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

/// The selected ids that have no selected ancestor, in selection order and each once: the roots of the
/// selected subtrees. Ids the scene does not hold are left out.
std::vector<std::string> selectionRoots(const SceneData& scene, const Selection& selected);

/// The console level of an engine command's console line ("info", "warning", "error").
ConsoleLevel consoleLevelFromName(std::string_view level);

} // namespace zantu::editor
