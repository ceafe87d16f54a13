#include "lib/files/AppDataFiles.h"

#include "lib/files/assetFiles.h"
#include "shared/utils/file.h"

#include <stdexcept>

namespace zantu::host {
namespace fs = std::filesystem;

fs::path AppDataFiles::resolve(std::string_view relativePath) const {
    const fs::path& folder = m_paths.requireAppData();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("Could not create the folder " + folder.string() + ": " + error.message());
    }
    const fs::path canonicalFolder = canonicalPath(folder);
    // The folder also holds the recent-projects list, the key-value store and the assistant bridge's files;
    // windows reach only the games' saves.
    const auto resolved = resolveInsideFolder(canonicalFolder, relativePath);
    const auto insideSaves = [&canonicalFolder](const fs::path& path) {
        // Links inside the folder count by where they lead: a link in `saves` may not reach the files beside it.
        std::error_code error;
        const fs::path real = fs::weakly_canonical(path, error);
        const fs::path relative = (error ? path : real).lexically_relative(canonicalFolder);
        return !relative.empty() && *relative.begin() == kSavesFolder;
    };
    if (!resolved || !insideSaves(*resolved)) {
        throw std::runtime_error("The path " + std::string(relativePath) + " is not inside the saves folder of the " +
                                 "app data folder.");
    }
    return *resolved;
}

bool AppDataFiles::exists(std::string_view relativePath) const {
    return fileExists(resolve(relativePath));
}

std::string AppDataFiles::readText(std::string_view relativePath) const {
    const fs::path file = resolve(relativePath);
    std::string text = readFile(file);
    checkUtf8(text);
    return text;
}

void AppDataFiles::createFolder(std::string_view relativePath) const {
    const fs::path folder = resolve(relativePath);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("Could not create the folder " + folder.string() + ": " + error.message());
    }
}

void AppDataFiles::writeText(std::string_view relativePath, std::string_view text) const {
    // Whole or not at all: a save cut short by a crash would lose the player's progress.
    writeFileAtomically(resolve(relativePath), text);
}

} // namespace zantu::host
