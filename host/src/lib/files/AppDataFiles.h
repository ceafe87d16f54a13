#pragma once

#include "lib/core/HostPaths.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zantu::host {

/// The folder of the app data folder that holds game saves.
inline constexpr const char* kSavesFolder = "saves";

/// The four file operations every window may use for game saves: paths are relative to the app data folder
/// and must lie inside its `saves` folder (each game keeps `saves/{namespace}.json` there). Absolute paths,
/// "." or ".." parts, links leading out of `saves` and every other file of the folder (the recent-projects
/// list, the key-value store, the assistant bridge's files) are refused. Failures throw std::runtime_error
/// with the system's message.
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
