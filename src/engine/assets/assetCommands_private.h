#pragma once

// Helpers shared by the files that implement the asset commands.

#include "engine/assets/assetCommands.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::detail {

/// A copy of the project to edit; its lists still share every record with the original.
inline std::shared_ptr<ProjectData> copyProject(const ProjectData& project) {
    return std::make_shared<ProjectData>(project);
}

/// The position of the asset with this id in `assets`.
inline std::optional<std::size_t> assetIndex(const ProjectData& project, std::string_view id) {
    for (std::size_t i = 0; i < project.assets.size(); ++i) {
        if (project.assets[i] && project.assets[i]->id == id) {
            return i;
        }
    }
    return std::nullopt;
}

/// The project's folders (none when the list is absent).
inline std::span<const AssetFolderPtr> foldersOf(const ProjectData& project) {
    if (!project.assetFolders) {
        return {};
    }
    return *project.assetFolders;
}

/// A folder id kept only when it names an existing folder.
std::optional<std::string> existingFolder(const ProjectData& project, const std::optional<std::string>& folderId);

/// An info line of the console.
inline AssetConsoleEntry consoleInfo(std::string message, std::string source = "Assets") {
    return {"info", std::move(message), std::move(source)};
}

/// An edit that changed nothing.
inline AssetEdit unchanged(const ProjectPtr& project, std::string historyKey) {
    return {project, std::move(historyKey), std::nullopt, std::nullopt};
}

/// "{count} {noun}" with "s" added unless the count is 1.
inline std::string countOf(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

/// Ids joined by colons, as history keys list them.
std::string joinIds(std::span<const std::string> ids);

} // namespace zantu::detail
