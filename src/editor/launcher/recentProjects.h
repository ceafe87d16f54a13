#pragma once

#include "shared/utils/json.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// One project of the launcher's recent list: a host entry, or the local workspace.
struct RecentProjectEntry {
    /// The project file, or kLocalWorkspacePath for the local workspace.
    std::string path;
    /// The project's id when known and non-empty.
    std::optional<std::string> projectId;
    std::string name;
    /// Milliseconds since the epoch; none for the local workspace.
    std::optional<double> lastOpenedAt;
    /// The stored project preview, or null.
    Json preview;

    /// The reserved path of the local workspace entry.
    static constexpr const char* kLocalWorkspacePath = "zantu:local-workspace";

    /// Whether this is the local workspace entry.
    bool isLocal() const { return path == kLocalWorkspacePath; }

    /// Reads a host entry; fields of the wrong type count as absent, and an entry without a path gives none.
    static std::optional<RecentProjectEntry> fromJson(const Json& json);
};

/// Reads the host's recent list, skipping entries that cannot be used.
std::vector<RecentProjectEntry> recentEntriesFromJson(const Json& list);

/// Merges the entries shown first (the local workspace) with the host's list. Host entries whose path or project
/// id already appeared earlier in the host list are dropped; a first entry is kept only when neither its path nor
/// its project id belongs to a kept host entry. The kept first entries come before the kept host entries.
std::vector<RecentProjectEntry> mergeRecentProjects(const std::vector<RecentProjectEntry>& first,
                                                    const std::vector<RecentProjectEntry>& host);

/// "Just now", "5 minutes ago", "1 hour ago", "Yesterday", "3 days ago", or the date ("Mar 4", with the year when
/// it is not this year's) in the locale's month names. A time in the future counts as just now.
QString relativeTimeText(double thenMs, double nowMs, const QLocale& locale = QLocale());

} // namespace zantu::editor
