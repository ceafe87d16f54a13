#pragma once

// Small helpers the shell's source files share; not part of the shell's interface.

#include <string>

namespace zantu::editor {

/// The message, or the fallback sentence when it is empty.
inline std::string messageOr(const std::string& message, const char* fallback) {
    return message.empty() ? std::string(fallback) : message;
}

/// The last part of a path.
inline std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace zantu::editor
