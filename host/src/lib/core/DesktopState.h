#pragma once

#include "shared/utils/json.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace zantu::host {

/// The text every command gets once the state lock is damaged.
inline constexpr const char* kPoisonedLockMessage = "poisoned lock: another task failed inside";

/// Thrown by DesktopState::withLock once an earlier holder of the lock failed inside it.
class PoisonedLockError : public std::runtime_error {
public:
    PoisonedLockError() : std::runtime_error(kPoisonedLockMessage) {}
};

/// The fields of the process-wide host state. Every field starts empty or false.
struct DesktopStateFields {
    /// The project file the editor currently works on.
    std::optional<std::filesystem::path> projectPath;
    /// Last text of the active-project file the host wrote or reported (MCP Live).
    std::optional<std::string> mcpLastText;
    /// File result {path, project} opened from the command line or by a second launch, until consumed.
    std::optional<Json> openedProject;
    /// Why the project named on the command line could not be opened, until the editor takes it to show.
    std::optional<std::string> openedProjectError;
    /// The project the Game Preview plays.
    std::optional<Json> previewProject;
    /// {project, buildOptions} of a portable game.
    std::optional<Json> portableGame;
    /// Stop flag of the running MCP watcher.
    std::shared_ptr<std::atomic<bool>> mcpWatchToken;
    /// On-screen touch controls shown in the Game Preview.
    bool previewTouchControls = false;
    /// MCP Live is on.
    bool mcpLive = false;
};

/// The single record of host state shared by every command, window and worker thread, behind one mutex.
///
/// The lock is held only to read, replace or take fields; file work and window work happen outside it.
/// When code fails (throws) while holding the lock, the state may be half-updated, so the lock is marked
/// damaged and every later access fails with kPoisonedLockMessage instead of working on bad data.
class DesktopState {
public:
    /// Runs `access` with the fields while holding the lock and returns what it returns.
    /// Throws PoisonedLockError when the lock is damaged; an exception escaping `access` damages it.
    template <typename Access>
    auto withLock(Access&& access) -> decltype(access(std::declval<DesktopStateFields&>())) {
        std::lock_guard guard(m_mutex);
        if (m_poisoned) {
            throw PoisonedLockError();
        }
        try {
            return access(m_fields);
        } catch (...) {
            m_poisoned = true;
            throw;
        }
    }

    /// Whether a failure inside the lock has damaged it.
    bool isPoisoned() const {
        std::lock_guard guard(m_mutex);
        return m_poisoned;
    }

private:
    mutable std::mutex m_mutex;
    bool m_poisoned = false;
    DesktopStateFields m_fields;
};

} // namespace zantu::host
