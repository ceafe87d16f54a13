/*
 * Replaces a placeholder project name with one taken from the file name, either on plain strings
 * or inside a project document. The name is tested first, and the path is looked at only for a
 * placeholder. Whenever no usable file name comes out, the given name is returned as it was.
 */
#include "editor/launcher/untitledRename.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zantu::editor {

namespace {

std::string_view trimmed(std::string_view text) {
    // Takes an unsigned char because std::isspace is undefined for negative values, which bytes
    // outside ASCII can be.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isUntitled(std::string_view name) {
    const std::string key = lowered(trimmed(name));
    return key == "untitled game" || key == "untitled project";
}

} // namespace

std::string untitledRenamedName(std::string_view name, std::string_view path) {
    if (!isUntitled(name)) {
        return std::string(name);
    }
    // Both separators count, so Windows and POSIX paths work on any platform.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Lowering keeps the length, so an ending found here can be cut from the original text by
    // size. "Space Run.ZANTU" has 15 characters, loses 6 and gives "Space Run" with its case
    // intact.
    const std::string lowerLast = lowered(last);
    // Longest first, so "a.zantu.json" loses ".zantu.json" rather than ".json".
    static constexpr std::array<std::string_view, 3> kEndings{".zantu.json", ".zantu", ".json"};
    for (const std::string_view ending : kEndings) {
        if (lowerLast.size() >= ending.size() && lowerLast.ends_with(ending)) {
            const std::string_view stem = trimmed(last.substr(0, last.size() - ending.size()));
            if (!stem.empty() && stem != last) {
                return std::string(stem);
            }
            // Stops at the first ending that matches. Without this, a file called just
            // ".zantu.json" would go on to match ".json" and name the project ".zantu".
            break;
        }
    }
    return std::string(name);
}

Json withUntitledRename(Json project, std::string_view path) {
    if (!project.is_object()) {
        return project;
    }
    const auto name = project.find("name");
    if (name == project.end() || !name->is_string()) {
        return project;
    }
    *name = untitledRenamedName(name->get<std::string>(), path);
    return project;
}

} // namespace zantu::editor
