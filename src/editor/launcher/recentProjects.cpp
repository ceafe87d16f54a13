/*
 * Reads the host's recent list from JSON, merges it with the entries shown ahead of it, and words
 * the time each project was last opened. Reading is tolerant: an item needs a non-empty path to
 * become an entry, and other bad fields leave their defaults. The merge relies on that reading,
 * because it treats path and project id as two independent identities. The functions keep no state
 * between calls.
 */
#include "editor/launcher/recentProjects.h"

#include <QDateTime>

#include <cmath>
#include <set>

namespace zantu::editor {

std::optional<RecentProjectEntry> RecentProjectEntry::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto path = json.find("path");
    if (path == json.end() || !path->is_string() || path->get<std::string>().empty()) {
        return std::nullopt;
    }
    RecentProjectEntry entry;
    entry.path = path->get<std::string>();
    // An empty id is left unset. If it were stored, the merge would take two unrelated projects
    // with empty ids for the same one.
    if (const auto id = json.find("projectId");
        id != json.end() && id->is_string() && !id->get<std::string>().empty()) {
        entry.projectId = id->get<std::string>();
    }
    if (const auto name = json.find("name"); name != json.end() && name->is_string()) {
        entry.name = name->get<std::string>();
    }
    if (const auto opened = json.find("lastOpenedAt"); opened != json.end() && opened->is_number()) {
        entry.lastOpenedAt = opened->get<double>();
    }
    // Anything but an object leaves the preview as the default null.
    if (const auto preview = json.find("preview"); preview != json.end() && preview->is_object()) {
        entry.preview = *preview;
    }
    return entry;
}

std::vector<RecentProjectEntry> recentEntriesFromJson(const Json& list) {
    std::vector<RecentProjectEntry> entries;
    if (!list.is_array()) {
        return entries;
    }
    for (const Json& item : list) {
        if (auto entry = RecentProjectEntry::fromJson(item)) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::vector<RecentProjectEntry> mergeRecentProjects(const std::vector<RecentProjectEntry>& first,
                                                    const std::vector<RecentProjectEntry>& host) {
    // Paths and ids are recorded even for an entry that is dropped, so duplicates chain. With host
    // entries (p1, id 1), (p2, id 1), (p3, id 2) and (p2, id 3), the second is dropped for its id
    // and the fourth for p2, although no kept entry has that path.
    std::set<std::string, std::less<>> paths;
    std::set<std::string, std::less<>> ids;
    std::vector<RecentProjectEntry> keptHost;
    for (const RecentProjectEntry& entry : host) {
        const bool seenPath = paths.contains(entry.path);
        const bool seenId = entry.projectId && ids.contains(*entry.projectId);
        paths.insert(entry.path);
        if (entry.projectId) {
            ids.insert(*entry.projectId);
        }
        if (!seenPath && !seenId) {
            keptHost.push_back(entry);
        }
    }
    // Built afresh from the kept entries, since the sets above also hold dropped ones. In the
    // example above, a first entry with path p2 and no id stays.
    std::set<std::string, std::less<>> keptPaths;
    std::set<std::string, std::less<>> keptIds;
    for (const RecentProjectEntry& entry : keptHost) {
        keptPaths.insert(entry.path);
        if (entry.projectId) {
            keptIds.insert(*entry.projectId);
        }
    }
    std::vector<RecentProjectEntry> merged;
    for (const RecentProjectEntry& entry : first) {
        if (!keptPaths.contains(entry.path) && !(entry.projectId && keptIds.contains(*entry.projectId))) {
            merged.push_back(entry);
        }
    }
    merged.insert(merged.end(), keptHost.begin(), keptHost.end());
    return merged;
}

QString relativeTimeText(double thenMs, double nowMs, const QLocale& locale) {
    // Clamping at zero turns a time in the future into "Just now".
    const double elapsed = std::max(0.0, nowMs - thenMs) / 1000.0;
    const auto count = [](double units) { return std::max<long long>(1, static_cast<long long>(std::floor(units))); };
    const auto plural = [](long long n, const char* one, const char* many) {
        return QStringLiteral("%1 %2 ago").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
    };
    if (elapsed < 60) {
        return QStringLiteral("Just now");
    }
    if (elapsed < 60 * 60) {
        return plural(count(elapsed / 60), "minute", "minutes");
    }
    if (elapsed < 24 * 60 * 60) {
        return plural(count(elapsed / 3600), "hour", "hours");
    }
    // Counts full 24-hour spans rather than calendar days: 47 hours gives 1 and reads "Yesterday",
    // 6 days and 23 hours gives 6, and from 7 on the date is shown.
    const long long days = count(elapsed / 86400);
    if (days == 1) {
        return QStringLiteral("Yesterday");
    }
    if (days <= 6) {
        return QStringLiteral("%1 days ago").arg(days);
    }
    // Both dates are in local time, so the year is left out according to the user's own calendar.
    const QDate then = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(thenMs)).date();
    const QDate now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs)).date();
    const QString format = then.year() == now.year() ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy");
    return locale.toString(then, format);
}

} // namespace zantu::editor
