/*
 * Keeps a short JSON list of recent projects: it is loaded from the app data folder, completed
 * with project ids and given a new front entry. The functions share no state; they take a list and
 * return one, and writing it back is left to the caller.
 */
#include "lib/files/recentProjects.h"

#include "shared/utils/file.h"

#include <exception>

namespace zantu::host {

std::filesystem::path recentProjectsFile(const HostPaths& paths) {
    return paths.requireAppData() / "recent-projects.json";
}

Json loadRecentList(const HostPaths& paths) {
    if (!paths.appData) {
        return Json::array();
    }
    Json list;
    try {
        list = parseJson(readFile(recentProjectsFile(paths)));
    } catch (const std::exception&) {
        return Json::array();
    }
    if (!list.is_array()) {
        return Json::array();
    }
    if (list.size() > kRecentProjectLimit) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kRecentProjectLimit), list.end());
    }
    return list;
}

Json withProjectIds(Json list) {
    for (Json& entry : list) {
        if (!entry.is_object()) {
            continue;
        }
        const auto projectId = entry.find("projectId");
        const auto path = entry.find("path");
        // An entry that has a string id is not looked up again, so its project file is not read.
        if ((projectId != entry.end() && projectId->is_string()) || path == entry.end() || !path->is_string()) {
            continue;
        }
        try {
            const Json project = parseJson(readFile(path->get<std::string>()));
            if (project.is_object() && project.contains("id") && project["id"].is_string()) {
                entry["projectId"] = project["id"];
            }
        } catch (const std::exception&) {
            // An unreadable or broken project file leaves the entry as it was.
        }
    }
    return list;
}

Json withEntryFirst(Json list, Json entry) {
    Json result = Json::array();
    result.push_back(std::move(entry));
    for (Json& old : list) {
        // The new entry counts towards the limit: with six old entries of other paths, the first
        // five stay and the sixth is dropped.
        if (result.size() >= kRecentProjectLimit) {
            break;
        }
        // Entries without a text path never match, so they are kept while there is room.
        const bool samePath = old.is_object() && old.contains("path") && old["path"].is_string() &&
                              old["path"] == result.front()["path"];
        if (!samePath) {
            result.push_back(std::move(old));
        }
    }
    return result;
}

} // namespace zantu::host
