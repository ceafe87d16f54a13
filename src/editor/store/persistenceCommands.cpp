// Saving and loading: the local workspace, the desktop project file through the host, project replacement
// and the reimport of external asset files.

#include "editor/store/RecoverySnapshots.h"
#include "editor/store/storeInternals.h"

#include <unordered_map>

namespace zantu::editor {

namespace {

/// The assets of a project by id.
std::unordered_map<std::string_view, const AssetPtr*> assetsById(const ProjectData& project) {
    std::unordered_map<std::string_view, const AssetPtr*> byId;
    for (const AssetPtr& asset : project.assets) {
        byId.emplace(asset->id, &asset);
    }
    return byId;
}

/// The current asset list with the host's records adopted for every asset the user did not touch since
/// `sent` went to the host; assets edited, added or deleted meanwhile stay as the user left them. `adopt`
/// makes the adopted record from the current and the host's one.
template <class Adopt>
std::vector<AssetPtr> adoptUntouchedAssets(const ProjectData& current, const ProjectData& sent,
                                           const ProjectData& returned, Adopt adopt) {
    const auto before = assetsById(sent);
    const auto fromHost = assetsById(returned);
    std::vector<AssetPtr> assets;
    assets.reserve(current.assets.size());
    for (const AssetPtr& asset : current.assets) {
        const auto sentAsset = before.find(asset->id);
        const auto hostAsset = fromHost.find(asset->id);
        const bool untouched = sentAsset != before.end() && *sentAsset->second == asset;
        assets.push_back(untouched && hostAsset != fromHost.end() ? adopt(asset, *hostAsset->second) : asset);
    }
    return assets;
}

/// The fields of an asset that describe its external file, as the host read them.
AssetPtr withExternalFields(const AssetPtr& current, const AssetPtr& refreshed) {
    auto asset = std::make_shared<AssetData>(*current);
    asset->sourcePath = refreshed->sourcePath;
    asset->sourceModifiedAt = refreshed->sourceModifiedAt;
    asset->sourceChanged = refreshed->sourceChanged;
    asset->missing = refreshed->missing;
    asset->src = refreshed->src;
    asset->size = refreshed->size;
    asset->width = refreshed->width;
    asset->height = refreshed->height;
    asset->sourceText = refreshed->sourceText;
    return asset;
}

std::string messageOr(const std::string& message, std::string_view fallback) {
    return message.empty() ? std::string(fallback) : message;
}

} // namespace

bool EditorStore::saveProject() {
    try {
        m_projectStorage->save(*m_state->project);
    } catch (const std::exception& error) {
        addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project save failed"));
        return false;
    }
    EditorState next = draft();
    // With the desktop program the project's own file is the save; a local copy does not make it saved.
    const bool saved = !m_host;
    if (saved) {
        next.isDirty = false;
    }
    appendConsole(next, ConsoleLevel::Info, "Project saved locally");
    commit(std::move(next));
    if (m_recovery && saved) {
        m_recovery->discard();
    }
    return true;
}

bool EditorStore::desktopSaveInProgress() const {
    return m_saves->running;
}

void EditorStore::saveDesktopProject(bool saveAs, Completion done) {
    if (!m_host) {
        const bool saved = saveProject();
        if (done) {
            done(saved);
        }
        return;
    }
    m_saves->waiting.push_back({saveAs, std::move(done)});
    if (!m_saves->running) {
        startNextDesktopSave();
    }
}

void EditorStore::startNextDesktopSave() {
    if (!m_host) {
        // The host went away while saves waited: they become local saves, each answered.
        while (!m_saves->waiting.empty()) {
            DesktopSaveRequest request = std::move(m_saves->waiting.front());
            m_saves->waiting.pop_front();
            const bool saved = saveProject();
            if (request.done) {
                request.done(saved);
            }
        }
        return;
    }
    if (m_saves->waiting.empty()) {
        return;
    }
    DesktopSaveRequest request = std::move(m_saves->waiting.front());
    m_saves->waiting.pop_front();
    m_saves->running = true;
    // A save asked for while another ran saves the project as it stands now, so newer edits reach the file.
    const ProjectPtr saved = m_state->project;
    m_host->saveProjectFile(
        saved, request.saveAs,
        [this, alive = std::weak_ptr<int>(m_alive), saved, done = std::move(request.done)](HostReply reply) {
            if (alive.expired()) {
                return;
            }
            finishDesktopSave(saved, reply, done);
        });
}

void EditorStore::finishDesktopSave(const ProjectPtr& saved, const HostReply& reply, const Completion& done) {
    bool succeeded = false;
    if (reply.status == HostReply::Status::Cancelled) {
        // Nothing written; nothing to say.
    } else if (reply.status == HostReply::Status::Failed) {
        addConsole(ConsoleLevel::Error, messageOr(reply.error, "Project file could not be saved"), "Desktop");
    } else {
        ProjectPtr returned;
        std::string path;
        try {
            if (!reply.value.is_object() || !reply.value.contains("project")) {
                throw std::runtime_error("Project file could not be saved");
            }
            returned = ProjectStorage::parseDocument(reply.value.at("project"));
            if (const auto found = reply.value.find("path"); found != reply.value.end() && found->is_string()) {
                path = found->get<std::string>();
            }
        } catch (const std::exception& error) {
            addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project file could not be saved"), "Desktop");
        }
        if (returned) {
            succeeded = true;
            const ProjectPtr current = m_state->project;
            if (current == saved) {
                // The file holds exactly this project: adopt the written asset records and call it clean.
                refreshExternalAssets(returned->assets);
                EditorState next = draft();
                next.isDirty = false;
                writeLocalCopyAfterDesktopSave(next, path);
                commit(std::move(next));
            } else {
                // Edited while the host wrote: the untouched assets take the written records (file names
                // and times, so the next save does not find them "changed on disk"); the newer edits stay
                // and the project stays dirty.
                auto adopted = std::make_shared<ProjectData>(*current);
                adopted->assets = adoptUntouchedAssets(
                    *current, *saved, *returned, [](const AssetPtr&, const AssetPtr& written) { return written; });
                EditorState next = draft();
                next.project = std::move(adopted);
                writeLocalCopyAfterDesktopSave(next, path);
                commitEdit(std::move(next));
            }
        }
    }
    m_saves->running = false;
    if (done) {
        done(succeeded);
    }
    startNextDesktopSave();
}

void EditorStore::writeLocalCopyAfterDesktopSave(EditorState& next, const std::string& path) {
    // The file is saved either way; a local copy that cannot be written is worth a warning, not a failure.
    try {
        m_projectStorage->save(*next.project);
    } catch (const std::exception& error) {
        appendConsole(next, ConsoleLevel::Warning,
                      "The local workspace copy could not be written: " +
                          messageOr(error.what(), "Project save failed"),
                      "Desktop");
    }
    appendConsole(next, ConsoleLevel::Info,
                  "Project saved to " + path + "; assets externalized beside the project file", "Desktop");
    if (!next.isDirty && m_recovery) {
        m_recovery->discard();
    }
}

bool EditorStore::loadSavedProject() {
    ProjectPtr loaded = m_projectStorage->load();
    if (!loaded) {
        addConsole(ConsoleLevel::Warning, "No local project save was found");
        return false;
    }
    const std::string name = loaded->name;
    resetProject(std::move(loaded), "Project " + name + " loaded");
    return true;
}

void EditorStore::replaceProject(ProjectPtr project) {
    if (!project) {
        return;
    }
    const std::string name = project->name;
    resetProject(std::move(project), "Project " + name + " opened");
}

void EditorStore::reimportExternalAssets(Completion done) {
    if (!m_host) {
        addConsole(ConsoleLevel::Warning, "External asset reimport is available in the desktop editor", "Assets");
        if (done) {
            done(false);
        }
        return;
    }
    const ProjectPtr sent = m_state->project;
    m_host->reimportProjectAssets(sent, [this, alive = std::weak_ptr<int>(m_alive), sent,
                                         done = std::move(done)](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        bool succeeded = false;
        if (reply.status == HostReply::Status::Failed) {
            addConsole(ConsoleLevel::Error, messageOr(reply.error, "External assets could not be reimported"),
                       "Assets");
        } else if (reply.status == HostReply::Status::Done) {
            try {
                if (!reply.value.is_object() || !reply.value.contains("project")) {
                    throw std::runtime_error("External assets could not be reimported");
                }
                const ProjectPtr returned = ProjectStorage::parseDocument(reply.value.at("project"));
                std::size_t changed = 0;
                std::size_t missing = 0;
                for (const AssetPtr& asset : returned->assets) {
                    changed += asset->sourceChanged.value_or(false) ? 1 : 0;
                    missing += asset->missing.value_or(false) ? 1 : 0;
                }
                // Assets edited while the host read the files keep the user's edits.
                refreshExternalAssets(adoptUntouchedAssets(*m_state->project, *sent, *returned, withExternalFields));
                std::string message = "Reimported " + countText(changed, "changed source");
                if (missing > 0) {
                    message += "; " + std::to_string(missing) + " missing";
                }
                addConsole(missing > 0 ? ConsoleLevel::Warning : ConsoleLevel::Info, std::move(message), "Assets");
                succeeded = true;
            } catch (const std::exception& error) {
                addConsole(ConsoleLevel::Error, messageOr(error.what(), "External assets could not be reimported"),
                           "Assets");
            }
        }
        if (done) {
            done(succeeded);
        }
    });
}

} // namespace zantu::editor
