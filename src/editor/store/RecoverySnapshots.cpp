#include "editor/store/RecoverySnapshots.h"

#include "shared/utils/json.h"

#include <exception>
#include <utility>

namespace zantu::editor {

RecoverySnapshots::RecoverySnapshots(EditorStorage& storage, std::chrono::milliseconds delay)
    : m_storage(storage), m_delay(delay), m_worker([this] { run(); }) {}

RecoverySnapshots::~RecoverySnapshots() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void RecoverySnapshots::schedule(ProjectPtr project) {
    ProjectPtr replaced;
    bool wasWaiting = false;
    {
        std::lock_guard lock(m_mutex);
        wasWaiting = m_pending != nullptr;
        replaced = std::exchange(m_pending, std::move(project));
        m_due = std::chrono::steady_clock::now() + m_delay;
    }
    // While a snapshot waits, the worker sleeps until its due time and then sees the later one by itself; a
    // drag then costs the UI thread a lock and a pointer per step, not a thread wake-up.
    if (!wasWaiting) {
        m_wake.notify_all();
    }
}

void RecoverySnapshots::cancel() {
    ProjectPtr dropped;
    std::lock_guard lock(m_mutex);
    // The last reference to an old project may be this one; let it go outside the lock's hot path.
    dropped = std::move(m_pending);
}

void RecoverySnapshots::discard() {
    ProjectPtr dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = std::move(m_pending);
        m_removeRequested = true;
    }
    m_wake.notify_all();
}

void RecoverySnapshots::flush() {
    std::unique_lock lock(m_mutex);
    if (m_pending) {
        m_due = std::chrono::steady_clock::now();
        m_wake.notify_all();
    }
    m_idle.wait(lock, [this] { return !m_pending && !m_removeRequested && !m_busy; });
}

void RecoverySnapshots::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_stop) {
            return;
        }
        if (m_removeRequested) {
            m_removeRequested = false;
            m_busy = true;
            lock.unlock();
            try {
                m_storage.remove(kRecoveryKey);
            } catch (const std::exception&) {
                // A snapshot that cannot be removed is offered once more after a crash; nothing is lost.
            }
            lock.lock();
            m_busy = false;
            continue;
        }
        if (m_pending && std::chrono::steady_clock::now() >= m_due) {
            ProjectPtr project = std::move(m_pending);
            m_busy = true;
            lock.unlock();
            try {
                const std::string text = writeCompactJson(writeProject(*project));
                project.reset();
                m_storage.set(kRecoveryKey, text);
            } catch (const std::exception&) {
                // Recovery is a safety net: a full disk must not disturb editing. The next change tries again.
            }
            lock.lock();
            m_busy = false;
            continue;
        }
        m_idle.notify_all();
        if (m_pending) {
            m_wake.wait_until(lock, m_due);
        } else {
            m_wake.wait(lock);
        }
    }
}

} // namespace zantu::editor
