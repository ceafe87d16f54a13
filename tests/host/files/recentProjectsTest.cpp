/*
 * Drives the recent-projects commands through a Host over temporary folders and checks both the
 * answers and the JSON file in the app data folder. The remember helper writes a project file and
 * then invokes the command, while listedPaths reads the resulting order back. Some tests instead
 * write the list file by hand before asking for it, to see how existing content is read. The last
 * test builds its own Host without an app data folder.
 */
#include "hostFixture.h"

#include "lib/files/recentProjects.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;
using test::HostFixture;

class RecentProjects : public HostFixture {
protected:
    fs::path recentFile() const { return appData / "recent-projects.json"; }

    /// Creates a project file and remembers it.
    fs::path remember(const std::string& fileName, Json project, Json preview = nullptr) {
        const fs::path path = projects / fileName;
        // The file has to exist first: remembering a path that is absent fails, as
        // EntryFieldsFollowTheProject checks with absent.zantu.
        test::writeBytes(path, project.dump());
        ok("remember_recent_project", {{"projectPath", path.string()}, {"project", project}, {"preview", preview}});
        return path;
    }

    std::vector<std::string> listedPaths() {
        std::vector<std::string> paths;
        for (const Json& entry : ok("get_recent_projects")) {
            // An entry without a path shows up as an empty string instead of being skipped, so
            // positions still match the list.
            paths.push_back(entry.value("path", ""));
        }
        return paths;
    }
};

TEST_F(RecentProjects, KeepsSixNewestFirstWithoutDuplicates) {
    std::vector<std::string> remembered;
    // Seven projects are one more than the list holds, so p1 (remembered[0]) drops out and p7 to
    // p2 remain.
    for (int i = 1; i <= 7; ++i) {
        Json project = test::makeProject();
        project["id"] = "p" + std::to_string(i);
        remembered.push_back(remember("p" + std::to_string(i) + ".zantu", project).string());
    }
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{remembered[6], remembered[5], remembered[4], remembered[3],
                                                       remembered[2], remembered[1]}));
    // Remembering p4 again moves its entry to the front: p7 p6 p5 p4 p3 p2 becomes p4 p7 p6 p5 p3
    // p2, still six entries.
    Json again = test::makeProject();
    again["id"] = "p4";
    remember("p4.zantu", again);
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{remembered[3], remembered[6], remembered[5], remembered[4],
                                                       remembered[2], remembered[1]}));
    // Parsing and writing the text again must give the same bytes, which holds only if the file is
    // in writeJson's own format.
    const std::string text = test::readBytes(recentFile());
    EXPECT_EQ(text, writeJson(parseJson(text)));
}

TEST_F(RecentProjects, EntryFieldsFollowTheProject) {
    Json named = test::makeProject();
    remember("named.zantu", named, {{"thumbnail", "data:image/png;base64,AA=="}});
    Json unnamed = test::makeProject();
    unnamed.erase("name");
    unnamed.erase("id");
    remember("my-level.zantu.json", unnamed);

    const Json list = ok("get_recent_projects");
    // The list is newest first, so entry 0 is the unnamed project and entry 1 the named one.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "my-level.zantu") << "the file name without its last extension";
    EXPECT_FALSE(list[0].contains("projectId"));
    EXPECT_FALSE(list[0].contains("preview"));
    EXPECT_EQ(list[1]["name"], "Demo");
    EXPECT_EQ(list[1]["projectId"], "project_1");
    EXPECT_EQ(list[1]["preview"]["thumbnail"], "data:image/png;base64,AA==");
    EXPECT_TRUE(list[1]["lastOpenedAt"].is_number_integer());
    // This bound lies in September 2020 when read as milliseconds; a time stored in seconds would
    // be about a thousand times too small and fail.
    EXPECT_GT(list[1]["lastOpenedAt"].get<std::int64_t>(), 1'600'000'000'000);

    // The path names an existing, complete project file, so the refusal comes from the project
    // argument, which has nothing but a schemaVersion.
    EXPECT_EQ(error("remember_recent_project",
                    {{"projectPath", (projects / "named.zantu").string()}, {"project", {{"schemaVersion", 2}}}}),
              "The selected file is not a valid Zantu project");
    EXPECT_NE(error("remember_recent_project",
                    {{"projectPath", (projects / "absent.zantu").string()}, {"project", test::makeProject()}}),
              "");
}

TEST_F(RecentProjects, FillsMissingProjectIdsWithoutRewritingTheFile) {
    test::writeBytes(projects / "old.zantu", test::makeProject().dump());
    // One entry whose file can supply the id, one whose file is gone, and one that is not an
    // object. The id is added to the answer only; the stored bytes must stay as they were.
    const std::string stored = writeJson(Json::array({{{"path", (projects / "old.zantu").string()}, {"name", "Old"}},
                                                      {{"path", (projects / "gone.zantu").string()}, {"name", "Gone"}},
                                                      "not an entry"}));
    test::writeBytes(recentFile(), stored);
    const Json list = ok("get_recent_projects");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["projectId"], "project_1");
    EXPECT_FALSE(list[1].contains("projectId"));
    EXPECT_EQ(list[2], "not an entry");
    EXPECT_EQ(test::readBytes(recentFile()), stored);
}

TEST_F(RecentProjects, DamagedFileCountsAsEmptyAndIsRewritten) {
    // Valid JSON that is not an array, malformed text and an empty file all have to read as an
    // empty list.
    for (const char* content : {R"({"path": "/x.zantu"})", "[not json", ""}) {
        test::writeBytes(recentFile(), content);
        EXPECT_EQ(ok("get_recent_projects"), Json::array()) << content;
    }
    remember("fresh.zantu", test::makeProject());
    EXPECT_EQ(ok("get_recent_projects").size(), 1u);
}

TEST_F(RecentProjects, OpenRecentOnlyOpensListedProjects) {
    const fs::path listed = remember("listed.zantu", test::makeProject());
    test::writeBytes(projects / "other.zantu", test::makeProject().dump());
    EXPECT_EQ(error("open_recent_project", {{"projectPath", (projects / "other.zantu").string()}}),
              "This project is not in the recent projects list");
    // The same file named another way still matches.
    const Json opened = ok("open_recent_project", {{"projectPath", (projects / "." / "listed.zantu").string()}});
    // The answer carries the path as it was remembered, without the extra "." from the request.
    EXPECT_EQ(opened["path"], listed.string());
    EXPECT_EQ(ok("current_project_path"), listed.string());
}

TEST(RecentProjectsWithoutAppData, RememberFailsAndTheListIsEmpty) {
    test::TempFolder projects;
    HostOptions options;
    Host host(std::move(options));
    test::writeBytes(projects / "a.zantu", test::makeProject().dump());
    EXPECT_EQ(host.commands().invoke("get_recent_projects", Json::object()).value, Json::array());
    const CommandResult remembered = host.commands().invoke(
        "remember_recent_project", {{"projectPath", (projects / "a.zantu").string()}, {"project", test::makeProject()}});
    EXPECT_EQ(remembered.error.value_or(""),
              "The app data folder could not be determined: no home or data folder is known.");
}

} // namespace
} // namespace zantu::host
