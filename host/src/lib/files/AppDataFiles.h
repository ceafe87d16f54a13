#pragma once

#include "lib/core/HostPaths.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zantu::host {

/// The four file operations every window may use inside the app data folder (the game's save store keeps
/// `save.json` there). Paths are relative to that folder and may not leave it: absolute paths, "." or ".." parts
/// and links leading outside are refused; an empty path names the folder itself. Failures throw std::runtime_error with the system's message.
class AppDataFiles {
public:
    /// Works in the app data folder of `paths`; every operation fails when that folder is unknown.
    explicit AppDataFiles(HostPaths paths) : m_paths(std::move(paths)) {}

    /// Whether a file or folder exists at the path.
    bool exists(std::string_view relativePath) const;
    /// The file's text (UTF-8).
    std::string readText(std::string_view relativePath) const;
    /// Creates a folder with all its missing ancestors.
    void createFolder(std::string_view relativePath) const;
    /// Creates or replaces a file with the text.
    void writeText(std::string_view relativePath, std::string_view text) const;

private:
    std::filesystem::path resolve(std::string_view relativePath) const;

    HostPaths m_paths;
};

} // namespace zantu::host
