/*
 * Keeps text values by key in one SQLite table and replaces the database file when SQLite reports
 * it damaged. SQLite failures become SqliteError, whose code decides between recovery and passing
 * the error on. Opening goes through openOrRecover, and later reads and writes go through
 * withRecovery, which swaps in a fresh file and runs the action once more. Statements are scoped
 * objects, so they are finalized during unwinding, before a recovery closes the connection they
 * belong to.
 */
#include "lib/storage/KeyValueStorage.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

/// An SQLite failure, with the code kept so damage can be told apart from other failures.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}

    bool isDamage() const {
        // Extended result codes carry the primary code in their low byte: 267 & 0xFF gives 11,
        // which is SQLITE_CORRUPT.
        const int primary = m_code & 0xFF;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    }

private:
    int m_code;
};

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
    // sqlite3_errmsg describes the latest call on the handle, so fail must run before anything
    // else uses that handle.
    const char* detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqliteError(code, "The local storage could not " + what + ": " + detail);
}

/// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        const int code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
        // The destructor does not run when a constructor throws, but a failed prepare leaves the
        // statement null, so nothing is left to finalize.
        if (code != SQLITE_OK) {
            fail(db, code, "prepare a query");
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const std::string& text) {
        // The explicit length keeps zero bytes inside the text, and SQLITE_TRANSIENT makes SQLite
        // copy it, so the string need not outlive the call.
        const int code = sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT);
        if (code != SQLITE_OK) {
            fail(m_db, code, "bind a value");
        }
    }

    /// Steps once; true while a row is available.
    bool step() {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW) {
            return true;
        }
        if (code != SQLITE_DONE) {
            fail(m_db, code, "run a query");
        }
        return false;
    }

    std::string text(int column) const {
        // The pointer belongs to SQLite and ends with the next step or the finalize, so the bytes
        // are copied out. A null pointer, as for a zero-length value, gives an empty string.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

std::optional<std::string> readValue(sqlite3* db, const std::string& key) {
    Statement query(db, "SELECT value FROM entries WHERE key = ?1");
    query.bind(1, key);
    // The key is the primary key, so there is at most one row and one step is enough.
    if (query.step()) {
        return query.text(0);
    }
    return std::nullopt;
}

void writeValue(sqlite3* db, const std::string& key, const std::string& value) {
    Statement insert(db, "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)");
    insert.bind(1, key);
    insert.bind(2, value);
    insert.step();
}

std::string timestamp() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::to_string(seconds);
}

} // namespace

KeyValueStorage::KeyValueStorage(fs::path file, WarningSink warn) : m_file(std::move(file)), m_warn(std::move(warn)) {
    if (!m_warn) {
        m_warn = [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); };
    }
    std::error_code error;
    fs::create_directories(m_file.parent_path(), error);
    if (error) {
        throw std::runtime_error("The local storage folder " + m_file.parent_path().string() +
                                 " could not be created: " + error.message());
    }
    openOrRecover();
}

KeyValueStorage::~KeyValueStorage() {
    close();
}

void KeyValueStorage::open() {
    const int code = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        // sqlite3_open_v2 hands back a handle even on failure; read its message before closing it.
        const std::string detail = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        close();
        throw SqliteError(code, "The local storage could not open " + m_file.string() + ": " + detail);
    }
    // A lock held by another connection is waited for up to 2000 milliseconds before a call fails
    // as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // quick_check reads every page, so a damaged file is found now rather than in the middle of a later write.
    Statement check(m_db, "PRAGMA quick_check");
    if (check.step() && check.text(0) != "ok") {
        throw SqliteError(SQLITE_CORRUPT, "The local storage file is damaged: " + check.text(0));
    }
    execute("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
}

void KeyValueStorage::openOrRecover() {
    try {
        open();
    } catch (const SqliteError& error) {
        // Closed here for both outcomes: if the error leaves the constructor, the destructor will
        // not run to do it.
        close();
        if (!error.isDamage()) {
            throw;
        }
        recover(error.what());
    }
}

void KeyValueStorage::close() {
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void KeyValueStorage::recover(const std::string& reason) {
    // The handle must be gone before the file is renamed, since some platforms refuse to move an
    // open file.
    close();
    const fs::path aside = m_file.string() + ".damaged-" + timestamp();
    std::error_code error;
    fs::rename(m_file, aside, error);
    if (error) {
        // Without moving it aside the damaged file would be opened again; removing it is the only way on.
        fs::remove(m_file, error);
    }
    // These side files belong to the old database; left behind, SQLite could apply them to the new
    // file of the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::remove(m_file.string() + suffix, error);
    }
    m_warn("The local storage was damaged (" + reason + "). It was moved aside to " + aside.string() +
           " and started again empty.");
    // Calls open rather than openOrRecover, so a second failure reaches the caller instead of
    // looping.
    open();
}

void KeyValueStorage::execute(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message is copied before it is freed; sqlite3_free accepts null.
        const std::string detail = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(code, "The local storage could not run a query: " + detail);
    }
}

template <typename Action>
auto KeyValueStorage::withRecovery(Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const SqliteError& error) {
        if (!error.isDamage()) {
            throw;
        }
        recover(error.what());
        // The action must read m_db when it runs, as the lambdas here do through `this`, because
        // recovery has replaced the handle. An error in this second run goes to the caller.
        return action();
    }
}

std::optional<std::string> KeyValueStorage::get(const std::string& key) {
    return withRecovery([&] { return readValue(m_db, key); });
}

void KeyValueStorage::set(const std::string& key, const std::string& value) {
    // Goes through update for its transaction and ignores the old value.
    update(key, [&](const std::optional<std::string>&) { return value; });
}

void KeyValueStorage::remove(const std::string& key) {
    withRecovery([&] {
        Statement erase(m_db, "DELETE FROM entries WHERE key = ?1");
        erase.bind(1, key);
        erase.step();
    });
}

void KeyValueStorage::update(const std::string& key,
                             const std::function<std::string(std::optional<std::string>)>& change) {
    withRecovery([&] {
        // IMMEDIATE takes the write lock before reading, so no other writer slips in between read and write.
        execute("BEGIN IMMEDIATE");
        try {
            // After a recovery this runs again on the empty table, so `change` may be called
            // twice, the second time with no current text. It should have no side effects that a
            // repeat would spoil.
            writeValue(m_db, key, change(readValue(m_db, key)));
            execute("COMMIT");
        } catch (...) {
            // The result is ignored so that the original error is the one rethrown. An exception
            // from `change` also ends here, leaving the old value in place.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    });
}

} // namespace zantu::host
