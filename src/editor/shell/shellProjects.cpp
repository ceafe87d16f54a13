// The shell's project steps: the launcher's opens, opening, importing and exporting from the menus, and new
// projects from the template chooser.

#include "editor/shell/EditorShell.h"

#include "editor/launcher/projectPreview.h"
#include "editor/launcher/untitledRename.h"
#include "editor/shell/shellSupport.h"
#include "engine/project/ProjectStorage.h"
#include "shared/utils/file.h"

#include <cctype>

namespace zantu::editor {

namespace {

/// A project document read from a file the user picked, normalised.
ProjectPtr readProjectFile(const std::string& path) {
    // Errors from reading or parsing pass through to the callers, which both call this inside a
    // try block and show the message in their own place.
    return ProjectStorage::parse(readFile(path));
}

} // namespace

// Each run of other characters becomes one dash, written only when the next kept character
// arrives, so the name neither starts nor ends with one. "My Game! 2" gives "my-game-2.zantu", and
// a name without any ASCII letter or digit gives "game.zantu".
std::string exportFileName(std::string_view projectName) {
    std::string name;
    bool dash = false;
    for (const char c : projectName) {
        // std::tolower is undefined for negative values other than EOF, and bytes above 127 are
        // negative where char is signed, hence the cast to unsigned char first.
        const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            if (dash && !name.empty()) {
                name.push_back('-');
            }
            dash = false;
            name.push_back(lower);
        } else {
            dash = true;
        }
    }
    return (name.empty() ? std::string("game") : name) + ".zantu";
}

// Shows what is known locally before asking the host: the saved workspace and the recovery offer
// are set first, and the recent files join them when the bridge answers. Without a bridge the only
// further step is the optional start project.
void EditorShell::start() {
    m_localEntries.clear();
    ProjectStorage local(*m_options.storage);
    if (const ProjectPtr project = local.load()) {
        RecentProjectEntry entry;
        entry.path = RecentProjectEntry::kLocalWorkspacePath;
        if (!project->id.empty()) {
            entry.projectId = project->id;
        }
        entry.name = project->name;
        // A preview that cannot be built costs only the picture; the entry is still listed and can
        // be opened.
        try {
            entry.preview = buildProjectPreview(writeProject(*project));
        } catch (const std::exception&) {
            entry.preview = nullptr;
        }
        m_localEntries.push_back(std::move(entry));
    }
    m_launcher->setEntries(m_localEntries);
    if (const ProjectPtr snapshot = m_store.recoverySnapshot()) {
        m_launcher->setRecoveryOffer(RecoveryOffer{snapshot->name, std::nullopt});
    }
    if (m_bridge == nullptr) {
        if (m_options.startProject) {
            try {
                const Json file = m_options.startProject();
                openWithPath(file.value("project", Json()), file.value("path", std::string()));
            } catch (const std::exception& error) {
                setLauncherError(messageOr(error.what(), "Project file could not be opened"));
            }
        }
        return;
    }
    loadRecentProjects();
    // The reply takes the same path as a file picked in the launcher. A reply that is done but
    // carries no object opens nothing and shows no error.
    m_bridge->consumeOpenedProject(openedProjectHandler());
    listenForOpenedProjects();
}

void EditorShell::listenForOpenedProjects() {
    // A file opened by the system (a second launch, a file manager's "Open with") opens in the workspace too,
    // after the question about unsaved work.
    m_openedSubscription = m_bridge->onProjectFileOpened([this](const Json& fileResult) {
        if (fileResult.is_object()) {
            openWithPath(fileResult.value("project", Json()), fileResult.value("path", std::string()));
        }
    });
}

void EditorShell::loadRecentProjects() {
    m_launcher->setLoading(true);
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->getRecentProjects([this, alive](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Done) {
            // The local entries are merged in again because setEntries is given the whole list;
            // passing the host's entries alone would leave out the local workspace.
            m_launcher->setEntries(mergeRecentProjects(m_localEntries, recentEntriesFromJson(reply.value)));
        } else {
            m_launcher->setEntries(m_localEntries);
            setLauncherError(messageOr(reply.error, "Recent projects could not be loaded"));
        }
    });
}

void EditorShell::setLauncherError(const std::string& error) {
    m_launcher->setError(QString::fromStdString(error));
}

void EditorShell::openProjectFromLauncher() {
    setLauncherError({});
    if (m_bridge == nullptr) {
        const std::optional<std::string> path = m_options.files.projectPath();
        if (!path) {
            return;
        }
        try {
            // The file is parsed and written back to JSON because openWithPath takes a document,
            // not a project. Only the file's name is passed on as the path here, not its folder.
            openWithPath(writeProject(*readProjectFile(*path)), fileNameOf(*path));
        } catch (const std::exception& error) {
            setLauncherError(messageOr(error.what(), "Project file could not be opened"));
        }
        return;
    }
    m_bridge->openProjectFile(openedProjectHandler());
}

void EditorShell::openRecentEntry(const RecentProjectEntry& entry) {
    // m_openingPath doubles as a lock: while one recent entry is opening, further requests are
    // ignored until finish() resets it. Each way out below must therefore call finish(), or no
    // recent entry could be opened again.
    if (m_openingPath) {
        return;
    }
    m_openingPath = entry.path;
    m_launcher->setOpeningPath(m_openingPath);
    setLauncherError({});
    const auto finish = [this](const std::optional<std::string>& error) {
        m_openingPath.reset();
        m_launcher->setOpeningPath(std::nullopt);
        if (error) {
            setLauncherError(*error);
        }
    };
    if (entry.isLocal()) {
        ProjectStorage local(*m_options.storage);
        const ProjectPtr project = local.load();
        if (!project) {
            finish("The local workspace could not be loaded");
            return;
        }
        // The lock is released before openWithPath, which reports its own errors. Finishing
        // without an error leaves the launcher's error text alone.
        finish(std::nullopt);
        openWithPath(writeProject(*project), "local storage");
        return;
    }
    if (m_bridge == nullptr) {
        finish("Recent project files require the desktop app");
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->openRecentProject(entry.path, [this, alive, finish](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Done && reply.value.is_object()) {
            finish(std::nullopt);
            openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
        } else {
            // A cancelled reply and a done reply without an object land here too; their error text
            // is normally empty, so the fallback sentence is shown.
            finish(messageOr(reply.error, "Recent project could not be opened"));
        }
    });
}

void EditorShell::openLocalFromLauncher() {
    ProjectStorage local(*m_options.storage);
    const ProjectPtr project = local.load();
    if (!project) {
        setLauncherError("No local project has been saved yet");
        return;
    }
    // "local storage" is a marker rather than a file path: openWithPath compares against it and
    // then skips the question about the recovery snapshot.
    openWithPath(writeProject(*project), "local storage");
}

// The common way in for launcher, menu, host and start project. The document is parsed before the
// question about unsaved work, so a broken file is reported at once and the open project stays
// untouched.
void EditorShell::openWithPath(const Json& project, const std::string& path) {
    ProjectPtr opened;
    try {
        // Everything that enters the editor passes project loading, whatever it went through before.
        opened = ProjectStorage::parseDocument(withUntitledRename(project, path));
    } catch (const std::exception& error) {
        // The message goes where the user is looking: to the console once the editor is shown, to
        // the launcher before that.
        const std::string message = messageOr(error.what(), "Project file could not be opened");
        if (m_editorShown) {
            m_store.addConsole(ConsoleLevel::Error, message, "Desktop");
        } else {
            setLauncherError(message);
        }
        return;
    }
    // The project and path are captured by value, so the step does not depend on the caller's
    // references still being there when it runs.
    whenWorkIsSafe([this, opened, path] {
        // Unsaved changes of this very project survive in the recovery snapshot: opening its saved file
        // without asking would lose them for good.
        if (path != "local storage") {
            // Only a snapshot with the same project id matters here; one of another project is
            // neither offered nor discarded at this point.
            if (ProjectPtr snapshot = m_store.recoverySnapshot(); snapshot && snapshot->id == opened->id) {
                if (m_options.questions.recoverChanges(snapshot->name)) {
                    // The name is copied first because the snapshot pointer is moved away two
                    // lines below, while the console message still needs it.
                    const std::string name = snapshot->name;
                    m_launcher->setRecoveryOffer(std::nullopt);
                    openReplacing(std::move(snapshot), true, {});
                    m_store.addConsole(ConsoleLevel::Info, "Recovered unsaved changes of " + name, "Editor");
                    return;
                }
                // The user declined the recovery, so the snapshot and the launcher's offer go
                // together, and then the saved file opens.
                m_store.discardRecoverySnapshot();
                m_launcher->setRecoveryOffer(std::nullopt);
            }
        }
        openReplacing(opened, false, path);
    });
}

// Builds the callback used both for the launcher's open dialog and for a project handed over at
// start. Failures go to the launcher's error line, a cancelled dialog stays silent, and the weak
// pointer guards against a reply after the shell is gone.
std::function<void(HostReply)> EditorShell::openedProjectHandler() {
    return [this, alive = std::weak_ptr<bool>(m_alive)](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Failed) {
            setLauncherError(messageOr(reply.error, "Project file could not be opened"));
        } else if (reply.status == HostReply::Status::Done && reply.value.is_object()) {
            openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
        }
    };
}

// Without a bridge, opening from the menu is an import, so the project then has no path of its
// own. With one, this differs from openedProjectHandler() in that failures go to the console.
void EditorShell::openProjectFromMenu() {
    if (m_bridge == nullptr) {
        importProject();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->openProjectFile([this, alive](HostReply reply) {
        if (alive.expired() || reply.status == HostReply::Status::Cancelled) {
            return;
        }
        if (reply.status == HostReply::Status::Failed || !reply.value.is_object()) {
            if (reply.status == HostReply::Status::Failed) {
                m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Project file could not be opened"),
                                   "Desktop");
            }
            return;
        }
        openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
    });
}

void EditorShell::exportProject() {
    // This pointer is a copy, so the name suggested in the dialog and the content written come
    // from the same project even if the store's state changes in between.
    const ProjectPtr project = m_store.getState().project;
    const std::optional<std::string> path = m_options.files.exportPath(exportFileName(project->name));
    if (!path) {
        return;
    }
    try {
        writeFileAtomically(*path, writeJson(writeProject(*project)));
        m_store.addConsole(ConsoleLevel::Info, "Project file exported", "Editor");
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project export failed"), "Editor");
    }
}

void EditorShell::importProject() {
    const std::optional<std::string> path = m_options.files.projectPath();
    if (!path) {
        return;
    }
    ProjectPtr imported;
    try {
        // Parsing happens before whenWorkIsSafe, so a bad file ends here without a question about
        // unsaved work. The file's name goes to withUntitledRename, but openReplacing below gets
        // an empty path.
        const Json document = writeProject(*readProjectFile(*path));
        imported = ProjectStorage::parseDocument(withUntitledRename(document, fileNameOf(*path)));
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project import failed"), "Editor");
        return;
    }
    // An imported project exists in no file of its own yet.
    whenWorkIsSafe([this, imported] { openReplacing(imported, true, {}); });
}

void EditorShell::openTemplateChooser() {
    m_templates->start();
}

} // namespace zantu::editor
