#pragma once

#include "shared/utils/json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zantu::host {

// The building blocks of the project file service: path rules, asset file content and metadata. Every function
// throws std::runtime_error whose message is the user-facing text.

/// Checks a project document before the host reads or writes it; throws the user-facing text when it fails.
/// The default is checkProjectShape(); the document model can put its fuller check here.
using ProjectCheck = std::function<void(const Json& project)>;

/// The host's own check: `schemaVersion` is the integer 1 (1.0 fails) and `scenes` is a list.
void checkProjectShape(const Json& project);

/// Whether a path may name a project file: absolute, a UTF-8 file name ending in ".zantu", ".zantu.json" or
/// ".json" (case-sensitive).
bool isSupportedProjectPath(const std::filesystem::path& path);

/// Asset types whose content lives in a file beside the project once saved.
bool isExternalisableType(const Json& type);

/// Externalisable types that also carry their content as text in `sourceText`.
bool isTextType(const Json& type);

/// Turns an asset's project-relative path into a file path inside the project's folder. Refuses absolute
/// paths, drives, "." or ".." parts, and anything that leads outside the folder through links.
std::filesystem::path resolveAssetPath(const std::filesystem::path& projectFile, std::string_view relativePath);

/// Joins a relative path of plain names to a canonical folder when the result stays inside it (links resolved);
/// nothing when the path is not such a path or leads outside. Throws with the system's message when the file
/// system cannot be asked.
std::optional<std::filesystem::path> resolveInsideFolder(const std::filesystem::path& canonicalFolder,
                                                         std::string_view relativePath);

/// The bytes an asset should write to its file: its `sourceText` for text types, else the content of a data URL
/// in `src`; nothing when there is neither.
std::optional<std::string> contentForWriting(const Json& asset);

/// The file name a newly externalised asset gets: "{id}-{name}", both cleaned to safe characters.
std::string assetFileName(const Json& asset);

/// A data URL of the bytes: "data:{mimeType};base64,{base64}"; a non-text MIME type becomes
/// application/octet-stream.
std::string dataUrl(const Json& mimeType, std::string_view bytes);

/// Decodes standard base64 with padding; throws a description of the first fault.
std::string decodeBase64(std::string_view text);

/// Throws a description naming the byte index of the first invalid UTF-8 sequence.
void checkUtf8(std::string_view bytes);

/// The canonical form of an existing path; throws with the system's message.
std::filesystem::path canonicalPath(const std::filesystem::path& path);

/// A file's modification time in milliseconds since 1970-01-01 UTC (0 when earlier); throws with the system's
/// message.
std::int64_t modifiedMillis(const std::filesystem::path& path);

/// Reads an asset file's bytes. A folder is refused with the system's message instead of reading as empty.
std::string readAssetFile(const std::filesystem::path& path);

/// Whether a file system entry exists at the path (links are followed). Throws when that cannot be known.
bool fileExists(const std::filesystem::path& path);

/// Writes a file in place, replacing it, after creating its folder. Throws with the system's message.
void writeFileInPlace(const std::filesystem::path& path, std::string_view bytes);

/// Writes a file atomically (temporary file, then rename) after creating its folder with all missing ancestors.
/// `beforeReplace`, when given, runs just before the new file takes the old one's place and may throw to keep the
/// old file (see writeFileAtomically).
void atomicWrite(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& beforeReplace = {});

/// The value of a non-negative integer field, or 0.
std::int64_t nonNegativeInteger(const Json& object, std::string_view key);

/// A field's text when the value is an object holding a string there.
std::optional<std::string> textField(const Json& object, std::string_view key);

} // namespace zantu::host
