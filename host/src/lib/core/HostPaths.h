#pragma once

#include <filesystem>
#include <optional>

namespace zantu::host {

/// Product name shown in titles and messages.
inline constexpr const char* kProductName = "Zantu";
/// Program version.
inline constexpr const char* kProductVersion = "0.5.0";
/// Application identifier; every per-user folder is named after it.
inline constexpr const char* kAppIdentifier = "com.zantu.editor";

/// The folders the host works with. A folder that could not be determined stays empty; the commands that
/// need it fail with a sentence saying so. Tests build one by hand over temporary folders.
struct HostPaths {
    /// Per-user (roaming) application data: recent-projects.json, mcp/, save.json.
    std::optional<std::filesystem::path> appData;
    /// Per-user local application data: the UI's key-value storage, builder files.
    std::optional<std::filesystem::path> localData;
    /// The program's resource folder (the executable's folder).
    std::optional<std::filesystem::path> resources;
    /// The folder `game` beside the executable that holds a portable game.
    std::filesystem::path portableGame;

    /// The folders of the running program for the current user. Needs a QCoreApplication.
    static HostPaths forCurrentProcess();
    /// The current user's app data folder (the one `forCurrentProcess` gives), for command-line tools without
    /// a QCoreApplication. It follows XDG_DATA_HOME, which tests point at a folder of their own.
    static std::optional<std::filesystem::path> userAppData();

    /// The app data folder, or an error naming what is missing.
    const std::filesystem::path& requireAppData() const;
    /// The local data folder, or an error naming what is missing.
    const std::filesystem::path& requireLocalData() const;
};

} // namespace zantu::host
