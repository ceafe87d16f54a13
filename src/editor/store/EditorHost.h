#pragma once

#include "engine/project/ProjectStorage.h"
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zantu::editor {

/// The answer of a host call: a value, a cancellation (the user closed a dialog), or a failure with its
/// user-facing message.
struct HostReply {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Done;
    /// The answer when done (a file result {path, project}, a build result...); null otherwise.
    Json value;
    /// The failure's message; may be empty, and the caller then shows its own sentence.
    std::string error;

    static HostReply done(Json value) { return {Status::Done, std::move(value), {}}; }
    static HostReply cancelled() { return {Status::Cancelled, nullptr, {}}; }
    static HostReply failed(std::string message) { return {Status::Failed, nullptr, std::move(message)}; }
};

/// Receives a host answer on the thread that runs the store (the UI thread).
using HostCallback = std::function<void(HostReply)>;

/// What the store asks of the desktop host. The editor implements it over the desktop bridge; tests use a
/// fake that answers when told. Without a host (`zantu --no-desktop`) the store saves locally only.
///
/// Every call answers exactly once, on the store's thread: usually later, but the store copes with an answer
/// given from inside the call (the defaults below answer at once).
class EditorHost {
public:
    virtual ~EditorHost() = default;

    /// Saves the project into its file (asking where when it has none, or always with `saveAs`). Answers
    /// the file result {path, project} with the asset records as written, or Cancelled.
    virtual void saveProjectFile(const ProjectPtr& project, bool saveAs, HostCallback done) = 0;
    /// Re-reads the project's external asset files. Answers the file result {path, project} whose assets
    /// carry `sourceChanged` and `missing` marks.
    virtual void reimportProjectAssets(const ProjectPtr& project, HostCallback done) = 0;

    /// Plays the project in the Game Preview window.
    virtual void openGamePreview(const ProjectPtr& project, HostCallback done) {
        (void)project;
        done(HostReply::failed("The Game Preview needs the desktop editor"));
    }
    /// Pauses or resumes the Game Preview.
    virtual void setGamePreviewPaused(bool paused, HostCallback done) {
        (void)paused;
        done(HostReply::failed("The Game Preview needs the desktop editor"));
    }
    /// Closes the Game Preview.
    virtual void closeGamePreview(HostCallback done) {
        done(HostReply::failed("The Game Preview needs the desktop editor"));
    }
    /// Runs a build request (BuildRequest JSON); answers the build result.
    virtual void buildProject(Json request, HostCallback done) {
        (void)request;
        done(HostReply::failed("Builds need the desktop editor"));
    }
    /// Turns the assistant's live link on or off for the project; answers {active, projectPath}.
    virtual void setAssistantLive(bool enabled, const ProjectPtr& project, HostCallback done) {
        (void)enabled;
        (void)project;
        done(HostReply::failed("The assistant link needs the desktop editor"));
    }
    /// Hands the project to the assistant's live link; answers {synced, ...}.
    virtual void syncAssistantProject(const ProjectPtr& project, HostCallback done) {
        (void)project;
        done(HostReply::failed("The assistant link needs the desktop editor"));
    }
};

/// The editor's persistent key-value storage (the UI's local storage): the local workspace lives under
/// ProjectStorage::kWorkspaceKey, the crash-recovery snapshot under kRecoveryKey.
///
/// The store calls it from its own thread; the recovery snapshot is written from a worker thread through a
/// second instance (see EditorStoreOptions::recoveryStorage), so an implementation need not be
/// thread-safe unless one instance is handed in for both.
class EditorStorage : public TextStore {
public:
    /// Removes a key; an absent key is fine. Throws std::runtime_error when it cannot.
    virtual void remove(std::string_view key) = 0;
};

/// The storage key of the crash-recovery snapshot: the project as it stood about two seconds after the last
/// change, kept apart from the local workspace the user saves to.
inline constexpr std::string_view kRecoveryKey = "zantu.recovery.project";

/// Storage kept in memory, for tests, benchmarks and a store without a disk. Thread-safe.
class MemoryStorage final : public EditorStorage {
public:
    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string_view text) override;
    void remove(std::string_view key) override;

    /// Makes every following set fail with this message (none: writes work again).
    void failWrites(std::optional<std::string> message);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_values;
    std::optional<std::string> m_writeFailure;
};

} // namespace zantu::editor
