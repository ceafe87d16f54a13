#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zantu {

/// The largest file the program reads whole: 64 MB, the import limit of an asset. A project file or asset file
/// above it is refused rather than read into memory.
inline constexpr std::uintmax_t kMaxReadBytes = 67'108'864;

/// Writes a whole file atomically: the bytes go to a temporary file in the same folder, are flushed to
/// disk, and the temporary file is renamed over the target. A replaced file keeps its permissions and, where
/// the system allows, its owner; a new file gets the usual permissions (0666 less the umask). Only a regular
/// file is replaced: a link to one is followed and its target replaced (the link stays), and anything else (a
/// folder, a device, a pipe, a socket) is refused. A failure leaves the old file untouched and throws
/// std::runtime_error with a sentence naming the path and the reason.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// As above, and runs `beforeReplace` once the new content is safely on disk and just before it takes the old
/// file's place: the last moment to notice that someone else changed the file. When it throws, the temporary file
/// is removed, the old file stays as it was and the exception goes on to the caller.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const std::function<void()>& beforeReplace);

/// Reads a whole regular file. Anything else (a folder, a device such as /dev/zero, a pipe) is refused before it
/// is opened, and the file is opened without blocking, so a read never waits or runs without end. A file larger
/// than `maxBytes` is refused with "{name} exceeds the 64 MB asset limit". Throws std::runtime_error with a
/// sentence naming the path on failure.
std::string readFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxReadBytes);

/// The refusal of a file above the read limit: "{name} exceeds the 64 MB asset limit".
std::string fileTooLargeMessage(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxReadBytes);

} // namespace zantu
