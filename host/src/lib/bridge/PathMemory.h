#pragma once

#include <optional>
#include <string>

namespace zantu::host {

class KeyValueStorage;

/// Remembers which file each project (by id) was last opened from or saved to, in the UI's local storage, so
/// saving a project the editor switched back to goes to its own file without asking.
class PathMemory {
public:
    /// The storage key of the map.
    static constexpr const char* kStorageKey = "zantu.desktop.project-paths.v1";

    /// `storage` may be null: nothing is remembered then.
    explicit PathMemory(KeyValueStorage* storage) : m_storage(storage) {}

    /// The remembered file of a project; nothing when absent or when the stored map is unreadable.
    std::optional<std::string> pathFor(const std::string& projectId) const;

    /// Merges one pair into the stored map. A failed write is ignored: the memory is a convenience.
    void remember(const std::string& projectId, const std::string& path);

private:
    KeyValueStorage* m_storage;
};

} // namespace zantu::host
