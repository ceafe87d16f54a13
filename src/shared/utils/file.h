#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zantu {

/// Writes a whole file atomically: the bytes go to a temporary file in the same folder, are flushed to
/// disk, and the temporary file is renamed over the target. A failure leaves the old file untouched and
/// throws std::runtime_error with a sentence naming the path and the operating system's reason.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Reads a whole file. Throws std::runtime_error with a sentence naming the path on failure.
std::string readFile(const std::filesystem::path& path);

} // namespace zantu
