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

} // namespace zantu::host::messages
