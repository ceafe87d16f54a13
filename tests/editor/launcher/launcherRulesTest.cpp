/*
 * Checks the launcher's plain rules with literal inputs, without opening a window or a project.
 * They decide when a project takes its name from its file, which recent entries survive a merge,
 * how a stored list of them is read, and how the age of an entry is worded. The tests share no
 * state and can run in any order. The time is passed in as an argument, so no result depends on
 * the clock of the machine.
 */
#include "editor/launcher/recentProjects.h"
#include "editor/launcher/untitledRename.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

TEST(UntitledRename, TakesTheFileNameOnlyForUntitledProjects) {
    struct Case {
        const char* name;
        const char* path;
        const char* expected;
    };
    // A rename needs both an untitled name, compared without outer spaces or case, and a path
    // ending in .zantu, .zantu.json or .json in any case. Folders are cut off at either kind of
    // slash. If nothing but spaces is left before the ending, as in "/tmp/  .zantu", the old name
    // stays.
    const Case cases[] = {
        {"Untitled Game", "/home/ada/games/Space Run.zantu", "Space Run"},
        {"Untitled Game", "/home/ada/notes.txt", "Untitled Game"},
        {"  untitled PROJECT ", "C:\\Users\\ada\\Level One.zantu.json", "Level One"},
        {"Untitled Game", "/tmp/Legacy.JSON", "Legacy"},
        {"Untitled Game", "/tmp/.zantu", "Untitled Game"},
        {"Untitled Game", "/tmp/  .zantu", "Untitled Game"},
        {"My Game", "/tmp/Space Run.zantu", "My Game"},
        {"Untitled Game", "local storage", "Untitled Game"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(untitledRenamedName(c.name, c.path), c.expected) << c.name << " from " << c.path;
    }
    EXPECT_EQ(withUntitledRename({{"name", "Untitled Game"}, {"id", "p"}}, "/x/Rocket.zantu")["name"], "Rocket");
    // A value that is not an object has no name to replace and comes back unchanged.
    EXPECT_EQ(withUntitledRename(Json::array(), "/x/Rocket.zantu"), Json::array());
}

// The time and the preview are fixed because the merge tests compare nothing but names.
RecentProjectEntry entry(std::string path, std::optional<std::string> id, std::string name = "P") {
    return RecentProjectEntry{std::move(path), std::move(id), std::move(name), 1000.0, nullptr};
}

std::vector<std::string> names(const std::vector<RecentProjectEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries) {
        result.push_back(e.name);
    }
    return result;
}

TEST(RecentMerge, DropsRepeatsAndLocalEntriesTheHostAlreadyLists) {
    const RecentProjectEntry local = entry(RecentProjectEntry::kLocalWorkspacePath, "project_1", "Local");
    // The host lists the local workspace's project: only the host entry is shown.
    EXPECT_EQ(names(mergeRecentProjects({local}, {entry("/a.zantu", "project_1", "A")})),
              std::vector<std::string>{"A"});
    // Two host entries with the same path, or the same project id: the first wins.
    EXPECT_EQ(names(mergeRecentProjects({}, {entry("/a.zantu", "x", "A"), entry("/a.zantu", "y", "A again"),
                                             entry("/b.zantu", "x", "B with A's id"), entry("/c.zantu", {}, "C")})),
              (std::vector<std::string>{"A", "C"}));
    // Entries without an id never clash by id; the local entry comes first.
    EXPECT_EQ(names(mergeRecentProjects({entry(RecentProjectEntry::kLocalWorkspacePath, {}, "Local")},
                                        {entry("/a.zantu", {}, "A"), entry("/b.zantu", {}, "B")})),
              (std::vector<std::string>{"Local", "A", "B"}));
}

TEST(RecentEntries, SkipsEntriesWithoutAPathAndOddFields) {
    // Four items give two entries: the one without a path and the bare number are skipped. A field
    // of the wrong type does not cost the whole entry; the list given as a name reads as empty and
    // "yesterday" as no time. An empty project id counts as none, so such entries cannot clash
    // with each other in a merge.
    const Json list = Json::parse(R"([
        {"path": "/a.zantu", "projectId": "", "name": "A", "lastOpenedAt": 5, "preview": null},
        {"name": "no path"},
        {"path": "/b.zantu", "projectId": 7, "name": ["x"], "lastOpenedAt": "yesterday", "preview": {"sceneName": "S"}},
        3
    ])");
    const auto entries = recentEntriesFromJson(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].projectId, std::nullopt);
    EXPECT_EQ(entries[0].lastOpenedAt, 5.0);
    EXPECT_TRUE(entries[0].preview.is_null());
    EXPECT_EQ(entries[1].name, "");
    EXPECT_EQ(entries[1].lastOpenedAt, std::nullopt);
    EXPECT_EQ(entries[1].preview["sceneName"], "S");
}

TEST(RelativeTime, CountsWholeUnits) {
    // A fixed locale keeps the month names and their order the same on every machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const double second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    struct Case {
        double ago;
        const char* expected;
    };
    // Units are cut down, never rounded: 119 seconds is 1 minute, 47 hours is still "Yesterday"
    // and 6.9 days is 6. A time in the future, as with clocks that disagree, reads "Just now"
    // instead of a negative age.
    const Case cases[] = {
        {-5 * minute, "Just now"},       {59 * second, "Just now"},
        {60 * second, "1 minute ago"},   {119 * second, "1 minute ago"},
        {59 * minute, "59 minutes ago"}, {60 * minute, "1 hour ago"},
        {23 * hour, "23 hours ago"},     {day, "Yesterday"},
        {47 * hour, "Yesterday"},        {2 * day, "2 days ago"},
        {6.9 * day, "6 days ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeTimeText(now - c.ago, now, english).toStdString(), c.expected) << c.ago;
    }
    // Both dates lie far beyond the day counts above, so a date is shown instead. The year appears
    // only when it differs from that of `now`.
    const double earlierThisYear = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const double lastYear = QDateTime(QDate(2025, 11, 20), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(relativeTimeText(earlierThisYear, now, english), "Mar 4");
    EXPECT_EQ(relativeTimeText(lastYear, now, english), "Nov 20, 2025");
}

} // namespace
} // namespace zantu::editor
