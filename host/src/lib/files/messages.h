#pragma once

#include <string>
#include <string_view>

namespace zantu::host::messages {

// The fixed user-facing texts of the project file service, used exactly as the UI shows them.

inline constexpr const char* kInvalidProject = "The selected file is not a valid Zantu project";
inline constexpr const char* kUnsupportedProjectFile = "Unsupported Zantu project file";
inline constexpr const char* kAssetsMissing = "Project assets are missing";
inline constexpr const char* kInvalidAssetMetadata = "Invalid asset metadata";
inline constexpr const char* kInvalidAssetDataUrl = "Invalid asset data URL";
inline constexpr const char* kInvalidPercentEncoding = "Invalid percent-encoded data URL";
inline constexpr const char* kInvalidDigit = "invalid digit found in string";
inline constexpr const char* kNoParentDirectory = "The project path has no parent directory";
inline constexpr const char* kPathMustBeAbsolute = "The project path must be absolute";
inline constexpr const char* kNotInRecentList = "This project is not in the recent projects list";
inline constexpr const char* kSaveBeforeReimport = "Save the project file before reimporting external assets";

/// "Invalid project-relative asset path: {R}" with the path as the document wrote it.
inline std::string invalidAssetPath(std::string_view relativePath) {
    return "Invalid project-relative asset path: " + std::string(relativePath);
}

/// The refusal to save over an asset file that changed outside the editor.
inline std::string assetSourceChanged(std::string_view relativePath) {
    return "Asset source changed on disk: " + std::string(relativePath) +
           ". Reimport external assets before saving.";
}

/// The refusal to save a project file the loader would refuse to read.
inline std::string projectTooLarge(std::string_view fileName, std::size_t bytes) {
    return "The project file " + std::string(fileName) + " would be " + std::to_string(bytes / 1'048'576) +
           " MB, more than the 64 MB a project may hold. Nothing was written.";
}

/// The refusal to save an asset file the loader would refuse to read.
inline std::string assetTooLarge(std::string_view relativePath) {
    return "The asset file " + std::string(relativePath) +
           " would exceed the 64 MB asset limit. Nothing was written.";
}

} // namespace zantu::host::messages
