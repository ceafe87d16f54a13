#pragma once

#include "lib/files/assetFiles.h"
#include "shared/utils/json.h"

#include <filesystem>
#include <string>

namespace zantu::host {

/// Loads the portable game of a portable game folder (`project.json`, `build-config.json` and the asset
/// files): the record {project, buildOptions} with every file-backed asset made inline as a base64 data URL.
///
/// An asset's `src` must name a file inside the folder by a relative path of plain names (one leading "./"
/// allowed); an absolute path, a drive, "." or ".." parts, or a link leading out of the folder fail with
/// "Invalid portable asset path: {src}". Assets whose `src` is empty, not a text or already a data URL are
/// left as they are. Throws std::runtime_error with the text that aborts start-up: a read failure names the
/// file and the system's reason, a parse failure carries the parser's description, and the project check's
/// own text when the document fails it.
Json loadPortableGame(const std::filesystem::path& folder, const ProjectCheck& check = checkProjectShape);

/// The text of a refused portable asset path.
std::string invalidPortableAssetPath(const std::string& src);

/// How the main window of a portable game is shaped by its build options.
struct PortableWindowOptions {
    /// Inner size in logical pixels: the build options' `width` (at least 320, else 1280) and `height`
    /// (at least 180, else 720).
    int width = 1280;
    int height = 720;
    /// False only when `resizable` is the boolean false.
    bool resizable = true;
    /// `appName` when it is a text that is not blank (used untrimmed), else the project's `name` when it is a
    /// text, else "Zantu Game".
    std::string title;
    /// Whether `fullscreen` is true.
    bool fullscreen = false;
};

/// The main window's shape for a portable game record {project, buildOptions}.
PortableWindowOptions portableWindowOptions(const Json& portableGame);

} // namespace zantu::host
