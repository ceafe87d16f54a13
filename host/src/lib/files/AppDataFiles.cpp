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
    if (relativePath.empty() || relativePath == ".") {
        return canonicalFolder; // the folder itself
    }
    const auto resolved = resolveInsideFolder(canonicalFolder, relativePath);
    if (!resolved) {
        throw std::runtime_error("The path " + std::string(relativePath) + " is not inside the app data folder.");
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
    writeFileInPlace(resolve(relativePath), text);
}

} // namespace zantu::host
