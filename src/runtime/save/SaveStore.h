#pragma once

#include "shared/utils/json.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zantu {
struct ProjectData;
}

namespace zantu::runtime {

/// Where a game's saved values live between runs.
class SaveStorageBackend {
public:
    virtual ~SaveStorageBackend() = default;
    /// The saved object; an empty object when nothing can be read.
    virtual Json load() = 0;
    /// Stores the whole object. Returns at once; failures are silent (a game cannot do anything about them).
    virtual void persist(const Json& data) = 0;
};

/// Keeps the saved object in memory only: for hosts without a data folder and for tests.
class MemorySaveBackend final : public SaveStorageBackend {
public:
    Json load() override { return m_data; }
    void persist(const Json& data) override {
        m_data = data;
        ++m_writes;
    }
    const Json& data() const { return m_data; }
    int writes() const { return m_writes; }

private:
    Json m_data = Json::object();
    int m_writes = 0;
};

/// The file name of a namespace's save file: letters, digits, '-', '_' and '.' are kept, every other byte
/// becomes '_', and a name that would be empty or start with a dot gets a leading '_', so any project id
/// gives one plain file inside the saves folder.
std::string saveFileName(std::string_view saveNamespace);

/// Keeps each game's values in its own file `saves/{namespace}.json` of an application data folder, so games
/// run by one program never overwrite each other's progress. Writes are atomic and happen one after another
/// on a writer thread: `persist` serialises the snapshot at once and returns; a newer snapshot replaces one
/// still waiting. The destructor finishes the last write.
class FileSaveBackend final : public SaveStorageBackend {
public:
    FileSaveBackend(std::filesystem::path appDataFolder, std::string_view saveNamespace);
    ~FileSaveBackend() override;
    FileSaveBackend(const FileSaveBackend&) = delete;
    FileSaveBackend& operator=(const FileSaveBackend&) = delete;

    Json load() override;
    void persist(const Json& data) override;
    /// Waits until every snapshot handed to `persist` so far is on disk (or failed).
    void flush();
    const std::filesystem::path& file() const { return m_file; }

private:
    void run();

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<std::string> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_writer;
};

/// A maker for RuntimeSystemFactories::saveBackend: each run's game saves into its own file of the application
/// data folder, named after the project's id.
std::function<std::shared_ptr<SaveStorageBackend>(const ProjectData&)>
fileSaveBackendFactory(std::filesystem::path appDataFolder);

/// The game's persistent key-value store (scripts' `Save`): one JSON object held in memory, written whole
/// through the back end on every change. Made once per run and kept across scene switches.
class SaveStore {
public:
    explicit SaveStore(std::shared_ptr<SaveStorageBackend> backend);

    /// Replaces the values with what the back end holds (an empty object when that is not an object).
    void load();
    void set(const std::string& key, Json value);
    /// The stored value, or `fallback` when the key is absent.
    Json get(const std::string& key, Json fallback = nullptr) const;
    /// The stored value, or null when the key is absent.
    const Json* find(const std::string& key) const;
    bool has(const std::string& key) const;
    void remove(const std::string& key);
    void clear();
    std::vector<std::string> keys() const;

private:
    void persist();

    std::shared_ptr<SaveStorageBackend> m_backend;
    Json m_data = Json::object();
};

} // namespace zantu::runtime
