#pragma once

#include "shared/types/project.h"

#include <filesystem>
#include <functional>
#include <string>

namespace zantu::mcp {

/// The project file an MCP server works on.
///
/// Every call starts from the file as it is now (the editor may have rewritten it through MCP Live since the last
/// call) and ends, when it changed something, by writing the whole document back: normalised and validated the
/// way the editor opens a received document, then written atomically. A file whose assets live beside it (a saved
/// project) is written through the project file service, which keeps that layout; the active-project file of MCP
/// Live holds everything inline and is written whole. Nothing is written when any step fails.
class McpProjectFile {
public:
    explicit McpProjectFile(std::filesystem::path path);

    /// The project as the file holds it now, opened the way the editor opens a file. Throws with the
    /// user-facing reason when it cannot be opened.
    ProjectPtr load();

    /// Normalises and validates a changed project and writes it in place of the file; returns the project as
    /// written. Throws, writing nothing, when the project is not valid, when the file would be too large to open
    /// again, or when someone else wrote the file since load() read it (checked again just before the replace).
    ProjectPtr commit(const ProjectPtr& changed);

    /// Applied to a saved project as load() opens it; the workspace compiles scripts whose file changed outside
    /// here, so what an edit saves never pairs a file's new source with the old compiled code.
    void setLoadedProjectPreparer(std::function<ProjectPtr(const ProjectPtr&)> prepare) {
        m_prepare = std::move(prepare);
    }

    /// Runs `hook` each time a commit looks whether someone else wrote the file, the last time just before the
    /// file is replaced; tests land an outside write there.
    void setBeforeReplaceCheck(std::function<void()> hook) { m_beforeReplace = std::move(hook); }

    /// The file's text as load() last read it.
    const std::string& text() const { return m_text; }

    /// The file's absolute path.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    /// The file text load() last read, to notice a write by someone else before replacing the file.
    std::string m_text;
    ProjectPtr m_project;
    /// The file keeps asset content in files beside it.
    bool m_externalAssets = false;
    std::function<void()> m_beforeReplace;
    std::function<ProjectPtr(const ProjectPtr&)> m_prepare;
};

} // namespace zantu::mcp
