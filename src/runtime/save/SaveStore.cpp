/*
 * Keeps a game's saved values in memory and writes them whole to one JSON file. SaveStore changes
 * its object and hands it to the back end; FileSaveBackend turns it into text on the calling
 * thread and leaves it in a single pending slot for the writer thread. The mutex guards that slot
 * and the two flags; m_wake tells the writer of work or shutdown, and m_idle tells flush that a
 * write has ended.
 */
#include "runtime/save/SaveStore.h"

#include "shared/types/project.h"
#include "shared/utils/file.h"

#include <exception>

namespace zantu::runtime {

std::string saveFileName(std::string_view saveNamespace) {
    std::string name;
    // Room for ".json" and one possible leading underscore.
    name.reserve(saveNamespace.size() + 6);
    for (const char c : saveNamespace) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        name.push_back(plain ? c : '_');
    }
    // An empty name becomes "_.json" and ".." becomes "_...json".
    if (name.empty() || name.front() == '.') {
        name.insert(name.begin(), '_');
    }
    return name + ".json";
}

// ---- file back end -------------------------------------------------------------------------------------------

FileSaveBackend::FileSaveBackend(std::filesystem::path appDataFolder, std::string_view saveNamespace)
    : m_file(std::move(appDataFolder) / "saves" / saveFileName(saveNamespace)), m_writer([this] { run(); }) {}

FileSaveBackend::~FileSaveBackend() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the writer cannot miss it between testing its condition and going
        // to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

Json FileSaveBackend::load() {
    // Without this, a load soon after persist could read the older file.
    flush();
    try {
        std::error_code error;
        if (!std::filesystem::exists(m_file, error)) {
            return Json::object();
        }
        Json data = parseJson(readFile(m_file));
        return data.is_object() ? data : Json::object();
    } catch (const std::exception&) {
        // An unreadable or damaged file starts the game without saved values; the file stays as it is until
        // the game saves again.
        return Json::object();
    }
}

void FileSaveBackend::persist(const Json& data) {
    std::string text = data.dump();
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(text);
    }
    m_wake.notify_all();
}

void FileSaveBackend::flush() {
    std::unique_lock lock(m_mutex);
    // Both tests are needed: the slot is already empty while its text is still being written.
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

// Runs on m_writer, which is declared last in the class so that the fields used here exist before
// the thread starts.
void FileSaveBackend::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending.has_value() || m_stopping; });
        // The slot is tested before stopping matters, so a snapshot still waiting at shutdown is
        // written first.
        if (!m_pending) {
            return; // stopping with nothing left to write
        }
        std::string text = std::move(*m_pending);
        m_pending.reset();
        // Set before unlocking, so flush never sees an empty slot with no write under way.
        m_writing = true;
        // The disk work runs unlocked, so persist does not have to wait for it.
        lock.unlock();
        try {
            std::filesystem::create_directories(m_file.parent_path());
            writeFileAtomically(m_file, text);
        } catch (const std::exception&) {
            // Silent by design: a full disk must not stop the game. The previous file stays whole.
        }
        lock.lock();
        m_writing = false;
        // Reached after a failed write as well, otherwise flush would wait forever.
        m_idle.notify_all();
    }
}

std::function<std::shared_ptr<SaveStorageBackend>(const ProjectData&)>
fileSaveBackendFactory(std::filesystem::path appDataFolder) {
    return [folder = std::move(appDataFolder)](const ProjectData& project) -> std::shared_ptr<SaveStorageBackend> {
        return std::make_shared<FileSaveBackend>(folder, project.id);
    };
}

// ---- store ---------------------------------------------------------------------------------------------------

SaveStore::SaveStore(std::shared_ptr<SaveStorageBackend> backend) : m_backend(std::move(backend)) {}

void SaveStore::load() {
    Json data = m_backend ? m_backend->load() : Json::object();
    // m_data stays an object at all times, which set relies on when it indexes by key.
    m_data = data.is_object() ? std::move(data) : Json::object();
}

void SaveStore::persist() {
    if (m_backend) {
        m_backend->persist(m_data);
    }
}

void SaveStore::set(const std::string& key, Json value) {
    m_data[key] = std::move(value);
    persist();
}

Json SaveStore::get(const std::string& key, Json fallback) const {
    const Json* found = find(key);
    // A key stored with a null value counts as present and gives null, not the fallback.
    return found != nullptr ? *found : std::move(fallback);
}

const Json* SaveStore::find(const std::string& key) const {
    const auto found = m_data.find(key);
    // Points into m_data, so do not keep it across set, remove, clear or load.
    return found != m_data.end() ? &*found : nullptr;
}

bool SaveStore::has(const std::string& key) const {
    return m_data.contains(key);
}

void SaveStore::remove(const std::string& key) {
    // Removing an absent key causes no write.
    if (m_data.erase(key) > 0) {
        persist();
    }
}

void SaveStore::clear() {
    m_data = Json::object();
    persist();
}

std::vector<std::string> SaveStore::keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_data.size());
    for (const auto& [key, value] : m_data.items()) {
        keys.push_back(key);
    }
    return keys;
}

} // namespace zantu::runtime
