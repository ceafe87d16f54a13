/*
 * Opens, saves and re-reads project documents, moving asset content between the document and
 * separate files. Reading goes through parsing, the project check and hydrate(), which fills
 * external assets from their files; saving goes the other way, writing assets first and then a
 * project file without their inline content. The current path and a project waiting for the editor
 * live in DesktopState, changed under its lock only after the file work has succeeded. The recent
 * list is a separate file in the app data folder.
 */
#include "lib/files/ProjectFileService.h"

#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "lib/files/messages.h"
#include "lib/files/recentProjects.h"
#include "shared/utils/file.h"

#include <chrono>
#include <stdexcept>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

// Hands out one shared null for an absent key or a non-object, so callers can test the type
// directly. The result is a reference into the object and lasts only as long as the value it
// points at.
const Json& field(const Json& object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

Json fileResult(const fs::path& path, Json project) {
    Json result = Json::object();
    result["path"] = path.string();
    result["project"] = std::move(project);
    return result;
}

// The key is tested before it is indexed, because operator[] on a non-const object would insert a
// null "assets". Code that runs after this check can index "assets" directly.
Json& assetList(Json& project) {
    if (!project.is_object() || !project.contains("assets") || !project["assets"].is_array()) {
        throw std::runtime_error(messages::kAssetsMissing);
    }
    return project["assets"];
}

// The stored sourceModifiedAt is left alone, so if the file comes back, hydrate() can still tell
// whether it differs from the one last read.
void markMissing(Json& asset) {
    asset["src"] = "";
    asset["sourceChanged"] = false;
    asset["missing"] = true;
}

/// Sets the open-form fields of an external asset from its file's bytes and time.
void fillFromFile(Json& asset, const fs::path& file, const std::string& bytes, std::int64_t modified, bool changed) {
    asset["src"] = dataUrl(field(asset, "mimeType"), bytes);
    asset["size"] = bytes.size();
    asset["sourceModifiedAt"] = modified;
    asset["sourceChanged"] = changed;
    asset["missing"] = false;
    if (isTextType(field(asset, "type"))) {
        // The error is rethrown with the file's path, so the user learns which asset could not be
        // read.
        try {
            checkUtf8(bytes);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("Could not read " + file.string() + " as text: " + error.what());
        }
        asset["sourceText"] = bytes;
    }
}

/// The project file's form of a saved document: external assets lose their inline content and every asset
/// loses the open-form flags. With `beforeExternalising` the assets a save moves out into files count as external
/// already, which gives the project file's size before anything is written.
Json fileForm(const Json& working, bool beforeExternalising = false) {
    Json file = Json::object();
    for (const auto& [key, value] : working.items()) {
        if (key != "assets") {
            file[key] = value;
        }
    }
    Json assets = Json::array();
    for (const Json& asset : working["assets"]) {
        if (!asset.is_object()) {
            throw std::runtime_error(messages::kInvalidAssetMetadata);
        }
        const bool external = field(asset, "sourcePath").is_string() ||
                              (beforeExternalising && isExternalisableType(field(asset, "type")));
        const bool text = isTextType(field(asset, "type"));
        Json copy = Json::object();
        for (const auto& [key, value] : asset.items()) {
            // An embedded text asset keeps its sourceText, since no other file holds that text.
            if (key == "sourceChanged" || key == "missing" || (external && text && key == "sourceText")) {
                continue;
            }
            copy[key] = external && key == "src" ? Json("") : value;
        }
        // Also gives an empty "src" to an external asset that had no such key to copy.
        if (external) {
            copy["src"] = "";
        }
        assets.push_back(std::move(copy));
    }
    file["assets"] = std::move(assets);
    return file;
}

/// Refuses a save the loader could not read back, before anything is written: an asset file or a project file
/// above the read limit would lock the project out of every tool that opens it.
void requireReadableSizes(const Json& working, const fs::path& path) {
    for (const Json& asset : working["assets"]) {
        // Entries that are not objects are passed over here; fileForm() below refuses them with
        // its own message.
        if (!asset.is_object() || !isExternalisableType(field(asset, "type"))) {
            continue;
        }
        // The inline text bounds the decoded size from above; decode only when the bound is too large.
        const Json& inlineContent = isTextType(field(asset, "type")) && field(asset, "sourceText").is_string()
                                  ? field(asset, "sourceText")
                                  : field(asset, "src");
        if (!inlineContent.is_string() || inlineContent.get_ref<const std::string&>().size() <= kMaxReadBytes) {
            continue;
        }
        if (const auto content = contentForWriting(asset); content && content->size() > kMaxReadBytes) {
            const auto sourcePath = textField(asset, "sourcePath");
            throw std::runtime_error(
                messages::assetTooLarge(sourcePath ? *sourcePath : "assets/" + assetFileName(asset)));
        }
    }
    const std::size_t size = writeJson(fileForm(working, true)).size();
    if (size > kMaxReadBytes) {
        throw std::runtime_error(messages::projectTooLarge(path.filename().string(), size));
    }
}

/// Whether a file holds exactly these bytes (the size is compared first, so a differing file is rarely read).
bool holdsBytes(const fs::path& file, const std::string& bytes) {
    // A file whose size cannot be read counts as different instead of raising an error.
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return !error && size == bytes.size() && readAssetFile(file) == bytes;
}

std::int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProjectFileService::ProjectFileService(DesktopState& state, HostEvents& events, HostPaths paths, ProjectCheck check)
    : m_state(state), m_events(events), m_paths(std::move(paths)), m_check(std::move(check)) {
    // An empty function would throw when called, so the plain shape check takes its place.
    if (!m_check) {
        m_check = checkProjectShape;
    }
}

// The handlers capture this service by pointer, so it must outlive every call made through the
// dispatcher. They read their arguments without further tests because the dispatcher has already
// checked them against the command table.
void ProjectFileService::registerCommands(HostCommands& commands) {
    commands.setHandler("current_project_path", [this](Json) { return currentProjectPath(); });
    commands.setHandler("open_project_file",
                        [this](Json arguments) { return open(arguments["projectPath"].get<std::string>()); });
    commands.setHandler("open_recent_project",
                        [this](Json arguments) { return openRecent(arguments["projectPath"].get<std::string>()); });
    commands.setHandler("get_recent_projects", [this](Json) { return recentProjects(); });
    commands.setHandler("remember_recent_project", [this](Json arguments) {
        remember(arguments["projectPath"].get<std::string>(), arguments["project"], arguments["preview"]);
        return Json();
    });
    commands.setHandler("consume_opened_project", [this](Json) { return consumeOpenedProject(); });
    commands.setHandler("save_project_file", [this](Json arguments) {
        return save(arguments["projectPath"].get<std::string>(), std::move(arguments["project"]));
    });
    commands.setHandler("reimport_project_assets",
                        [this](Json arguments) { return reimport(std::move(arguments["project"])); });
}

void ProjectFileService::checkProject(const Json& project) const {
    m_check(project);
}

Json ProjectFileService::readProjectFile(const fs::path& path) const {
    Json project = parseJson(readFile(path));
    // The check comes before hydrate(), so no asset file is touched for a document that is
    // refused.
    checkProject(project);
    return hydrate(std::move(project), path);
}

Json ProjectFileService::hydrate(Json project, const fs::path& projectFile) const {
    for (Json& asset : assetList(project)) {
        // An asset without a source path carries its content in the document and stays as it is.
        const auto sourcePath = textField(asset, "sourcePath");
        if (!sourcePath) {
            continue;
        }
        const fs::path file = resolveAssetPath(projectFile, *sourcePath);
        // Read now because fillFromFile() overwrites this field with the file's present time.
        const std::int64_t stored = nonNegativeInteger(asset, "sourceModifiedAt");
        if (!fileExists(file)) {
            markMissing(asset);
            continue;
        }
        const std::string bytes = readAssetFile(file);
        // With a stored time of 5200, a file time of 5900 is no change (both give second 5), while
        // 6000 is one. A stored time of 0 never counts as a change.
        const std::int64_t modified = modifiedMillis(file);
        // Whole seconds: file systems and copies keep only some of the sub-second part.
        const bool changed = stored != 0 && stored / 1000 != modified / 1000;
        fillFromFile(asset, file, bytes, modified, changed);
    }
    return project;
}

Json ProjectFileService::currentProjectPath() const {
    // The lambda returns a copy, so the path is turned into text after the lock is released.
    const auto path = m_state.withLock([](DesktopStateFields& fields) { return fields.projectPath; });
    return path ? Json(path->string()) : Json();
}

Json ProjectFileService::open(const std::string& projectPath) {
    const fs::path canonical = canonicalPath(projectPath);
    if (!isSupportedProjectPath(canonical)) {
        throw std::runtime_error(messages::kUnsupportedProjectFile);
    }
    // Reading comes before the state change: if it throws, the previous project stays the current
    // one.
    Json project = readProjectFile(canonical);
    m_state.withLock([&](DesktopStateFields& fields) { fields.projectPath = canonical; });
    return fileResult(canonical, std::move(project));
}

Json ProjectFileService::openRecent(const std::string& projectPath) {
    const fs::path canonical = canonicalPath(projectPath);
    bool listed = false;
    for (const Json& entry : loadRecentList(m_paths)) {
        const auto path = textField(entry, "path");
        std::error_code error;
        // Both sides are compared in canonical form, so a link to the same file matches. The error
        // overload makes an entry whose file is gone fail to match instead of ending the search
        // with an exception.
        if (path && fs::canonical(*path, error) == canonical && !error) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        throw std::runtime_error(messages::kNotInRecentList);
    }
    Json project = readProjectFile(canonical);
    m_state.withLock([&](DesktopStateFields& fields) { fields.projectPath = canonical; });
    return fileResult(canonical, std::move(project));
}

Json ProjectFileService::recentProjects() const {
    return withProjectIds(loadRecentList(m_paths));
}

void ProjectFileService::remember(const std::string& projectPath, const Json& project, const Json& preview) {
    checkProject(project);
    const fs::path canonical = canonicalPath(projectPath);
    Json entry = Json::object();
    entry["path"] = canonical.string();
    // The project's own name wins, then the file's stem: an unnamed project in /work/demo.zantu is
    // listed as "demo".
    if (const auto name = textField(project, "name")) {
        entry["name"] = *name;
    } else if (const std::string stem = canonical.stem().string(); !stem.empty()) {
        entry["name"] = stem;
    } else {
        entry["name"] = "Untitled project";
    }
    entry["lastOpenedAt"] = nowMillis();
    if (const auto id = textField(project, "id")) {
        entry["projectId"] = *id;
    }
    if (!preview.is_null()) {
        entry["preview"] = preview;
    }
    const Json list = withEntryFirst(loadRecentList(m_paths), std::move(entry));
    atomicWrite(recentProjectsFile(m_paths), writeJson(list));
}

Json ProjectFileService::consumeOpenedProject() {
    // Swapping with empty values takes both fields in one step under the lock, so two callers
    // cannot receive the same project.
    auto [opened, error] = m_state.withLock([](DesktopStateFields& fields) {
        std::pair<std::optional<Json>, std::optional<std::string>> taken;
        taken.first.swap(fields.openedProject);
        taken.second.swap(fields.openedProjectError);
        return taken;
    });
    // An error takes precedence; a project taken along with it is dropped.
    if (error) {
        throw std::runtime_error(*error);
    }
    return opened ? std::move(*opened) : Json();
}

Json ProjectFileService::save(const std::string& projectPath, Json project,
                              const std::function<void()>& beforeWrite) {
    checkProject(project);
    fs::path path(projectPath);
    // A path such as "/work/demo/" ends as "/work/demo.zantu" after the next step. The second test
    // leaves a bare root alone, since it has no parent to fall back to.
    if (path.filename().empty() && path.has_relative_path()) {
        path = path.parent_path(); // "C:/work/demo/" names the file "demo"
    }
    if (!path.has_extension()) {
        path += ".zantu";
    }
    // A relative path would depend on the process's working directory.
    if (!path.is_absolute()) {
        throw std::runtime_error(messages::kPathMustBeAbsolute);
    }
    Json& working = project;
    // Called only for its check: the loops below index "assets" and need it to be an array.
    assetList(working);
    requireReadableSizes(working, path);
    // If this callback throws, neither an asset nor the project file has been written yet.
    if (beforeWrite) {
        beforeWrite();
    }
    // Assets go first because externaliseAsset() sets the sourcePath by which fileForm() knows to
    // leave their content out. If one fails, the project file on disk is still the old one, though
    // assets written before it keep their new content.
    for (Json& asset : working["assets"]) {
        if (asset.is_object() && isExternalisableType(field(asset, "type"))) {
            externaliseAsset(asset, path);
        }
    }
    atomicWrite(path, writeJson(fileForm(working)), beforeWrite);
    const fs::path canonical = canonicalPath(path);
    m_state.withLock([&](DesktopStateFields& fields) { fields.projectPath = canonical; });
    // The editor gets the working document with its inline content, not the reduced form that was
    // written.
    return fileResult(canonical, std::move(working));
}

// Picks the asset's file, decides whether writing is needed and allowed, writes it, then refreshes
// the asset from disk. It throws when the file was changed outside and holds other content than
// the asset.
void ProjectFileService::externaliseAsset(Json& asset, const fs::path& savePath) const {
    const auto sourcePath = textField(asset, "sourcePath");
    const bool hadSourcePath = sourcePath && !sourcePath->empty();
    const std::string relative = hadSourcePath ? *sourcePath : "assets/" + assetFileName(asset);
    // The path is resolved against the file being saved, so saving to a new folder looks for the
    // assets there and writes those it does not find.
    const fs::path file = resolveAssetPath(savePath, relative);
    // Comparing with true makes an absent or null flag count as false.
    const bool flagged = field(asset, "sourceChanged") == true;
    const bool hasText = isTextType(field(asset, "type")) && field(asset, "sourceText").is_string();

    bool write = true;
    std::optional<std::string> content;
    bool decoded = false;
    if (hadSourcePath && fileExists(file)) {
        try {
            content = contentForWriting(asset);
            decoded = true;
        } catch (const std::exception&) {
            // Undecodable content is never the file's; the checks below decide, and writing reports the fault.
        }
        if (content && holdsBytes(file, *content)) {
            // Nothing to write, and nothing to lose: a copied or touched file that holds our content is no
            // outside change, whatever its time says.
            write = false;
        } else {
            const std::int64_t stored = nonNegativeInteger(asset, "sourceModifiedAt");
            const std::int64_t diskSeconds = modifiedMillis(file) / 1000;
            // The flag is needed beside the time: hydrate() stores the changed file's new time, so
            // after such an open the times agree and only the flag remembers the change. With no
            // flag, a stored 5200 against disk second 5 may be written, against second 7 it is
            // refused.
            if (flagged || (stored != 0 && stored / 1000 != diskSeconds)) {
                // Someone else changed the file since it was read: writing would silently undo their change.
                throw std::runtime_error(messages::assetSourceChanged(relative));
            }
        }
    } else if (flagged && !hasText) {
        // The editor holds no trustworthy content for a changed file it could not read back.
        write = false;
    }
    if (write) {
        // Decodes for the first time when the check above was skipped, or again after a failed
        // attempt, this time letting the exception reach the caller.
        if (!decoded) {
            content = contentForWriting(asset);
        }
        if (content) {
            // Written atomically like the project file, so a crash never leaves a truncated asset. A link
            // inside the project (its target was checked to be inside too) is written at its target rather
            // than replaced by a plain file.
            std::error_code error;
            // The error overload lets a file that does not exist yet count as no link.
            const bool link = fs::is_symlink(fs::symlink_status(file, error));
            atomicWrite(link ? fs::canonical(file) : file, *content);
        }
    }

    // From here on the asset counts as external, whether or not it had a path before.
    asset["sourcePath"] = relative;
    if (fileExists(file)) {
        // Reading the file back records its actual size and time and clears the change flag, so
        // the next save compares against this state.
        fillFromFile(asset, file, readAssetFile(file), modifiedMillis(file), false);
    } else {
        markMissing(asset);
    }
}

// Refreshes the caller's document from the asset files beside the current project. The project
// file itself is neither read nor written.
Json ProjectFileService::reimport(Json project) {
    checkProject(project);
    const auto path = m_state.withLock([](DesktopStateFields& fields) { return fields.projectPath; });
    if (!path) {
        throw std::runtime_error(messages::kSaveBeforeReimport);
    }
    return fileResult(*path, hydrate(std::move(project), *path));
}

void ProjectFileService::openFromPath(const fs::path& path) {
    // An unsupported file is ignored without a word, unlike in open(); a supported one that cannot
    // be read still throws.
    if (!isSupportedProjectPath(path)) {
        return;
    }
    const fs::path canonical = canonicalPath(path);
    Json result = fileResult(canonical, readProjectFile(canonical));
    // Both fields change under one lock, so no other thread sees the new path without the project.
    // The state keeps its own copy, which consumeOpenedProject() can hand to an editor that was
    // not listening when the event went out.
    m_state.withLock([&](DesktopStateFields& fields) {
        fields.projectPath = canonical;
        fields.openedProject = result;
    });
    m_events.emitToAll(events::kProjectFileOpened, std::move(result));
}

} // namespace zantu::host
