#pragma once

#include "lib/core/HostPaths.h"
#include "shared/utils/json.h"

#include <filesystem>

namespace zantu::host {

/// How many projects the recent list keeps.
inline constexpr std::size_t kRecentProjectLimit = 6;

/// The recent-projects file in the app data folder; throws when that folder is unknown.
std::filesystem::path recentProjectsFile(const HostPaths& paths);

/// The stored recent list, newest first, at most kRecentProjectLimit entries. A missing folder or file, an
/// unreadable file or content that is not a JSON list all give an empty list: the next remember rewrites it.
Json loadRecentList(const HostPaths& paths);

/// Fills `projectId` of entries that lack one from the project files they name (failures leave an entry as it
/// is). Nothing is written back.
Json withProjectIds(Json list);

/// Puts an entry first, dropping any entry with exactly the same path text and everything past the limit.
Json withEntryFirst(Json list, Json entry);

} // namespace zantu::host
