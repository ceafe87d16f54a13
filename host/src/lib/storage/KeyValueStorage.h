#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;

namespace zantu::host {

/// The UI's persistent key-value storage: one SQLite table from key to text in the local data folder.
///
/// Every write is one transaction, so a crash leaves either the old or the new value. A database file that
/// SQLite finds damaged (or that is not a database at all) is moved aside as "{name}.damaged-{time}" and a fresh
/// one is created in its place, with a warning; the UI then starts from empty storage instead of failing.
/// Not thread-safe: the UI uses it from its one thread.
class KeyValueStorage {
public:
    /// Receives warnings meant for the user or the log (for example a damaged database that was replaced).
    using WarningSink = std::function<void(const std::string& message)>;

    /// Opens or creates the database file (and its folder). Throws std::runtime_error when that fails for any
    /// reason other than a damaged file.
    explicit KeyValueStorage(std::filesystem::path file, WarningSink warn = {});
    ~KeyValueStorage();
    KeyValueStorage(const KeyValueStorage&) = delete;
    KeyValueStorage& operator=(const KeyValueStorage&) = delete;

    /// The default file name inside the local data folder.
    static constexpr const char* kFileName = "local-storage.sqlite3";

    /// The stored text, or nothing when the key is absent.
    std::optional<std::string> get(const std::string& key);

    /// Stores a text under a key, replacing any earlier one. Throws std::runtime_error on failure.
    void set(const std::string& key, const std::string& value);

    /// Removes a key; absent keys are fine. Throws std::runtime_error on failure.
    void remove(const std::string& key);

    /// Reads, changes and writes one key inside a single transaction, so merges by two writers never lose one
    /// of them. `change` gets the current text (or nothing) and returns the new text.
    void update(const std::string& key, const std::function<std::string(std::optional<std::string>)>& change);

    /// The database file.
    const std::filesystem::path& file() const { return m_file; }

private:
    void open();
    void openOrRecover();
    void close();
    void recover(const std::string& reason);
    void execute(const char* sql);
    template <typename Action>
    auto withRecovery(Action&& action) -> decltype(action());

    std::filesystem::path m_file;
    WarningSink m_warn;
    sqlite3* m_db = nullptr;
};

} // namespace zantu::host
