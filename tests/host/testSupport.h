#pragma once

#include "lib/commands/HostCommands.h"
#include "shared/utils/json.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zantu::host::test {

/// A temporary folder removed after the test, with its canonical path.
class TempFolder {
public:
    TempFolder();
    /// The canonical folder path.
    const std::filesystem::path& path() const { return m_path; }
    /// A path inside the folder.
    std::filesystem::path operator/(const std::string& relative) const { return m_path / relative; }

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_path;
};

/// Runs the event loop until `done` holds or the timeout passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

/// Writes bytes to a file, creating its folder.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

/// Reads a whole file's bytes.
std::string readBytes(const std::filesystem::path& path);

/// Sets a file's modification time to a number of milliseconds since 1970.
void setModifiedMillis(const std::filesystem::path& path, std::int64_t millis);

/// A minimal valid project document with the given assets.
Json makeProject(Json assets = Json::array());

/// The base64 data URL of bytes.
std::string base64Url(const std::string& mimeType, const std::string& bytes);

/// Every byte value once, then some text: content that survives only a byte-exact round trip.
std::string allByteValues();

/// Calls a command through the UI path (HostCommands::call) and waits for its reply.
CommandResult callAndWait(HostCommands& commands, const std::string& name, Json arguments);

} // namespace zantu::host::test
