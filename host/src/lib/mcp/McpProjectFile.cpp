#include "lib/mcp/McpProjectFile.h"

#include "engine/project/ProjectStorage.h"
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/files/ProjectFileService.h"
#include "lib/files/messages.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <system_error>

namespace zantu::mcp {

namespace fs = std::filesystem;

namespace {

/// The project file service on its own: no windows, no recent list, nothing remembered.
struct FileService {
    host::DesktopState state;
    host::HostEvents events;
    host::ProjectFileService service{state, events, host::HostPaths{}};
};

bool hasExternalAssets(const Json& document) {
    const auto assets = document.find("assets");
    if (assets == document.end() || !assets->is_array()) {
        return false;
    }
    return std::any_of(assets->begin(), assets->end(), [](const Json& asset) {
        return asset.is_object() && asset.contains("sourcePath") && asset["sourcePath"].is_string();
    });
}

} // namespace

McpProjectFile::McpProjectFile(fs::path path)
    : m_path(path.empty() ? fs::path() : fs::absolute(path).lexically_normal()) {}

ProjectPtr McpProjectFile::load() {
    std::error_code error;
    if (!fs::exists(m_path, error)) {
        throw std::runtime_error("There is no project at " + m_path.string() +
                                 " yet. Turn on MCP Live in the editor (the MCP button beside the project name), "
                                 "or start the server with the path of a project file.");
    }
    std::string text = readFile(m_path);
    if (m_project && text == m_text) {
        return m_project;
    }
    const Json document = parseJson(text);
    FileService files;
    files.service.checkProject(document);
    m_externalAssets = hasExternalAssets(document);
    Json hydrated = m_externalAssets ? files.service.hydrate(document, m_path) : document;
    m_project = ProjectStorage::parseDocument(std::move(hydrated));
    if (m_externalAssets && m_prepare) {
        m_project = m_prepare(m_project);
    }
    m_text = std::move(text);
    return m_project;
}

ProjectPtr McpProjectFile::commit(const ProjectPtr& changed) {
    // The same way in as every received document: shape test, completion, repairs and validation.
    const ProjectPtr normalised = ProjectStorage::parseDocument(writeProject(*changed));
    // Checked before anything is written and again at the last moment before the file is replaced: serialising
    // and saving a large project takes long enough for the editor or another client to write meanwhile.
    const auto unchangedOnDisk = [this] {
        if (m_beforeReplace) {
            m_beforeReplace();
        }
        std::error_code error;
        const bool exists = fs::exists(m_path, error);
        if ((exists ? readFile(m_path) : std::string()) != m_text) {
            throw std::runtime_error("The project file changed on disk while this call ran (the editor or another "
                                     "client wrote it). Nothing was written; read the project again and repeat the "
                                     "call.");
        }
    };
    std::error_code error;
    const auto permissions = fs::status(m_path, error).permissions();
    const bool keepPermissions = !error && permissions != fs::perms::unknown;
    if (m_externalAssets) {
        FileService files;
        files.service.save(m_path.string(), writeProject(*normalised), unchangedOnDisk);
        m_text = readFile(m_path);
        m_project = ProjectStorage::parseDocument(files.service.hydrate(parseJson(m_text), m_path));
    } else {
        std::string text = writeJson(writeProject(*normalised));
        if (text.size() > kMaxReadBytes) {
            // Written, it could never be opened again: not by this server, the editor or `zantu check`.
            throw std::runtime_error(host::messages::projectTooLarge(m_path.filename().string(), text.size()));
        }
        writeFileAtomically(m_path, text, unchangedOnDisk);
        m_text = std::move(text);
        m_project = normalised;
    }
    if (keepPermissions) {
        // A replaced file is a new file: keep the access rights the old one had (a private file stays private).
        fs::permissions(m_path, permissions, error);
    }
    return m_project;
}

} // namespace zantu::mcp
