#pragma once

#include "editor/store/EditorHost.h"
#include "shared/types/project.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zantu::editor {

/// Writes the crash-recovery snapshot on a worker thread: a while after the last change the project is
/// written to its own storage key. The UI thread only hands over the project pointer (the document is
/// immutable and shared, so the worker reads it without a copy); serialising a large project never
/// stalls typing or a drag.
class RecoverySnapshots {
public:
    /// `storage` is used from the worker thread only.
    RecoverySnapshots(EditorStorage& storage, std::chrono::milliseconds delay);
    /// Stops the worker; a snapshot still waiting for its quiet time is dropped.
    ~RecoverySnapshots();
    RecoverySnapshots(const RecoverySnapshots&) = delete;
    RecoverySnapshots& operator=(const RecoverySnapshots&) = delete;

    /// The project changed: write it once nothing changed for the delay (a later call restarts the wait).
    void schedule(ProjectPtr project);
    /// Drops a waiting snapshot without touching the stored one (the project was replaced).
    void cancel();
    /// Drops a waiting snapshot and removes the stored one.
    void discard();
    /// Writes a waiting snapshot now and returns once everything asked so far is done.
    void flush();

private:
    void run();

    EditorStorage& m_storage;
    std::chrono::milliseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    ProjectPtr m_pending;
    std::chrono::steady_clock::time_point m_due;
    bool m_removeRequested = false;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

} // namespace zantu::editor
