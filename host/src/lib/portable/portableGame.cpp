/*
 * Loads an exported game folder into one JSON record and derives the window's shape from it.
 * loadPortableGame reads project.json, has the caller check it, replaces asset files with data
 * URLs so that the project no longer depends on the folder, and adds build-config.json. Asset
 * paths are tested twice, first as text and then as resolved files, and a failure throws.
 * portableWindowOptions reads that record and falls back to defaults instead of failing on missing
 * or mistyped values.
 */
#include "lib/portable/portableGame.h"

#include "shared/utils/base64.h"
#include "shared/utils/file.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

Json readJsonFile(const fs::path& path) {
    return parseJson(readFile(path));
}

// canonical() resolves symbolic links and fails when the path does not exist, so a missing asset
// is reported here with its path.
fs::path canonicalOrThrow(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (error) {
        throw std::runtime_error(path.string() + ": " + error.message());
    }
    return canonical;
}

/// The plain names of a relative asset path, or nothing when the path is not made only of plain names.
/// Both slashes separate parts: a game built on Windows may write either.
std::optional<std::vector<std::string>> plainNames(std::string_view relative) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= lets a final slash produce one more, empty part, so "img/" is refused, as is an empty
    // path. "img/a.png" has 9 characters: the parts end at 3 and 9, then start becomes 10 and the
    // loop stops.
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find_first_of("/\\", start), relative.size());
        const std::string_view name = relative.substr(start, end - start);
        // An empty part means a leading slash (a root) or a doubled one; a colon means a drive or stream.
        if (name.empty() || name == "." || name == ".." || name.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
        names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

// Compares whole path parts, not characters, so "/games/ab/x.png" is not inside "/games/a". Both
// paths must already be canonical, as links and ".." are not resolved here. The folder itself does
// not count as inside, because at least one part must remain.
bool liesInside(const fs::path& file, const fs::path& folder) {
    auto fileParts = file.begin();
    for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++fileParts) {
        // A trailing empty part (a folder written with a final slash) matches anything.
        if (folderPart->empty()) {
            continue;
        }
        if (fileParts == file.end() || *fileParts != *folderPart) {
            return false;
        }
    }
    return fileParts != file.end();
}

void inlineAsset(Json& asset, const fs::path& folder) {
    const std::string src = asset["src"].get<std::string>();
    std::string_view relative = src;
    // One leading "./" is accepted; a second one leaves a "." part, which plainNames refuses.
    if (relative.starts_with("./")) {
        relative.remove_prefix(2);
    }
    const auto names = plainNames(relative);
    if (!names) {
        throw std::runtime_error(invalidPortableAssetPath(src));
    }
    fs::path joined = folder;
    for (const std::string& name : *names) {
        joined /= name;
    }
    const fs::path file = canonicalOrThrow(joined);
    // Plain names can still lead out of the folder through a symbolic link, which shows only after
    // the path has been resolved.
    if (!liesInside(file, folder)) {
        throw std::runtime_error(invalidPortableAssetPath(src));
    }
    const std::string bytes = readFile(file);
    const Json mimeType = asset.value("mimeType", Json());
    // The source is overwritten only once the file has been read, and a missing or non-string
    // mimeType gives the generic binary type.
    asset["src"] = makeDataUrl(mimeType.is_string() ? mimeType.get<std::string>() : "application/octet-stream", bytes);
}

} // namespace

std::string invalidPortableAssetPath(const std::string& src) {
    return "Invalid portable asset path: " + src;
}

Json loadPortableGame(const fs::path& folder, const ProjectCheck& check) {
    Json project = readJsonFile(folder / "project.json");
    // The check sees the project as it was read, before asset sources turn into long data URLs.
    check(project);
    const fs::path root = canonicalOrThrow(folder);
    if (auto assets = project.find("assets"); assets != project.end() && assets->is_array()) {
        for (Json& asset : *assets) {
            if (!asset.is_object()) {
                continue;
            }
            const auto src = asset.find("src");
            // Assets without a usable source and those already embedded are left as they are. The
            // tests run in this order because get_ref throws on a value that is not a string.
            if (src == asset.end() || !src->is_string() || src->get_ref<const std::string&>().empty() ||
                src->get_ref<const std::string&>().starts_with("data:")) {
                continue;
            }
            inlineAsset(asset, root);
        }
    }
    Json buildOptions = readJsonFile(folder / "build-config.json");
    return Json{{"project", std::move(project)}, {"buildOptions", std::move(buildOptions)}};
}

PortableWindowOptions portableWindowOptions(const Json& portableGame) {
    PortableWindowOptions options;
    // build and project below may refer to this object, so it must live as long as they do. Each
    // contains() test comes before the [] because reading a missing key of a const Json is
    // undefined.
    const Json empty = Json::object();
    const Json& build =
        portableGame.is_object() && portableGame.contains("buildOptions") && portableGame["buildOptions"].is_object()
            ? portableGame["buildOptions"]
            : empty;
    const Json& project =
        portableGame.is_object() && portableGame.contains("project") && portableGame["project"].is_object()
            ? portableGame["project"]
            : empty;
    const auto dimension = [&build](const char* key, int minimum, int fallback) {
        const Json value = build.value(key, Json());
        if (!value.is_number()) {
            return fallback;
        }
        const double number = value.get<double>();
        // Clamping before rounding keeps the value in range for int: a width of 100 becomes 320,
        // 800.5 becomes 801 and 1e9 becomes 100000. These limits shape the window alone;
        // PortableGameWindow::boot takes the viewport from the raw numbers.
        return std::isfinite(number) ? static_cast<int>(std::lround(std::clamp(number, double(minimum), 1e5)))
                                     : fallback;
    };
    options.width = dimension("width", 320, 1280);
    options.height = dimension("height", 180, 720);
    const Json resizable = build.value("resizable", Json());
    // The two flags default in opposite ways: a window is resizable unless the value is the
    // boolean false, and fullscreen only when it is the boolean true, so a 1 does not count.
    options.resizable = !resizable.is_boolean() || resizable.get<bool>();
    options.fullscreen = build.value("fullscreen", Json()) == true;
    const Json appName = build.value("appName", Json());
    const Json name = project.value("name", Json());
    // Trimming serves only to pass over a blank appName; the title keeps the name's spaces. A
    // project name is taken as it stands when it is a string.
    if (appName.is_string() && !trimText(appName.get<std::string>()).empty()) {
        options.title = appName.get<std::string>();
    } else if (name.is_string()) {
        options.title = name.get<std::string>();
    } else {
        options.title = "Zantu Game";
    }
    return options;
}

} // namespace zantu::host
